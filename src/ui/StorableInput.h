#pragma once

class QComboBox;
class QLineEdit;

namespace ui {

// Makes the box drop what the database cannot store (StorableText) as it is
// typed or pasted; the caret keeps its place among the rest.
void DropUnstorableInput(QLineEdit* box);
// The same for the edit line of an editable combo box.
void DropUnstorableInput(QComboBox* box);

} // namespace ui
