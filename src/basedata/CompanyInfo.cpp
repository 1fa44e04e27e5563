#include "basedata/CompanyInfo.h"

#include "access/Rights.h"
#include "core/ShareDM.h"
#include "core/SqlRoutines.h"

int SaveCompanyInfo(const CompanyInfo& info)
{
    db::Connection& conn = ShareDM1->ShareConn;
    db::Transaction t(conn);
    db::Query& u = ShareDM1->ShareUpdate1;
    u.close();
    int key = info.userinfoid;
    if (key == 0) {
        u.setSql(QStringLiteral("insert into xt_userinfo(username,linkman,phone,fax,zip,adr,remark)values(")
            + QuotedSql(info.username) + QLatin1Char(',') + QuotedSql(info.linkman) + QLatin1Char(',')
            + QuotedSql(info.phone) + QLatin1Char(',') + QuotedSql(info.fax) + QLatin1Char(',') + QuotedSql(info.zip)
            + QLatin1Char(',') + QuotedSql(info.adr) + QLatin1Char(',') + QuotedSql(info.remark) + QLatin1Char(')'));
        u.execSql();
        db::Query q(&conn);
        q.setSql(QStringLiteral("select max(userinfoid) from xt_userinfo"));
        q.open();
        key = q.field(0).asInteger();
    } else {
        u.setSql(QStringLiteral("update xt_userinfo set username=") + QuotedSql(info.username)
            + QStringLiteral(",linkman=") + QuotedSql(info.linkman) + QStringLiteral(",phone=") + QuotedSql(info.phone)
            + QStringLiteral(",fax=") + QuotedSql(info.fax) + QStringLiteral(",zip=") + QuotedSql(info.zip)
            + QStringLiteral(",adr=") + QuotedSql(info.adr) + QStringLiteral(",remark=") + QuotedSql(info.remark)
            + QStringLiteral(" where userinfoid=") + QString::number(key));
        u.execSql();
    }
    t.commit();
    return key;
}

QString NewestCompanyName() { return ReadCompanyInfo().username; }

bool CompanyPromptDue(const QString& operatorType, const QString& companyName)
{
    return IsAdministratorType(operatorType) && companyName.contains(QStringLiteral("Kelvo"));
}
