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

// Writes a consistent copy of the open database (Connection::backupTo),
// replacing that day's earlier copy only once the new one is complete.
// False on any failure; the caller stays silent about it.
bool WriteExitBackup(const db::Connection& connection, const QString& appDir, const QDate& day);
