#pragma once

#include "core/RestoreChecks.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace db {
class Connection;
}

// The data work of the maintenance commands (backup, restore, compaction),
// without a window. Every copy goes through the engine, never through the
// file system, so a copy is never taken of a file another station is
// writing. When the data module is connected to a database server, the
// same routines use the server's own tools instead (core/ServerMaintenance):
// a backup is then the server's dump, which only a server restores, and a
// file's backup is refused there, as a dump is on the file.

// "yyyy-mm-dd_data.bak": the name a backup is offered under.
QString DefaultBackupFileName(const QDate& day);

// Writes a consistent copy of the open database to target (owner-only, with
// the database password), replacing a file of that name once the copy is
// whole. A complete backup also removes the databases an earlier restore
// kept beside the database (see RestoreDatabase). Before it starts, what
// killed runs left in appDir and beside target goes
// (RemoveLeftoversOfDeadRuns). Throws db::DbError with the reason.
// On a server: the server's dump (DumpServerDatabase), and a complete one
// drops the databases that restores kept on the server
// (DropReplacedServerDatabases).
void BackupDatabase(const db::Connection& connection, const QString& appDir, const QString& target);

// The databases that restores replaced, kept beside the database
// ("kelvodata15.0.db.replaced-yyyyMMdd-hhmmss"), oldest first.
QStringList ReplacedDatabases(const QString& appDir);

// Restores the database of appDir from a backup file. The file is checked
// on a copy of its own before anything is touched: it must be a database of
// this program (opened with the installation's password, or with the one
// askPassword gives, and then re-keyed to the installation's), pass the
// engine's integrity check and hold the program's tables. Then the
// database is taken alone (refused while another station has it open), the
// current content is kept beside it (see ReplacedDatabases) and replaced
// with the backup's in one transaction. The chosen file itself is never
// changed. When the outcome is not Restored, the database is as it was; the
// caller reconnects if closeConnections was called. A dump of a database
// server is refused here.
// While the data module is connected to a database server, the server's
// database is restored from a dump instead (RestoreServerDatabase; no
// password is asked for, keptDatabase is the name of the kept database).
RestoreResult RestoreDatabase(
    const QString& appDir, const QString& source, const QString& password, const RestoreSteps& steps);

// Compacts the database of the data module in place
// (db::Connection::compact on ShareConn, after its shared queries are
// closed; on a server its vacuum). Other stations may go on working; on the
// file their writes wait for it. Throws db::DbError with the reason.
void CompactDatabase();
