#pragma once

#include "db/Connection.h"

#include <QString>

// The company the station weighs for, as prints and the main window show
// it: the newest row of xt_userinfo, copied at start-up and after
// "公司信息" saves. Read and written on the user-interface thread only.
struct CompanyDetails {
    QString name; // username
    QString address; // adr
    QString zip;
    QString phone;
    QString fax;
};

// The one company of the process.
CompanyDetails& company();

// Copies the newest company details into company() (empty texts when
// there are none). Throws db::DbError.
void LoadCompanyInfo(db::Connection& connection);
