#include "core/InstallSettings.h"

#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <stdexcept>

namespace {

const QString PasswordKey = QStringLiteral("Database/DatabasePassword");
const QString PendingKey = QStringLiteral("Database/PendingDatabasePassword");

} // namespace

QString DatabaseFilePath(const QString& appDir) { return QDir(appDir).filePath(QString::fromLatin1(DatabaseFileName)); }

InstallSettings::InstallSettings(const QString& appDir)
    : path_(QDir(appDir).filePath(QString::fromLatin1(FileName))) { }

bool InstallSettings::exists() const { return QFile::exists(path_); }

namespace {

// A value typed by hand with a comma and no quotes reads back as a list.
QString textOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

void refuseEmpty(const QString& password, const QString& path)
{
    if (password.isEmpty())
        throw std::runtime_error(QStringLiteral("数据库密码不能为空（设置文件 %1）。").arg(path).toStdString());
}

} // namespace

QString InstallSettings::databasePassword() const
{
    const QSettings settings(path_, QSettings::IniFormat);
    if (!settings.contains(PasswordKey))
        return QString::fromLatin1(DefaultDatabasePassword);
    const QString password = textOf(settings.value(PasswordKey));
    if (password.isEmpty())
        throw std::runtime_error(QStringLiteral("设置文件 %1 中的数据库密码（[Database] DatabasePassword）是空的。"
                                                "请填写本安装的数据库密码，或者删除这一行以使用默认密码。")
                                     .arg(QDir::toNativeSeparators(path_))
                                     .toStdString());
    return password;
}

QString InstallSettings::NewDatabasePassword()
{
    // 24 characters of letters and digits: about 140 bits
    static const char Alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString password;
    for (int i = 0; i < 24; ++i)
        password += QLatin1Char(Alphabet[QRandomGenerator::system()->bounded(int(sizeof Alphabet - 1))]);
    return password;
}

QString InstallSettings::makerWebAddress() const
{
    const QSettings settings(path_, QSettings::IniFormat);
    QString address = settings.value(QStringLiteral("Maker/WebAddress")).toString().trimmed();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString InstallSettings::makerTelephone() const
{
    const QSettings settings(path_, QSettings::IniFormat);
    return settings.value(QStringLiteral("Maker/Telephone")).toString();
}

QString InstallSettings::makerEmail() const
{
    const QSettings settings(path_, QSettings::IniFormat);
    return settings.value(QStringLiteral("Maker/Email")).toString();
}

const QList<InstallSettingDefault>& InstallSettingDefaults()
{
    // clang-format off
    static const QList<InstallSettingDefault> table{
        {"Time/Server", "cn.pool.ntp.org", "time server (SNTP) of 同步标准时间"},
        {"Time/Port",   "123",             "its UDP port"},
        {"Upgrade/InfoAddress", "",        "https address of the online upgrade's information file"},
        {"Server/BackupStation", "",       "host name of the one station that writes the day's backup at closing on a server"},
        // a print style's printing on this computer; %1 is the style's RecID
        {"PrintStyle%1/Printer",    "",    "printer of the style (a name the system offers); empty: the system's default"},
        {"PrintStyle%1/Copies",     "1",   "copies of a direct print, each counted as one print of the bill"},
        {"PrintStyle%1/LeftOffset", "0",   "mm the page moves right on the paper (negative: left), for forms printed in advance"},
        {"PrintStyle%1/TopOffset",  "0",   "mm the page moves down (negative: up)"},
        {"PrintStyle%1/PageSetup",  "",    "paper kept from the preview's page setup: WxH mm,Portrait|Landscape,left,top,right,bottom; empty: the template's"},
    };
    // clang-format on
    return table;
}

QString InstallSettings::valueOrDefault(const char* key) const
{
    const QSettings settings(path_, QSettings::IniFormat);
    const QString value = textOf(settings.value(QLatin1String(key))).trimmed();
    if (!value.isEmpty())
        return value;
    for (const InstallSettingDefault& setting : InstallSettingDefaults())
        if (qstrcmp(setting.key, key) == 0)
            return QString::fromUtf8(setting.value);
    return {};
}

QString InstallSettings::valueOrDefault(const char* key, int number) const
{
    const QString numbered = QString::fromLatin1(key).arg(number);
    const QSettings settings(path_, QSettings::IniFormat);
    const QString value = textOf(settings.value(numbered)).trimmed();
    if (!value.isEmpty())
        return value;
    for (const InstallSettingDefault& setting : InstallSettingDefaults())
        if (qstrcmp(setting.key, key) == 0)
            return QString::fromUtf8(setting.value);
    return {};
}

QString InstallSettings::timeServer() const { return valueOrDefault("Time/Server"); }

quint16 InstallSettings::timeServerPort() const
{
    bool ok = false;
    const uint port = valueOrDefault("Time/Port").toUInt(&ok);
    if (ok && port > 0 && port <= 65535)
        return quint16(port);
    return 123;
}

QString InstallSettings::pendingDatabasePassword() const
{
    const QSettings settings(path_, QSettings::IniFormat);
    return textOf(settings.value(PendingKey));
}

bool InstallSettings::hasPendingDatabasePassword() const
{
    const QSettings settings(path_, QSettings::IniFormat);
    return settings.contains(PendingKey);
}

namespace {
// [Server] key -> key of the connection string
const std::pair<const char*, const char*> ServerKeys[] = {
    {"Server/Host", "Server"},
    {"Server/Port", "Port"},
    {"Server/Database", "Database"},
    {"Server/User", "User"},
    {"Server/Password", "Password"},
};
} // namespace

QString InstallSettings::serverConnectionString() const
{
    const QSettings settings(path_, QSettings::IniFormat);
    if (textOf(settings.value(QStringLiteral("Server/Host"))).isEmpty())
        return QString();
    db::ConnectionString cs;
    for (const auto& [key, name] : ServerKeys) {
        const QString value = textOf(settings.value(QLatin1String(key)));
        if (!value.isEmpty())
            cs.set(QLatin1String(name), value);
    }
    return cs.toString();
}

void InstallSettings::setServer(const QString& connectionString)
{
    const db::ConnectionString cs = db::ConnectionString::parse(connectionString);
    for (const auto& [key, name] : ServerKeys) {
        const QString value = cs.value(QLatin1String(name));
        write(QLatin1String(key), value.isEmpty() ? nullptr : &value);
    }
}

QString InstallSettings::backupStation() const { return valueOrDefault("Server/BackupStation"); }

void InstallSettings::setBackupStation(const QString& hostName)
{
    write(QStringLiteral("Server/BackupStation"), &hostName);
}

void InstallSettings::createIfMissing(const QString& databasePassword)
{
    if (exists())
        return;
    refuseEmpty(databasePassword, path_);
    QFile file(path_);
    // Owner-only from the start: the file holds the database password.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error(
            QStringLiteral("无法创建设置文件 %1：%2").arg(path_, file.errorString()).toStdString());
    file.close();
    write(PasswordKey, &databasePassword);
}

