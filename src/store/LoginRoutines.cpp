/*
 * Reads and writes the login columns of aa_staff and keeps the remembered login in an ini file of
 * the computer's user. Both login checks take their candidates from loginRows and return the first
 * that passes; they differ in what they compare with the stored hash. The ini file holds one
 * station key, shared by the installations, and a group per installation with the name and its
 * check value. The key is made when a login is first remembered. A password change or reset writes
 * a new hash first and then forgets the login remembered under that name.
 */
#include "store/LoginRoutines.h"

#include "core/Installation.h"
#include "core/LoggedOperator.h"
#include "core/SqlRoutines.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "store/PasswordHash.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <stdexcept>

namespace {

// The rows of aa_staff that may log in under this name, first one first.
QList<LoginOperator> loginRows(db::Connection& connection, const QString& name)
{
    QList<LoginOperator> rows;
    db::Query q(&connection);
    q.close();
    // The order decides which operator wins when several rows share the name: the lowest staffid
    // is tried first.
    q.setSql(QStringLiteral("select * from aa_staff where name=? and loginflag=true order by staffid asc"), {name});
    q.open();
    while (!q.eof()) {
        LoginOperator op;
        op.name = q.fieldByName(QStringLiteral("name")).asString();
        op.type = q.fieldByName(QStringLiteral("type")).asString();
        op.idleMinutes = q.fieldByName(QStringLiteral("idlemin")).asInteger();
        op.printPreview = q.fieldByName(QStringLiteral("printpreview")).asBoolean();
        op.defaultPrint = q.fieldByName(QStringLiteral("defaultprint")).asBoolean();
        // Null and empty text must stay apart. Null clears hasPassword, and the login checks then
        // take the row without comparing anything; an empty text that is not null counts as a
        // password and fails VerifyPassword, as it is no hash.
        const db::Field pwd = q.fieldByName(QStringLiteral("loginpwd"));
        op.hasPassword = !pwd.isNull();
        op.storedHash = pwd.asString();
        rows.append(op);
        q.next();
    }
    q.close();
    return rows;
}

// One entry per installation: two program directories on one computer keep
// their remembered logins apart.
QString installationGroup()
{
    // The path is made absolute so that the group does not depend on how programDir is spelled
    // relative to the working directory. The first 16 hex digits of the hash contain no slash,
    // which QSettings would read as a nested group.
    const QString dir = QDir(installation().programDir).absolutePath();
    return QStringLiteral("Installation-")
        + QString::fromLatin1(QCryptographicHash::hash(dir.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// Writes the file; its folder and the file are the user's alone.
bool syncOwnerOnly(QSettings& file)
{
    // Without this call QSettings could write as late as its destructor, after the permissions
    // were set and the status was read.
    file.sync();
    const QFileInfo info(file.fileName());
    QFile::setPermissions(
        info.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return file.status() == QSettings::NoError
        && QFile::setPermissions(file.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The station's own key, made on first use when create is set; empty when
// there is none.
QByteArray stationKey(bool create)
{
    const QString path = RememberedLoginFile();
    if (!QFile::exists(path)) {
        if (!create)
            return QByteArray();
        // the folder first, closed to others, so the key is never readable
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)
            || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            throw std::runtime_error("无法创建保存登陆信息的文件夹。");
    }
    QSettings file(path, QSettings::IniFormat);
    // A missing entry decodes to an empty key. Without create the decoded bytes go back whatever
    // their length, and RememberedCheckMatches refuses a wrong one. With create a key of the wrong
    // length is replaced, after which check values made under the old key no longer match, those
    // of other installations included.
    QByteArray key = QByteArray::fromBase64(file.value(QStringLiteral("Station/Key")).toString().toLatin1());
    if (key.size() == StationKeyBytes || !create)
        return key;
    key = NewStationKey();
    file.setValue(QStringLiteral("Station/Key"), QString::fromLatin1(key.toBase64()));
    // The key must be on disk before it is used: a check value made under a key that was not kept
    // could not be matched later.
    if (!syncOwnerOnly(file))
        throw std::runtime_error("无法保存站点密钥。");
    return key;
}

} // namespace

QStringList LoginOperatorNames(db::Connection& connection)
{
    QStringList names;
    db::Query q(&connection);
    // When OpenTable returns false the list is empty, which the caller cannot tell from a table
    // without such operators.
    if (!OpenTable(q, QStringLiteral("aa_staff"), QStringLiteral("name"), QStringLiteral("name asc"),
            QStringLiteral(" and loginflag=true")))
        return names;
    while (!q.eof()) {
        names << q.fieldByName(QStringLiteral("name")).asString();
        q.next();
    }
    q.close();
    return names;
}

std::optional<LoginOperator> CheckLogin(db::Connection& connection, const QString& name, const QString& password)
{
    // Rows sharing the name are tried one after another. If staffid 3 and 7 have the same name and
    // the password fits only the hash of 7, row 3 fails and 7 is returned. Each try with a stored
    // hash costs a full Argon2 computation.
    for (const LoginOperator& op : loginRows(connection, name)) {
        if (!op.hasPassword || VerifyPassword(op.storedHash, password))
            return op;
    }
    return std::nullopt;
}

std::optional<LoginOperator> CheckRememberedLogin(
    db::Connection& connection, const QString& name, const QString& secret)
{
    // A check must not create a key. Without the file the key is empty, and only a row without a
    // password can still pass.
    const QByteArray key = stationKey(false);
    for (const LoginOperator& op : loginRows(connection, name)) {
        // The name enters the check value byte for byte, so it must be spelled as it was given to
        // RememberLogin, even where the database ignores letter case.
        if (!op.hasPassword || RememberedCheckMatches(secret, key, name, op.storedHash))
            return op;
    }
    return std::nullopt;
}

void LoadOperatorIntoSession(const LoginOperator& op)
{
    LoggedOperator& logged = loggedOperator();
    logged.name = op.name;
    logged.type = op.type;
    logged.idleMinutes = op.idleMinutes;
    logged.printPreview = op.printPreview;
    logged.defaultPrint = op.defaultPrint;
}

QString RememberedLoginFile()
{
    // The generic location does not contain the application's name, so the path stays the same
    // whatever the program calls itself.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/kelvo/remembered-login.ini");
}

RememberedLogin ReadRememberedLogin()
{
    RememberedLogin remembered;
    if (!QFile::exists(RememberedLoginFile()))
        return remembered;
    const QSettings file(RememberedLoginFile(), QSettings::IniFormat);
    // The file may exist without a group for this installation, since the station key and other
    // installations share it. Both values are then empty.
    remembered.name = file.value(installationGroup() + QStringLiteral("/Name")).toString();
    remembered.secret = file.value(installationGroup() + QStringLiteral("/Check")).toString();
    return remembered;
}

bool RememberLogin(const QString& typedName, const LoginOperator& op)
{
    try {
        // This comes before the name is written: if the key cannot be made or saved, the exception
        // leaves the group as it was.
        const QString check = MakeRememberedCheck(stationKey(true), typedName, op.storedHash);
        QSettings file(RememberedLoginFile(), QSettings::IniFormat);
        file.setValue(installationGroup() + QStringLiteral("/Name"), typedName);
        file.setValue(installationGroup() + QStringLiteral("/Check"), check);
        return syncOwnerOnly(file);
    } catch (const std::exception&) {
        return false;
    }
}

bool ForgetLogin()
{
    if (!QFile::exists(RememberedLoginFile()))
        return true;
    QSettings file(RememberedLoginFile(), QSettings::IniFormat);
    // Removes name and check value together but leaves Station/Key, on which the other
    // installations' remembered logins depend.
    file.remove(installationGroup());
    return syncOwnerOnly(file);
}

void ForgetLoginOf(const QString& operatorName)
{
    // names compare as the database compares them: letter case aside
    const RememberedLogin remembered = ReadRememberedLogin();
    // The test for an empty name keeps an empty operatorName from matching when nothing is
    // remembered. The result of ForgetLogin is dropped; after a password change a value left
    // behind does not match the new hash.
    if (!remembered.name.isEmpty() && remembered.name.compare(operatorName, Qt::CaseInsensitive) == 0)
        ForgetLogin();
}

PasswordChange ChangeOperatorPassword(db::Connection& connection, const QString& operatorName,
    const QString& oldPassword, const QString& newPassword, QString* error)
{
    QString hash;
    try {
        db::Query q(&connection);
        q.close();
        // Unlike loginRows this does not ask for loginflag, just as the update below goes by name
        // alone.
        q.setSql(QStringLiteral("select staffid,loginpwd from aa_staff where name=?"), {operatorName});
        q.open();
        int iCnt = 0;
        while (!q.eof()) {
            const db::Field pwd = q.fieldByName(QStringLiteral("loginpwd"));
            if (pwd.isNull() || VerifyPassword(pwd.asString(), oldPassword))
                ++iCnt;
            q.next();
        }
        q.close();
        // No row accepted the old password, so the function ends before anything is hashed or
        // written.
        if (iCnt == 0)
            return PasswordChange::OldPasswordWrong;
        hash = HashPassword(newPassword);
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        // For a database error its own message() replaces the what() text set just above.
        if (const auto* dbError = dynamic_cast<const db::DbError*>(&e); dbError && error)
            *error = dbError->message();
        return PasswordChange::Failed;
    }
    if (UpdateWhere(connection, QStringLiteral("aa_staff"), QStringLiteral("loginpwd=?"), QStringLiteral("name=?"),
            {hash, operatorName})) {
        // Only after a successful update: when it fails the old hash still stands, and the
        // remembered login goes on working.
        ForgetLoginOf(operatorName);
        return PasswordChange::Changed;
    }
    if (error)
        *error = LastWriteError();
    return PasswordChange::Failed;
}

bool ResetOperatorPassword(db::Connection& connection, const QString& operatorName, QString* error)
{
    QString hash;
    try {
        // The empty password gets a real hash, not null. Afterwards only an empty password passes,
        // whereas a null column would accept any password.
        hash = HashPassword(QString());
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    if (UpdateWhere(connection, QStringLiteral("aa_staff"), QStringLiteral("loginpwd=?"), QStringLiteral("name=?"),
            {hash, operatorName})) {
        ForgetLoginOf(operatorName);
        return true;
    }
    if (error)
        *error = LastWriteError();
    return false;
}
