#include "shell/ExitBackup.h"

#include "db/Connection.h"
#include "db/DbError.h"

#include <QDir>
#include <QFileInfo>

QString ExitBackupFolder(const QString& appDir) { return QDir(appDir).filePath(QStringLiteral("自动备份数据")); }

QString ExitBackupPath(const QString& appDir, const QDate& day)
{
    return QDir(ExitBackupFolder(appDir))
        .filePath(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_data.bak"));
}

bool WriteExitBackup(const db::Connection& connection, const QString& appDir, const QDate& day)
{
    if (!QFileInfo(ExitBackupFolder(appDir)).isDir())
        return false;
    try {
        connection.backupTo(ExitBackupPath(appDir, day));
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}
