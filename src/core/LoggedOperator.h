#pragma once

#include <QString>

// The operator logged in at this station, as the login found them in
// aa_staff: who writes the log rows and the bills, the rights of the
// guarded commands, and the operator's own settings (the idle lock, the
// print preview). Set by the login (LoadOperatorIntoSession) and by saves
// of the operator's own row or settings; read and written on the
// user-interface thread only.
struct LoggedOperator {
    bool loggedIn = false; // a login succeeded in this run
    QString name;
    QString type; // "系统管理员", "录入员", ... (rights: IsAdministratorType)
    int idleMinutes = 0; // idlemin: the idle lock's minutes; 0 or less never locks
    bool printPreview = false; // printpreview: printing shows a preview first
    bool defaultPrint = false; // defaultprint: "保存单据后直接打印预览" starts ticked
};

// The one logged-in operator of the process.
LoggedOperator& loggedOperator();
