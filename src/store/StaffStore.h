#pragma once

#include "db/Connection.h"
#include <QList>
#include <QString>

// The data work of the staff directory (aa_staff), testable without a
// window, and used by the administration tool as well. Every write is one
// transaction on ShareConn, and its checks run inside it, under the write
// lock: two stations saving at once can neither share a key nor both pass
// a duplicate or last-administrator check.
//
// Operator names are unique as codes are: login, personal settings and the
// log identify an operator by name. The program never ends up without an
// operator who is an administrator (type containing "管理员") and may log in
// (loginflag): a delete or change that would take the last one away is
// refused.

// One operator as the edit dialog shows it.
struct StaffValues {
    QString code; // tablecode
    QString name;
    QString spellCode; // namecode
    QString type;
    bool loginFlag = true;
    bool operator==(const StaffValues&) const = default;
};

enum class StaffSaveError {
    None,
    DuplicateCode, // "编号重复！"
    DuplicateName, // "姓名重复！"
    LastAdministrator,
    Missing, // the operator was deleted meanwhile
    Failed, // the database refused; reason says why
};

struct StaffSaveResult {
    StaffSaveError error = StaffSaveError::None;
    int staffId = 0;
    QString code; // the code stored (rule 1's next code when none was typed)
    QString reason; // for Failed
    bool ok() const { return error == StaffSaveError::None; }
};

// The message the windows show for a refused save.
QString StaffSaveMessage(const StaffSaveResult& result);

// The directory's list: every operator by code, and their count.
QString StaffListStatement();
QString StaffCountStatement();

// Adds an operator: an empty code becomes the next code of numbering rule 1;
// the key comes from xt_tablekey. Passwords, idle minutes and print switches
// keep their column defaults (no password yet).
StaffSaveResult AddOperator(db::Connection& connection, const StaffValues& values);

// Writes the fields that differ from loaded (nothing when none does). A
// changed code or name must not be another operator's.
StaffSaveResult ChangeOperator(
    db::Connection& connection, int staffId, const StaffValues& loaded, const StaffValues& edited);

enum class StaffDeleteResult {
    Deleted,
    Protected, // staffid 1 is never deleted
    LastAdministrator,
    Failed,
};
StaffDeleteResult DeleteOperator(db::Connection& connection, int staffId, QString* reason = nullptr);

// Clears the operator's password (null: the next login takes any password,
// as for a new operator, who then sets one) and writes the system log row
// "【清除密码】<name>", in one transaction. False when there is no such
// operator or the write failed (reason says why).
bool ClearOperatorPassword(db::Connection& connection, int staffId, QString* reason = nullptr);

// The same for every operator of that name (the administration tool).
// Returns the operators cleared: 0 for an unknown name, -1 on failure.
int ClearOperatorPasswordByName(db::Connection& connection, const QString& name, QString* reason = nullptr);

struct OperatorSummary {
    QString code;
    QString name;
    QString type;
    bool loginFlag = false;
    bool hasPassword = false;
};
// Every operator by code, without anything of their passwords but whether
// one is set.
QList<OperatorSummary> ListOperators(db::Connection& connection);

// The messages of the last-administrator guard.
QString LastAdministratorDeleteMessage();
QString LastAdministratorChangeMessage();
