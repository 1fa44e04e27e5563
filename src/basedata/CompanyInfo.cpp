#include "basedata/CompanyInfo.h"

#include "access/Rights.h"
#include "core/ShareDM.h"
#include "core/SqlRoutines.h"

namespace {

QString quoted(const QString& text) { return QLatin1Char('\'') + QuoteSql(text) + QLatin1Char('\''); }

} // namespace

CompanyInfo ReadCompanyInfo()
{
    CompanyInfo info;
    db::Query q(&ShareDM1->ShareConn);
    q.setSql(QStringLiteral("select * from xt_userinfo order by userinfoid desc"));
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

int SaveCompanyInfo(const CompanyInfo& info)
{
    db::Connection& conn = ShareDM1->ShareConn;
    db::Transaction t(conn);
    db::Query& u = ShareDM1->ShareUpdate1;
    u.close();
    int key = info.userinfoid;
    if (key == 0) {
        u.setSql(QStringLiteral("insert into xt_userinfo(username,linkman,phone,fax,zip,adr,remark)values(")
                 + quoted(info.username) + QLatin1Char(',') + quoted(info.linkman) + QLatin1Char(',')
                 + quoted(info.phone) + QLatin1Char(',') + quoted(info.fax) + QLatin1Char(',') + quoted(info.zip)
                 + QLatin1Char(',') + quoted(info.adr) + QLatin1Char(',') + quoted(info.remark)
                 + QLatin1Char(')'));
        u.execSql();
        db::Query q(&conn);
        q.setSql(QStringLiteral("select max(userinfoid) from xt_userinfo"));
        q.open();
        key = q.field(0).asInteger();
    } else {
        u.setSql(QStringLiteral("update xt_userinfo set username=") + quoted(info.username)
                 + QStringLiteral(",linkman=") + quoted(info.linkman) + QStringLiteral(",phone=")
                 + quoted(info.phone) + QStringLiteral(",fax=") + quoted(info.fax) + QStringLiteral(",zip=")
                 + quoted(info.zip) + QStringLiteral(",adr=") + quoted(info.adr) + QStringLiteral(",remark=")
                 + quoted(info.remark) + QStringLiteral(" where userinfoid=") + QString::number(key));
        u.execSql();
    }
    t.commit();
    return key;
}

QString NewestCompanyName()
{
    db::Query& q = ShareDM1->ShareQuery1;
    q.close();
    q.setSql(QStringLiteral("select username from xt_userinfo order by userinfoid desc"));
    q.open();
    const QString name = q.eof() ? QString() : q.fieldByName(QStringLiteral("username")).asString();
    q.close();
    return name;
}

bool CompanyPromptDue(const QString& operatorType, const QString& companyName)
{
    return IsAdministratorType(operatorType) && companyName.contains(QStringLiteral("Kelvo"));
}
