#pragma once

#include <QString>
#include <optional>

// The company details: the newest row of xt_userinfo.
struct CompanyInfo {
    int userinfoid = 0; // 0: no row yet
    QString username, linkman, phone, fax, zip, adr, remark;
};

// The newest row, or an empty one (userinfoid 0) when the table is empty.
CompanyInfo ReadCompanyInfo();

// Writes the details into the row info.userinfoid, or appends the first
// row when it is 0 (the database gives the key). Returns the row's key.
// Throws db::DbError; nothing is written then.
int SaveCompanyInfo(const CompanyInfo& info);

// The name of the newest row ("" when there is none).
QString NewestCompanyName();

// Start-up asks an administrator for the details while the name is still
// the placeholder (it contains "Kelvo").
bool CompanyPromptDue(const QString& operatorType, const QString& companyName);
