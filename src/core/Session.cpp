#include "core/Session.h"

#include "core/CompanyRow.h"

SessionState& session()
{
    static SessionState state;
    return state;
}

void LoadCompanyInfo(db::Connection& connection)
{
    const CompanyInfo company = ReadCompanyInfo(connection);
    SessionState& s = session();
    s.CompanyName = company.username;
    s.CompanyAddress = company.adr;
    s.CompanyZip = company.zip;
    s.CompanyPhone = company.phone;
    s.CompanyFax = company.fax;
}
