#pragma once

class QWidget;

namespace ui {

// For dialogs that have no minimise box: some window managers offer one
// anyway (they ignore what the window asks for), and a modal dialog that is
// minimised at start-up leaves no window to bring it back from. Such a
// dialog comes straight back whenever it is minimised.
void KeepFromMinimising(QWidget* dialog);

} // namespace ui
