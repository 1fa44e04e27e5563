#pragma once

#include <QIcon>

// The toolbar's pictures, drawn here (no picture files).
enum class ToolbarPicture { BillEntry, BillQuery, PrintStyles, Upgrade, Exit };
namespace shell {

QIcon ToolbarIcon(ToolbarPicture picture);

} // namespace shell
