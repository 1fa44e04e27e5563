#include "core/Company.h"

#include "core/CompanyRow.h"

CompanyDetails& company()
{
    static CompanyDetails details;
    return details;
}

void LoadCompanyInfo(db::Connection& connection)
{
    const CompanyInfo row = ReadCompanyInfo(connection);
    company() = {row.username, row.adr, row.zip, row.phone, row.fax};
}
