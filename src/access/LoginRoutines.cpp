#include "access/LoginRoutines.h"

#include "access/PasswordHash.h"
#include "core/Session.h"
#include "core/ShareDM.h"
#include "core/SqlRoutines.h"
#include "db/DbError.h"

namespace {


// The rows of aa_staff that may log in under this name, first one first.
QList<LoginOperator> loginRows(const QString& name)
{
    QList<LoginOperator> rows;
    db::Query& q = ShareDM1->ShareQuery1;
    q.close();
    q.setSql(QStringLiteral("select * from aa_staff where name=") + QuotedSql(name)
             + QStringLiteral(" and loginflag=true order by staffid asc"));
    q.open();
    while (!q.eof()) {
        LoginOperator op;
        op.name = q.fieldByName(QStringLiteral("name")).asString();
        op.type = q.fieldByName(QStringLiteral("type")).asString();
        op.idleMinutes = q.fieldByName(QStringLiteral("idlemin")).asInteger();
        op.printPreview = q.fieldByName(QStringLiteral("printpreview")).asBoolean();
        op.defaultPrint = q.fieldByName(QStringLiteral("defaultprint")).asBoolean();
        const db::Field pwd = q.fieldByName(QStringLiteral("loginpwd"));
        op.hasPassword = !pwd.isNull();
        op.storedHash = pwd.asString();
        rows.append(op);
        q.next();
    }
    q.close();
    return rows;
}

QString staffCondition(const QString& operatorName) { return QStringLiteral("name=") + QuotedSql(operatorName); }

} // namespace

QStringList LoginOperatorNames()
{
    QStringList names;
    if (!OpenTable(QStringLiteral("aa_staff"), QStringLiteral("name"), QStringLiteral("name asc"),
                   QStringLiteral(" and loginflag=true")))
        return names;
    db::Query& q = ShareDM1->ShareQuery1;
    while (!q.eof()) {
        names << q.fieldByName(QStringLiteral("name")).asString();
        q.next();
    }
    q.close();
    return names;
}

std::optional<LoginOperator> CheckLogin(const QString& name, const QString& password)
{
    for (const LoginOperator& op : loginRows(name)) {
        if (!op.hasPassword || VerifyPassword(op.storedHash, password))
            return op;
    }
    return std::nullopt;
}

std::optional<LoginOperator> CheckRememberedLogin(const QString& name, const QString& secret)
{
    for (const LoginOperator& op : loginRows(name)) {
        if (!op.hasPassword || RememberedSecretMatches(secret, name, op.storedHash))
            return op;
    }
    return std::nullopt;
}

void LoadOperatorIntoSession(const LoginOperator& op)
{
    SessionState& s = session();
    s.OperatorName = op.name;
    s.OperatorType = op.type;
    s.IdleMinutes = op.idleMinutes;
    s.PrintPreviewFlag = op.printPreview;
    s.DefaultPrintFlag = op.defaultPrint;
}

RememberedLogin ReadRememberedLogin()
{
    RememberedLogin remembered;
    if (!OpenTable(QStringLiteral("xt_userloginpwd"), QStringLiteral("*"), QStringLiteral("name asc"), QString()))
        return remembered;
    db::Query& q = ShareDM1->ShareQuery1;
    if (!q.eof()) {
        remembered.name = q.fieldByName(QStringLiteral("name")).asString();
        remembered.secret = q.fieldByName(QStringLiteral("pwd")).asString();
    }
    q.close();
    return remembered;
}

bool RememberLogin(const QString& typedName, const LoginOperator& op)
{
    const QString secret = MakeRememberedSecret(typedName, op.storedHash);
    return UpdateWhere(QStringLiteral("xt_userloginpwd"),
                       QStringLiteral("name=") + QuotedSql(typedName) + QStringLiteral(",pwd=") + QuotedSql(secret),
                       QStringLiteral("1=1"));
}

bool ForgetLogin()
{
    return UpdateWhere(QStringLiteral("xt_userloginpwd"), QStringLiteral("name='',pwd=''"), QStringLiteral("1=1"));
}

PasswordChange ChangeOperatorPassword(const QString& operatorName, const QString& oldPassword,
                                      const QString& newPassword, QString* error)
{
    QString hash;
    try {
        db::Query& q = ShareDM1->ShareQuery1;
        q.close();
        q.setSql(QStringLiteral("select staffid,loginpwd from aa_staff where ") + staffCondition(operatorName));
        q.open();
        int iCnt = 0;
        while (!q.eof()) {
            const db::Field pwd = q.fieldByName(QStringLiteral("loginpwd"));
            if (pwd.isNull() || VerifyPassword(pwd.asString(), oldPassword))
                ++iCnt;
            q.next();
        }
        q.close();
        if (iCnt == 0)
            return PasswordChange::OldPasswordWrong;
        hash = HashPassword(newPassword);
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        if (const auto* dbError = dynamic_cast<const db::DbError*>(&e); dbError && error)
            *error = dbError->message();
        return PasswordChange::Failed;
    }
    if (UpdateWhere(QStringLiteral("aa_staff"), QStringLiteral("loginpwd=") + QuotedSql(hash),
                    staffCondition(operatorName)))
        return PasswordChange::Changed;
    if (error)
        *error = LastWriteError();
    return PasswordChange::Failed;
}

bool ResetOperatorPassword(const QString& operatorName, QString* error)
{
    QString hash;
    try {
        hash = HashPassword(QString());
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    if (UpdateWhere(QStringLiteral("aa_staff"), QStringLiteral("loginpwd=") + QuotedSql(hash),
                    staffCondition(operatorName)))
        return true;
    if (error)
        *error = LastWriteError();
    return false;
}
