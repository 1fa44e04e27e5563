#pragma once

namespace ui {

// After a modal dialog or message box closes, the keyboard focus goes back
// to the widget that had it when the dialog opened (the list, the box, the
// button pressed from the keyboard) and that widget's window is the active
// one again. Left alone, the focus stays nowhere when no window is
// activated after the dialog (two dialogs closing at once, or a platform
// that activates none): Esc, F5 and the arrows then do nothing until a
// click. A dialog that opens while the focus is on its way back gives it
// back to the same widget. A focus the code gives after the dialog stays.
//
// One event filter for the whole program; installing it again does nothing.
void ReturnFocusAfterDialogs();

} // namespace ui
