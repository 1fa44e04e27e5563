#pragma once

#include "db/Connection.h"
#include <QString>

// The operator's own settings in their aa_staff row, held in loggedOperator()
// while the program runs.
struct PersonalSettings {
    int idleMinutes = 0; // idlemin: the idle lock's minutes; 0 or less never locks
    bool printPreview = false; // printpreview: printing shows a preview first
    bool defaultPrint = false; // defaultprint: the entry window starts with "保存单据后直接打印预览" ticked
};

// What loggedOperator() holds.
PersonalSettings SessionPersonalSettings();

// Writes the settings into the row whose name is operatorName and, when
// that worked, into loggedOperator(). False (and nothing changed) when the
// update failed.
bool SavePersonalSettings(db::Connection& connection, const QString& operatorName, const PersonalSettings& settings);

// "离开锁定时间：" when the box is left: a text that is no whole number, or a
// negative one, becomes "0".
QString IdleMinutesOnLeaving(const QString& text);
