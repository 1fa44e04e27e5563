#pragma once

class QLineEdit;

namespace ui {

// Makes the box a password box that shows "*" for every character typed,
// whatever the style would draw.
void MakePasswordBox(QLineEdit* box);

} // namespace ui
