#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace ui {

// What a tabbed child window of the main window is given when it is made:
// its objectName (the design's name), its caption, the 12-pixel font, at
// least <minimum>, and the main window's client size (MainClientWidth ×
// MainClientHeight of the session) when it is known, else <minimum>.
void SetUpChildWindow(QWidget* window, const QString& objectName, const QString& caption, QSize minimum);

} // namespace ui