void InstallSettings::setPendingDatabasePassword(const QString& password)
{
    refuseEmpty(password, path_);
    write(PendingKey, &password);
}

void InstallSettings::commitDatabasePassword(const QString& password)
{
    refuseEmpty(password, path_);
    QSettings settings(path_, QSettings::IniFormat);
    settings.setValue(PasswordKey, password);
    settings.remove(PendingKey);
    settings.sync(); // one write of the whole file: both change together
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error(QStringLiteral("无法写入设置文件 %1").arg(path_).toStdString());
    tightenPermissions();
}

void InstallSettings::tightenPermissions()
{
    // The file holds the database password: nobody but the owner and the
    // group of the stations may read it (a file from an older copy may
    // still be readable by everyone).
    const QFileDevice::Permissions others = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions now = QFile::permissions(path_);
    if ((now & others) && !QFile::setPermissions(path_, now & ~others))
        throw std::runtime_error(QStringLiteral("无法收紧设置文件 %1 的权限").arg(path_).toStdString());
}

void InstallSettings::update(const std::function<void(QSettings&)>& change)
{
    QSettings settings(path_, QSettings::IniFormat);
    change(settings);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error(QStringLiteral("无法写入设置文件 %1").arg(path_).toStdString());
    tightenPermissions();
}

void InstallSettings::dropPendingDatabasePassword() { write(PendingKey, nullptr); }

void InstallSettings::write(const QString& key, const QString* value)
{
    update([&](QSettings& settings) {
        if (value)
            settings.setValue(key, *value);
        else
            settings.remove(key);
    });
}

bool settleDatabasePassword(const QString& appDir)
{
    InstallSettings settings(appDir);
    if (!settings.hasPendingDatabasePassword())
        return true;
    const QString pending = settings.pendingDatabasePassword();
    const QString file = DatabaseFilePath(appDir);
    db::Connection probe;
    const auto holdAlone = [&](const QString& password) {
        try {
            probe.openAlone(file, password);
            return true;
        } catch (const db::DbBusyError&) {
            throw;
        } catch (const db::DbError&) {
            return false;
        }
    };
    try {
        const bool pendingFits = !pending.isEmpty() && holdAlone(pending);
        if (!pendingFits && !holdAlone(settings.databasePassword())) {
            probe.open(file, settings.databasePassword()); // throws the reason
        }
        // Alone now: a change that was under way in another process has
        // ended, so the setting is read again before it is rewritten.
        if (settings.hasPendingDatabasePassword() && settings.pendingDatabasePassword() == pending) {
            if (pendingFits)
                settings.commitDatabasePassword(pending);
            else
                settings.dropPendingDatabasePassword();
        }
        return true;
    } catch (const db::DbBusyError&) {
        return false; // another station has the database: leave the setting as it is
    }
}
