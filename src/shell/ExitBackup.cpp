#include "shell/ExitBackup.h"

#include "core/InstallSettings.h"
#include "core/ServerMaintenance.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/ServerConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ExitBackupFolder(const QString& appDir) { return QDir(appDir).filePath(QStringLiteral("自动备份数据")); }

QString ExitBackupPath(const QString& appDir, const QDate& day)
{
    return QDir(ExitBackupFolder(appDir))
        .filePath(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_data.bak"));
}

namespace {

// A station killed while it copied leaves "<name>.partial-<pid>" (and the
// engine's "-journal" of it); once that process is gone nobody will finish
// them.
void removeLeftovers(const QString& folder)
{
    const QDir dir(folder);
    const QLatin1String marker(".partial-");
    for (const QString& name : dir.entryList({QStringLiteral("*.partial-*")}, QDir::Files)) {
        const qsizetype start = name.lastIndexOf(marker) + marker.size();
        qsizetype end = start;
        while (end < name.size() && name.at(end).isDigit())
            ++end;
        if (end == start)
            continue;
        if (!QFileInfo::exists(QStringLiteral("/proc/") + name.mid(start, end - start)))
            QFile::remove(dir.filePath(name));
    }
}

} // namespace

bool IsBackupStation(const QString& appDir, const QString& hostName)
{
    const QString station = InstallSettings(appDir).backupStation();
    return !station.isEmpty() && station.compare(hostName, Qt::CaseInsensitive) == 0;
}

bool WriteExitBackup(const db::Connection& connection, const QString& appDir, const QDate& day, const QString& hostName)
{
    if (!QFileInfo(ExitBackupFolder(appDir)).isDir())
        return false;
    if (connection.onServer() && !IsBackupStation(appDir, hostName))
        return false;
    removeLeftovers(ExitBackupFolder(appDir));
    try {
        if (connection.onServer()) {
            DumpServerDatabase(connection.serverAddress(), ExitBackupPath(appDir, day));
            return true;
        }
        connection.backupTo(ExitBackupPath(appDir, day));
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}
