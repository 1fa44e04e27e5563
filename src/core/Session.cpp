#include "core/Session.h"

#include "core/ShareDM.h"
#include "db/DbError.h"

SessionState& session()
{
    static SessionState state;
    return state;
}

void LoadCompanyInfo()
{
    if (!ShareDM1)
        throw db::DbError(QStringLiteral("数据库没有连接。"));
    db::Query& q = ShareDM1->ShareQuery1;
    q.close();
    q.sql().clear();
    q.sql().append(QStringLiteral("select * from xt_userinfo order by userinfoid desc"));
    q.open();
    SessionState& s = session();
    const bool found = !q.eof();
    s.CompanyName = found ? q.fieldByName(QStringLiteral("username")).asString() : QString();
    s.CompanyAddress = found ? q.fieldByName(QStringLiteral("adr")).asString() : QString();
    s.CompanyZip = found ? q.fieldByName(QStringLiteral("zip")).asString() : QString();
    s.CompanyPhone = found ? q.fieldByName(QStringLiteral("phone")).asString() : QString();
    s.CompanyFax = found ? q.fieldByName(QStringLiteral("fax")).asString() : QString();
    // Only the first row is read: a cursor left standing on it would keep the
    // connection on this view of the file and turn the next write away once
    // another station has written.
    q.close();
}
