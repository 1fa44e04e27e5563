#include "core/CompanyRow.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"

CompanyInfo ReadCompanyInfo(db::Connection& connection)
{
    CompanyInfo info;
    db::Query q(&connection);
    q.setSql(QStringLiteral("select top 1 * from xt_userinfo order by userinfoid desc"));
    q.open();
    if (q.eof())
        return info;
    info.userinfoid = q.fieldByName(QStringLiteral("userinfoid")).asInteger();
    info.username = q.fieldByName(QStringLiteral("username")).asString();
    info.linkman = q.fieldByName(QStringLiteral("linkman")).asString();
    info.phone = q.fieldByName(QStringLiteral("phone")).asString();
    info.fax = q.fieldByName(QStringLiteral("fax")).asString();
    info.zip = q.fieldByName(QStringLiteral("zip")).asString();
    info.adr = q.fieldByName(QStringLiteral("adr")).asString();
    info.remark = q.fieldByName(QStringLiteral("remark")).asString();
    return info;
}
