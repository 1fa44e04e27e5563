#pragma once

class QComboBox;

// The style box of the bill windows: the print styles in the list's order
// ("默认样式" first), the style's RecID as each item's data.

namespace bills {

// Fills the box again; the style chosen before stays chosen while it is
// there, else the first is (none on an empty table). Sends no change
// signals.
void FillPrintStyleBox(QComboBox* box);

// Fills the box again whenever the styles change ("打印配置"), for as long
// as the box lives.
void FollowPrintStyles(QComboBox* box);

} // namespace bills
