#include "core/DatabaseMaintenance.h"

#include "core/InstallSettings.h"
#include "core/Leftovers.h"
#include "core/ServerMaintenance.h"
#include "core/ShareDM.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/ServerConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString ReplacedMarker = QStringLiteral(".replaced-");
const QString StagingMarker = QStringLiteral(".restore-");

// The engine writes the file in whole pages of this size.
constexpr qint64 PageSize = 4096;

void removeFile(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

} // namespace

QString DefaultBackupFileName(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_data.bak");
}

QStringList ReplacedDatabases(const QString& appDir)
{
    const QDir dir(appDir);
    QStringList paths;
    const QString pattern = QString::fromLatin1(DatabaseFileName) + ReplacedMarker + QLatin1Char('*');
    for (const QString& name : dir.entryList({pattern}, QDir::Files, QDir::Name))
        if (!name.contains(QLatin1String(".partial-")))
            paths << dir.filePath(name);
    return paths;
}

void BackupDatabase(const db::Connection& connection, const QString& appDir, const QString& target)
{
    RemoveLeftoversOfDeadRuns({appDir, QFileInfo(target).absolutePath()});
    if (connection.onServer()) {
        const db::ServerAddress address = connection.serverAddress();
        DumpServerDatabase(address, target);
        // A whole dump exists now: what a restore replaced may go.
        try {
            DropReplacedServerDatabases(address);
        } catch (const db::DbError&) {
            // the backup is made; the kept databases go with the next one
        }
        return;
    }
    connection.backupTo(target);
    // A whole backup exists now: what a restore replaced may go.
    for (const QString& path : ReplacedDatabases(appDir))
        if (QFileInfo(path).absoluteFilePath() != QFileInfo(target).absoluteFilePath())
            QFile::remove(path);
}

RestoreResult RestoreDatabase(
    const QString& appDir, const QString& source, const QString& password, const RestoreSteps& steps)
{
    RestoreResult result;
    RemoveLeftoversOfDeadRuns({appDir});
    if (ShareDM1 && ShareDM1->ShareConn.onServer()) {
        db::ServerAddress address;
        try {
            address = ShareDM1->ShareConn.serverAddress();
        } catch (const db::DbError& e) {
            result.reason = e.message();
            return result;
        }
        return RestoreServerDatabase(address, source, steps);
    }
    const QFileInfo info(source);
    if (!info.isFile()) {
        result.outcome = RestoreResult::NoFile;
        return result;
    }
    if (IsServerDump(source)) {
        result.reason = QStringLiteral("该文件是数据库服务器的备份，只能恢复到数据库服务器上，不能恢复到数据库文件。");
        return result;
    }
    // An encrypted database is whole pages; anything else is no backup of
    // ours and needs no password asked for.
    if (info.size() == 0 || info.size() % PageSize != 0) {
        result.reason = QStringLiteral("该文件不是本程序的数据库备份。");
        return result;
    }
    // The checks (and a re-key) run on a copy, so the chosen file is never
    // changed, whatever happens.
    const QString staging = QDir(appDir).filePath(
        QString::fromLatin1(DatabaseFileName) + StagingMarker + QString::number(QCoreApplication::applicationPid()));
    removeFile(staging);
    if (!QFile::copy(source, staging)) {
        result.reason = QStringLiteral("无法复制备份文件到程序目录，请检查磁盘空间和权限。");
        return result;
    }
    QFile::setPermissions(staging, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    struct Cleanup {
        QString path;
        ~Cleanup() { removeFile(path); }
    } cleanup{staging};

    db::Connection backup;
    try {
        try {
            backup.open(staging, password);
        } catch (const db::DbKeyError&) {
            // Made under another password (another installation): the user
            // may know it; the copy then takes this installation's.
            const QString other = steps.askPassword ? steps.askPassword() : QString();
            if (other.isEmpty()) {
                result.outcome = RestoreResult::Cancelled;
                return result;
            }
            try {
                backup.open(staging, other);
            } catch (const db::DbKeyError&) {
                throw db::DbError(QStringLiteral("密码不正确，或者该文件不是本程序的数据库备份。"));
            }
            backup.rekey(password);
        }
        backup.checkIntegrity();
        RequireProgramTables(backup);
        db::Connection reference;
        reference.open(DatabaseFilePath(appDir), password);
        RequireKnownSchema(reference, backup);
    } catch (const db::DbError& e) {
        result.reason = e.message();
        return result;
    }

    if (steps.closeConnections)
        steps.closeConnections();
    const QString database = DatabaseFilePath(appDir);
    db::Connection live;
    try {
        live.openAlone(database, password);
    } catch (const db::DbBusyError&) {
        result.reason = QStringLiteral("其他站点正在使用数据库，请先关闭其他站点的程序再恢复。");
        return result;
    } catch (const db::DbError& e) {
        result.reason = e.message();
        return result;
    }
    try {
        // never over an earlier one: it may be the one to go back to
        const QString stamp
            = database + ReplacedMarker + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        QString kept = stamp;
        for (int n = 2; QFileInfo::exists(kept); ++n)
            kept = stamp + QLatin1Char('-') + QString::number(n);
        live.backupTo(kept);
        live.replaceContentWith(backup);
        result.keptDatabase = kept;
    } catch (const db::DbError& e) {
        result.reason = e.message();
        return result;
    }
    live.close();
    backup.close();
    result.outcome = RestoreResult::Restored;
    return result;
}

void CompactDatabase()
{
    if (!ShareDM1)
        throw db::DbError(QStringLiteral("数据库没有连接。"));
    ShareDM1->ShareConn.compact();
}
