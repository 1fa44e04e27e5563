/*
 * Reads and writes the rows of aa_staff. The writing functions open a db::Transaction, run their
 * checks inside it and commit as the last database step, so leaving the scope earlier, by return
 * or by exception, rolls the work back. Adding and changing signal a refusal by throwing Refused,
 * while deleting returns its own enum value; other exceptions become text through
 * db::FailureReason. The last-administrator guard does not predict what a write will do: it counts
 * before and after and abandons the transaction if none is left.
 */
#include "store/StaffStore.h"

#include "core/OpLog.h"
#include "core/SqlRoutines.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "store/BillNumbering.h"
#include "store/Rights.h"

#include <exception>

namespace {

// Thrown inside a transaction to roll it back with a refusal.
struct Refused {
    StaffSaveError error;
};

// The condition is spliced into the SQL as it stands, so callers pass fixed fragments and bind
// variable data to the "?" marks through values, in the same order.
int countWhere(db::Connection& connection, const QString& condition, const QVariantList& values)
{
    db::Query q(&connection);
    q.setSql(QStringLiteral("select count(staffid) as iCnt from aa_staff where ") + condition, values);
    q.open();
    // A count without "group by" yields one row even when nothing matches, so the field is read
    // without testing eof.
    const int n = q.fieldByName(QStringLiteral("iCnt")).asInteger();
    q.close();
    return n;
}

// Operators who are administrators and may log in. The administrator rule
// is the one of the rights (type containing "管理员"), so it is applied here
// rather than spelled again in SQL.
int loginAdministrators(db::Connection& connection)
{
    db::Query q(&connection);
    q.setSql(QStringLiteral("select type,loginflag from aa_staff"));
    q.open();
    int n = 0;
    for (; !q.eof(); q.next())
        if (q.fieldByName(QStringLiteral("loginflag")).asBoolean()
            && IsAdministratorType(q.fieldByName(QStringLiteral("type")).asString()))
            ++n;
    q.close();
    return n;
}

} // namespace

QString LastAdministratorDeleteMessage()
{
    return QStringLiteral("不能删除最后一个可以登陆的管理员！\r\n请先增加其他管理员。");
}

QString LastAdministratorChangeMessage()
{
    return QStringLiteral("不能取消最后一个可以登陆的管理员的管理员类型或登陆标志！\r\n请先增加其他管理员。");
}

QString StaffSaveMessage(const StaffSaveResult& result)
{
    switch (result.error) {
    case StaffSaveError::None:
        return QString();
    case StaffSaveError::DuplicateCode:
        return QStringLiteral("编号重复！");
    case StaffSaveError::DuplicateName:
        return QStringLiteral("姓名重复！");
    case StaffSaveError::LastAdministrator:
        return LastAdministratorChangeMessage();
    case StaffSaveError::Missing:
        return QStringLiteral("保存失败！\n该员工已被删除。");
    // Failed leaves the switch for the return below, which adds the reason only when there is one.
    case StaffSaveError::Failed:
        break;
    }
    return result.reason.isEmpty() ? QStringLiteral("保存失败！") : QStringLiteral("保存失败！\n") + result.reason;
}

QString StaffListStatement() { return QStringLiteral("select * from aa_staff where 1=1 order by tablecode asc"); }

QString StaffCountStatement() { return QStringLiteral("select count(*) from aa_staff"); }

