#pragma once

namespace statistics {

// Registers "统计报表" (menu entry N59 under 业务) as a tabbed child window
// of the main window.
void RegisterStatisticsWindows();

} // namespace statistics
