#include "store/CompanyInfo.h"

#include "core/SqlRoutines.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "store/Rights.h"

int SaveCompanyInfo(db::Connection& connection, const CompanyInfo& info)
{
    db::Connection& conn = connection;
    db::Transaction t(conn);
    db::Query u(&connection);
    u.close();
    int key = info.userinfoid;
    ColumnValues row;
    row.add(QStringLiteral("username"), info.username);
    row.add(QStringLiteral("linkman"), info.linkman);
    row.add(QStringLiteral("phone"), info.phone);
    row.add(QStringLiteral("fax"), info.fax);
    row.add(QStringLiteral("zip"), info.zip);
    row.add(QStringLiteral("adr"), info.adr);
    row.add(QStringLiteral("remark"), info.remark);
    if (key == 0) {
        u.setSql(row.insertStatement(QStringLiteral("xt_userinfo")), row.values());
        u.execSql();
        db::Query q(&conn);
        q.setSql(QStringLiteral("select max(userinfoid) from xt_userinfo"));
        q.open();
        key = q.field(0).asInteger();
    } else {
        u.setSql(row.updateStatement(QStringLiteral("xt_userinfo"), QStringLiteral("userinfoid=?")),
            row.values() + QVariantList{key});
        u.execSql();
    }
    t.commit();
    return key;
}

QString NewestCompanyName(db::Connection& connection) { return ReadCompanyInfo(connection).username; }

bool CompanyPromptDue(const QString& operatorType, const QString& companyName)
{
    return IsAdministratorType(operatorType) && companyName.contains(QStringLiteral("Kelvo"));
}