StaffSaveResult AddOperator(db::Connection& connection, const StaffValues& values)
{
    StaffSaveResult result;
    try {
        db::Transaction transaction(connection);
        // An empty code is checked too: a stored empty code makes it a duplicate.
        if (countWhere(connection, QStringLiteral("tablecode=?"), {values.code}) > 0)
            throw Refused{StaffSaveError::DuplicateCode};
        // The new row is not stored yet, so there is no own row to leave out of the count, unlike
        // in ChangeOperator.
        if (countWhere(connection, QStringLiteral("name=?"), {values.name}) > 0)
            throw Refused{StaffSaveError::DuplicateName};
        const QString code = values.code.isEmpty() ? NewBillCode(connection, 1) : values.code;
        const int staffId = NextTableKey(connection, QStringLiteral("aa_staff"));
        ExecuteWrite(connection,
            QStringLiteral("insert into aa_Staff(tablecode,name,namecode,type,loginflag,staffid)"
                           "values(?,?,?,?,?,?)"),
            {code, values.name, values.spellCode, values.type, values.loginFlag, staffId});
        transaction.commit();
        // Set only after the commit: a refused or failed add returns staffId 0 and an empty code.
        result.staffId = staffId;
        result.code = code;
    } catch (const Refused& refused) {
        result.error = refused.error;
    } catch (...) {
        result.error = StaffSaveError::Failed;
        result.reason = db::FailureReason(std::current_exception());
    }
    return result;
}

// Compares the values the dialog loaded with the edited ones field by field and updates only the
// differing columns. If just the name was edited, the statement sets name alone, and a type that
// another station changed in the meantime is not overwritten.
StaffSaveResult ChangeOperator(
    db::Connection& connection, int staffId, const StaffValues& loaded, const StaffValues& edited)
{
    StaffSaveResult result;
    // Filled in before any check, so unlike in AddOperator these two are also set when the change
    // is refused or fails.
    result.staffId = staffId;
    result.code = edited.code;
    // Returns success without touching the database; it also keeps an update with no columns to
    // set from being built below.
    if (loaded == edited)
        return result;
    try {
        db::Transaction transaction(connection);
        // In SQL an update that matches no row is not an error, so a deleted operator has to be
        // looked for explicitly.
        if (countWhere(connection, QStringLiteral("staffid=?"), {staffId}) == 0)
            throw Refused{StaffSaveError::Missing};
        // An unchanged code skips the count, because the operator's own row would match it.
        if (edited.code != loaded.code && countWhere(connection, QStringLiteral("tablecode=?"), {edited.code}) > 0)
            throw Refused{StaffSaveError::DuplicateCode};
        // letter case aside, as login compares names; the operator's own row does not count
        if (edited.name != loaded.name
            && countWhere(connection, QStringLiteral("name=? and staffid<>?"), {edited.name, staffId}) > 0)
            throw Refused{StaffSaveError::DuplicateName};
        ColumnValues changes;
        if (edited.code != loaded.code)
            changes.add(QStringLiteral("tablecode"), edited.code);
        if (edited.name != loaded.name)
            changes.add(QStringLiteral("name"), edited.name);
        if (edited.spellCode != loaded.spellCode)
            changes.add(QStringLiteral("namecode"), edited.spellCode);
        if (edited.type != loaded.type)
            changes.add(QStringLiteral("type"), edited.type);
        if (edited.loginFlag != loaded.loginFlag)
            changes.add(QStringLiteral("loginflag"), edited.loginFlag);
        // Must be counted before the update, since the guard below compares the two states.
        const int before = loginAdministrators(connection);
        // Parameters are positional: the changed values fill the set list first, and staffId comes
        // last for the "?" of the where clause.
        ExecuteWrite(connection, changes.updateStatement(QStringLiteral("aa_staff"), QStringLiteral("staffid=?")),
            changes.values() + QVariantList{staffId});
        // The second count runs in the same transaction and so sees the update. Going from 2 to 1
        // passes and from 1 to 0 is refused; when there was none to begin with, 0 to 0 passes, so
        // other edits are not blocked.
        if (before > 0 && loginAdministrators(connection) == 0)
            throw Refused{StaffSaveError::LastAdministrator};
        transaction.commit();
    } catch (const Refused& refused) {
        result.error = refused.error;
    } catch (...) {
        result.error = StaffSaveError::Failed;
        result.reason = db::FailureReason(std::current_exception());
    }
    return result;
}

