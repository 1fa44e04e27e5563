#include "core/InstallSettings.h"

#include "db/Connection.h"
#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <stdexcept>

namespace {

const QString PasswordKey = QStringLiteral("Database/DatabasePassword");
const QString PendingKey = QStringLiteral("Database/PendingDatabasePassword");

} // namespace

QString DatabaseFilePath(const QString& appDir)
{
    return QDir(appDir).filePath(QString::fromLatin1(DatabaseFileName));
}

InstallSettings::InstallSettings(const QString& appDir)
    : path_(QDir(appDir).filePath(QString::fromLatin1(FileName)))
{
}

bool InstallSettings::exists() const { return QFile::exists(path_); }

QString InstallSettings::databasePassword() const
{
    const QSettings settings(path_, QSettings::IniFormat);
    return settings.value(PasswordKey, QString::fromLatin1(DefaultDatabasePassword)).toString();
}

QString InstallSettings::makerWebAddress() const
{
    const QSettings settings(path_, QSettings::IniFormat);
    QString address = settings.value(QStringLiteral("Maker/WebAddress")).toString().trimmed();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address.isEmpty() ? QString::fromLatin1(DefaultMakerWebAddress) : address;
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

QString InstallSettings::pendingDatabasePassword() const
{
    const QSettings settings(path_, QSettings::IniFormat);
    return settings.value(PendingKey).toString();
}

bool InstallSettings::hasPendingDatabasePassword() const
{
    const QSettings settings(path_, QSettings::IniFormat);
    return settings.contains(PendingKey);
}

void InstallSettings::createIfMissing()
{
    if (exists())
        return;
    QFile file(path_);
    // Owner-only from the start: the file holds the database password.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error(QStringLiteral("无法创建设置文件 %1：%2")
                                     .arg(path_, file.errorString())
                                     .toStdString());
    file.close();
    const QString password = QString::fromLatin1(DefaultDatabasePassword);
    write(PasswordKey, &password);
}

void InstallSettings::setPendingDatabasePassword(const QString& password) { write(PendingKey, &password); }

void InstallSettings::commitPendingDatabasePassword()
{
    const QString pending = pendingDatabasePassword();
    QSettings settings(path_, QSettings::IniFormat);
    settings.setValue(PasswordKey, pending);
    settings.remove(PendingKey);
    settings.sync(); // one write of the whole file: both change together
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error(QStringLiteral("无法写入设置文件 %1").arg(path_).toStdString());
}

void InstallSettings::dropPendingDatabasePassword() { write(PendingKey, nullptr); }

void InstallSettings::write(const QString& key, const QString* value)
{
    QSettings settings(path_, QSettings::IniFormat);
    if (value)
        settings.setValue(key, *value);
    else
        settings.remove(key);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error(QStringLiteral("无法写入设置文件 %1").arg(path_).toStdString());
}

void settleDatabasePassword(const QString& appDir)
{
    InstallSettings settings(appDir);
    if (!settings.hasPendingDatabasePassword())
        return;
    const QString file = DatabaseFilePath(appDir);
    db::Connection probe;
    try {
        probe.open(file, settings.pendingDatabasePassword());
        probe.close();
        settings.commitPendingDatabasePassword();
        return;
    } catch (const db::DbError&) {
    }
    probe.open(file, settings.databasePassword()); // throws when neither fits
    probe.close();
    settings.dropPendingDatabasePassword();
}
