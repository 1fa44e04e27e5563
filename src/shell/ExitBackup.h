#pragma once

#include <QDate>
#include <QString>

namespace db {
class Connection;
}

// The day's backup written when the program closes: a copy of the database
// in "自动备份数据" beside the program, named "<yyyy-mm-dd>_data.bak". The
// folder belongs to the installation and is not created here.

QString ExitBackupFolder(const QString& appDir);
QString ExitBackupPath(const QString& appDir, const QDate& day);

// Writes a consistent copy of the open database (the engine's online
// backup, so that writes in progress elsewhere do not tear it), encrypted
// with the same password, replacing that day's earlier copy. False on any
// failure; the caller stays silent about it.
bool WriteExitBackup(db::Connection& connection, const QString& password, const QString& appDir, const QDate& day);

// Copies the open database to target (replacing it) as above. False on failure.
bool BackupDatabaseTo(db::Connection& connection, const QString& password, const QString& target);
