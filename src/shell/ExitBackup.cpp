#include "shell/ExitBackup.h"

#include "db/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlcipher/sqlite3.h>

QString ExitBackupFolder(const QString& appDir) { return QDir(appDir).filePath(QStringLiteral("自动备份数据")); }

QString ExitBackupPath(const QString& appDir, const QDate& day)
{
    return QDir(ExitBackupFolder(appDir)).filePath(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_data.bak"));
}

bool BackupDatabaseTo(db::Connection& connection, const QString& password, const QString& target)
{
    sqlite3* source = connection.handle();
    if (!source || !QFileInfo(QFileInfo(target).absolutePath()).isDir())
        return false;
    // Written beside the target first; the old copy is replaced only by a
    // complete new one.
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    sqlite3* dest = nullptr;
    const QByteArray path = partial.toUtf8();
    bool ok = sqlite3_open_v2(path.constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
        const QByteArray key = password.toUtf8();
        ok = sqlite3_key(dest, key.constData(), key.size()) == SQLITE_OK
            && sqlite3_exec(dest, "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    if (ok) {
        // The engine's online backup copies one consistent state of the
        // database (the write-ahead log included) page by page.
        sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
        ok = backup != nullptr;
        if (backup) {
            const int rc = sqlite3_backup_step(backup, -1);
            ok = rc == SQLITE_DONE;
            ok = sqlite3_backup_finish(backup) == SQLITE_OK && ok;
        }
    }
    if (ok) // a single file: no write-ahead log beside the copy
        ok = sqlite3_exec(dest, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(dest);
    if (ok) {
        QFile::remove(target);
        ok = QFile::rename(partial, target);
    }
    if (!ok)
        QFile::remove(partial);
    return ok;
}

bool WriteExitBackup(db::Connection& connection, const QString& password, const QString& appDir, const QDate& day)
{
    if (!QFileInfo(ExitBackupFolder(appDir)).isDir())
        return false;
    return BackupDatabaseTo(connection, password, ExitBackupPath(appDir, day));
}
