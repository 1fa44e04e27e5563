#pragma once

#include <QIcon>

class QCoreApplication;

namespace ui {

// Makes Qt's own texts Simplified Chinese whatever the machine's language
// (LANG=C.UTF-8 included): the default locale becomes China's (calendar
// month and day names, number formats) and Qt's Chinese translations are
// installed (context menus of text boxes, child window menus, standard
// buttons and dialogs). False when the translations are not installed.
bool InstallChineseUi(QCoreApplication& app);

// The program's own icon: a weighbridge under a bill, drawn in code.
QIcon ProgramIcon();

} // namespace ui
