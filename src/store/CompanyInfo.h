#pragma once

#include "core/CompanyRow.h"
#include "db/Connection.h"

#include <QString>
#include <optional>

// Writes the details into the row info.userinfoid, or appends the first
// row when it is 0 (the database gives the key). Returns the row's key.
// Throws db::DbError; nothing is written then.
int SaveCompanyInfo(db::Connection& connection, const CompanyInfo& info);

// The name of the newest row ("" when there is none).
QString NewestCompanyName(db::Connection& connection);

// Start-up asks an administrator for the details while the name is still
// the placeholder (it contains "Kelvo").
bool CompanyPromptDue(const QString& operatorType, const QString& companyName);
