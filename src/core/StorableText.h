#pragma once

#include <QString>

class QComboBox;
class QLineEdit;

// Text that the database stores exactly as typed. A NUL would cut the
// statement short and half of a surrogate pair has no encoding in the
// file; the other control characters have no place in a one-line box.

// The text without control characters (U+0000..U+001F, U+007F) and without
// unpaired surrogates; everything else is kept.
QString StorableText(const QString& text);

// Makes the box drop those characters as they are typed or pasted.
void DropUnstorableInput(QLineEdit* box);
// The same for the edit line of an editable combo box.
void DropUnstorableInput(QComboBox* box);
