#pragma once

#include "db/Connection.h"

#include <QString>

// The company details: the newest row of xt_userinfo.
struct CompanyInfo {
    int userinfoid = 0; // 0: no row yet
    QString username, linkman, phone, fax, zip, adr, remark;
};

// The newest row, or an empty one (userinfoid 0) when the table is empty.
// Reads on a query of its own, closed before it returns, so that no cursor
// keeps the connection on an old view of the file. Throws db::DbError.
CompanyInfo ReadCompanyInfo(db::Connection& connection);
