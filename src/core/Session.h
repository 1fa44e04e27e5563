#pragma once

#include "db/Connection.h"

#include <QString>

// Everything that lives for the whole run and belongs to the logged-in
// operator. Read and written on the user-interface thread only.
struct SessionState {
    QString AppDir; // directory of the program, no trailing separator
    QString ConnectionString; // built once at start-up; holds the password: never show it
    bool LoginOk = false;
    QString OperatorName;
    QString OperatorType;
    int IdleMinutes = 0;
    bool PrintPreviewFlag = false;
    bool DefaultPrintFlag = false;
    QString CompanyName;
    QString CompanyAddress;
    QString CompanyZip;
    QString CompanyPhone;
    QString CompanyFax;
    QString SoftName;
    int MainClientWidth = 0;
    int MainClientHeight = 0;
    bool MainWindowShown = false;
    int BuildNumber = 2014052001;
};

// The one session of the process.
SessionState& session();

// Copies the newest company details into the session (empty texts when
// there are none). Throws db::DbError.
void LoadCompanyInfo(db::Connection& connection);
