#include "shell/ExitBackup.h"

#include "core/InstallSettings.h"
#include "core/Leftovers.h"
#include "core/ServerMaintenance.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/ServerConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace shell;

QString shell::ExitBackupFolder(const QString& appDir) { return QDir(appDir).filePath(QStringLiteral("自动备份数据")); }

QString shell::ExitBackupPath(const QString& appDir, const QDate& day)
{
    return QDir(ExitBackupFolder(appDir))
        .filePath(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_data.bak"));
}

bool shell::IsBackupStation(const QString& appDir, const QString& hostName)
{
    const QString station = InstallSettings(appDir).backupStation();
    return !station.isEmpty() && station.compare(hostName, Qt::CaseInsensitive) == 0;
}

bool shell::WriteExitBackup(
    const db::Connection& connection, const QString& appDir, const QDate& day, const QString& hostName)
{
    if (!QFileInfo(ExitBackupFolder(appDir)).isDir())
        return false;
    if (connection.onServer() && !IsBackupStation(appDir, hostName))
        return false;
    RemoveLeftoversOfDeadRuns({appDir, ExitBackupFolder(appDir)});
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
