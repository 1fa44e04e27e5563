#pragma once

class QLineEdit;
class QWidget;
class WeightCapture;

// With the station's indicator switched on ([Scale] Enabled=1 in kelvo.ini):
// puts the live weight display at the top of `column` (a widget with a box
// layout) of `window`, starts reading the indicator for as long as the
// window lives, and returns what takes its weights into the given boxes.
// Switched off: adds nothing and returns null, and the window stays as it is.
namespace weighing {

WeightCapture* AttachLiveWeight(QWidget* window, QWidget* column, QLineEdit* gross, QLineEdit* tare, QLineEdit* net);

// Registers the command "仪表设置" of the 工具 menu with the main window.
void RegisterWeighingWindows();

} // namespace weighing
