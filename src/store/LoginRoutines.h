#pragma once

#include "db/Connection.h"
#include <QString>
#include <QStringList>
#include <optional>

// The data work of the login and password windows, on the shared queries.

struct LoginOperator {
    QString name;
    QString type;
    int idleMinutes = 0;
    bool printPreview = false;
    bool defaultPrint = false;
    QString storedHash; // loginpwd; empty when null
    bool hasPassword = false;
};

// Names of the operators who may log in, in name order.
QStringList LoginOperatorNames(db::Connection& connection);

// The first operator with this name who may log in and whose password is
// the given one, or who has no password yet (null: any password is taken).
std::optional<LoginOperator> CheckLogin(db::Connection& connection, const QString& name, const QString& password);
// The same with the secret of a remembered login instead of a password.
std::optional<LoginOperator> CheckRememberedLogin(
    db::Connection& connection, const QString& name, const QString& secret);

// Copies the operator into loggedOperator() (name, type, idle minutes, print switches).
void LoadOperatorIntoSession(const LoginOperator& op);

// The remembered login is kept on the station, for the user of the
// computer and this installation only: a file under the user's configuration
// folder that only the user may read (RememberedLoginFile), holding the
// station's own key and, per installation, the name and a check value bound
// to that key and to the operator's password (see PasswordHash.h). Nothing of
// it is in the database, so it can neither be shared by the stations nor be
// made from what the database holds.
//
// Name and secret (the check value); an empty name means nothing is
// remembered.
struct RememberedLogin {
    QString name;
    QString secret;
};
RememberedLogin ReadRememberedLogin();
// Remembers the typed name with a check value bound to the station's key and
// the operator's password. The result is not checked by the caller.
bool RememberLogin(const QString& typedName, const LoginOperator& op);
bool ForgetLogin();
// Forgets the remembered login when it is this operator's (after a change
// or reset of the operator's password it could no longer log in).
void ForgetLoginOf(const QString& operatorName);
// The file of the remembered logins of this user on this computer.
QString RememberedLoginFile();

enum class PasswordChange { Changed, OldPasswordWrong, Failed };

// Changes the password of every aa_staff row of the operator, after the old
// password was checked against them (an operator without a password passes
// with any old password). On Failed, *error (when given) says why.
PasswordChange ChangeOperatorPassword(db::Connection& connection, const QString& operatorName,
    const QString& oldPassword, const QString& newPassword, QString* error = nullptr);
// A change or a reset forgets the operator's remembered login.
// Sets the password of the operator's rows to the empty password. On
// failure, *error (when given) says why.
bool ResetOperatorPassword(db::Connection& connection, const QString& operatorName, QString* error = nullptr);

// The longest password accepted.
constexpr int MaxPasswordLength = 50;
