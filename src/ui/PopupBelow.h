#pragma once

class QMenu;
class QWidget;

namespace ui {

// Opens the menu with its top-left corner at the control's bottom-left corner.
void PopupBelow(QWidget* control, QMenu* menu);

} // namespace ui