StaffDeleteResult DeleteOperator(db::Connection& connection, int staffId, QString* reason)
{
    // Tested before the transaction opens, so this refusal costs no database access. The reason is
    // written only for Failed, not for this result or LastAdministrator.
    if (staffId == 1)
        return StaffDeleteResult::Protected;
    try {
        db::Transaction transaction(connection);
        const int before = loginAdministrators(connection);
        ExecuteWrite(connection, QStringLiteral("delete from aa_staff where staffid=?"), {staffId});
        if (before > 0 && loginAdministrators(connection) == 0)
            return StaffDeleteResult::LastAdministrator; // rolled back on the way out
        transaction.commit();
        return StaffDeleteResult::Deleted;
    } catch (...) {
        if (reason)
            *reason = db::FailureReason(std::current_exception());
    }
    return StaffDeleteResult::Failed;
}

namespace {

// Clears the passwords of the operators the condition picks, with one log
// row each; returns how many.
int clearPasswords(db::Connection& connection, const QString& condition, const QVariant& value)
{
    // Collected before the update because the log rows need each name and code, and an empty list
    // ends the call with neither an update nor a log row.
    QList<QPair<QString, QString>> operators; // name, code
    db::Query q(&connection);
    q.setSql(QStringLiteral("select name,tablecode from aa_staff where ") + condition, {value});
    q.open();
    for (; !q.eof(); q.next())
        operators.append(
            {q.fieldByName(QStringLiteral("name")).asString(), q.fieldByName(QStringLiteral("tablecode")).asString()});
    q.close();
    if (operators.isEmpty())
        return 0;
    // Uses the same condition and value as the select above, so within the caller's transaction
    // the rows cleared are the rows logged.
    ExecuteWrite(connection, QStringLiteral("update aa_staff set loginpwd=null where ") + condition, {value});
    for (const auto& [name, code] : operators)
        WriteOpLog(connection, false, QStringLiteral("【清除密码】") + name, code, 0, 0);
    return int(operators.size());
}

// <condition> picks the operators by one "?", bound to <value>.
int clearInTransaction(db::Connection& connection, const QString& condition, const QVariant& value, QString* reason)
{
    try {
        db::Transaction transaction(connection);
        const int cleared = clearPasswords(connection, condition, value);
        transaction.commit();
        return cleared;
    } catch (...) {
        if (reason)
            *reason = db::FailureReason(std::current_exception());
    }
    // Keeps a failure apart from 0, which means that no operator matched.
    return -1;
}

} // namespace

bool ClearOperatorPassword(db::Connection& connection, int staffId, QString* reason)
{
    // The staffid picks the row, and three outcomes are told apart: -1 has already filled the
    // reason, 0 gets the text below, and a positive count is success.
    const int cleared = clearInTransaction(connection, QStringLiteral("staffid=?"), staffId, reason);
    if (cleared == 0 && reason)
        *reason = QStringLiteral("该员工已被删除。");
    return cleared > 0;
}

int ClearOperatorPasswordByName(db::Connection& connection, const QString& name, QString* reason)
{
    // An unknown name returns 0 and leaves the reason untouched, so callers must test the count
    // and not the reason.
    return clearInTransaction(connection, QStringLiteral("name=?"), name, reason);
}

QList<OperatorSummary> ListOperators(db::Connection& connection)
{
    QList<OperatorSummary> list;
    db::Query q(&connection);
    q.setSql(QStringLiteral("select tablecode,name,type,loginflag,loginpwd from aa_staff order by tablecode asc"));
    q.open();
    for (; !q.eof(); q.next()) {
        OperatorSummary op;
        op.code = q.fieldByName(QStringLiteral("tablecode")).asString();
        op.name = q.fieldByName(QStringLiteral("name")).asString();
        op.type = q.fieldByName(QStringLiteral("type")).asString();
        op.loginFlag = q.fieldByName(QStringLiteral("loginflag")).asBoolean();
        // Only whether the column is null is passed on; the stored value itself never enters the
        // summary.
        op.hasPassword = !q.fieldByName(QStringLiteral("loginpwd")).isNull();
        list.append(op);
    }
    q.close();
    return list;
}
