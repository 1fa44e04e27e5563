#pragma once

class QWidget;

namespace settings {

// Registers the settings windows with the main window: "系统设置" (menu
// entry N14, administrators only by the command table; a save reloads the
// main window's title), "我的设置" (N4, every operator; a save re-arms the
// idle lock with the new minutes) and "打印配置" (N5, the print styles).
void RegisterSettingsWindows();

// The grid column dialog of the bill list, modal over parent; true when
// g_config changed (a save, or a restore of the starting columns).
bool ConfigureBillListColumns(QWidget* parent);

} // namespace settings
