#pragma once

namespace directory {

// Registers the staff directory ("员工目录", N37: a tabbed child window)
// and the system dictionary ("系统字典", N33: a modal dialog) with the main
// window. Called before the main window is created.
void RegisterDirectoryWindows();

} // namespace directory
