#pragma once

#include <QDate>
#include <QString>
#include <QSysInfo>

namespace db {
class Connection;
}

// The day's backup written when the program closes: a copy of the database
// in "自动备份数据" beside the program, named "<yyyy-mm-dd>_data.bak". The
// folder belongs to the installation and is not created here.

namespace shell {

QString ExitBackupFolder(const QString& appDir);
QString ExitBackupPath(const QString& appDir, const QDate& day);

// Whether the station called hostName writes the day's backup of a
// database server: the one kelvo.ini names as [Server] BackupStation
// (compared without regard to case), so that a day's backup is not written
// by every station that closes.
bool IsBackupStation(const QString& appDir, const QString& hostName);

// Writes a consistent copy of the open database (Connection::backupTo),
// replacing that day's earlier copy only once the new one is complete.
// On a database server the copy is the server's dump (DumpServerDatabase),
// written only on the backup station (IsBackupStation with hostName, this
// computer's name unless a test gives another); the other stations skip it.
// Before it writes, what killed runs left in appDir and in the folder goes
// (RemoveLeftoversOfDeadRuns). False on any failure or skip; the caller
// stays silent about it.
bool WriteExitBackup(const db::Connection& connection, const QString& appDir, const QDate& day,
    const QString& hostName = QSysInfo::machineHostName());

} // namespace shell
