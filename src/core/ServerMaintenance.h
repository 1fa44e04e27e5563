#pragma once

#include "core/RestoreChecks.h"

#include <QString>
#include <QStringList>

namespace db {
struct ServerAddress;
}

// The maintenance of a database on the database server, with the server's
// own tools: a backup is pg_dump's custom format ("PGDMP" at its start), a
// restore goes through pg_restore into a fresh database that replaces the
// live one only once it has been checked. core/DatabaseMaintenance calls
// these when the data module is connected to a server.
//
// The tools run as child processes with an argument list (no shell); the
// password goes to them through an owner-only password file (PGPASSFILE)
// that exists only in memory and is handed to the child alone, never on a
// command line nor in a file that could outlive the two processes, and no
// message carries it.

// Whether the file starts as a dump of the server's custom format.
bool IsServerDump(const QString& path);

// Writes the server database's dump (pg_dump -Fc) to target, owner-only,
// under a temporary name of this process beside it ("<target>.partial-<pid>",
// see core/Leftovers.h) that is renamed over target only when pg_dump
// succeeded: an earlier file of that name stays whole otherwise. Throws db::DbError with the reason (pg_dump missing,
// the server refusing, pg_dump's own first error line).
void DumpServerDatabase(const db::ServerAddress& address, const QString& target);

// The databases that restores replaced, kept beside the live one on the
// server ("<live>_replaced_yyyyMMdd_hhmmss"), oldest first. Throws
// db::DbError when the server cannot be asked.
QStringList ReplacedServerDatabases(const db::ServerAddress& address);

// Drops those kept databases; one that cannot go now (another session on
// it) stays. A complete backup calls this, as the file's backup removes its
// kept copies.
void DropReplacedServerDatabases(const db::ServerAddress& address);

// Restores the live database of address from a dump. The dump is first
// restored into a fresh database ("<live>_restoring", created like init
// requires: template0, UTF8, locale C) with pg_restore --single-transaction
// --exit-on-error --no-owner, and checked to hold the program's tables.
// Only then are this station's connections closed (steps.closeConnections),
// and, unless another session is connected to the live database, the live
// database is renamed to "<live>_replaced_yyyyMMdd_hhmmss" and the fresh
// one to the live name, both in one transaction. Whatever fails, the fresh
// database is dropped and the live one stays as it was. The statements on
// databases run on the server's maintenance database "postgres". The role
// needs the right to create databases and must own the live one; a role
// that lacks either is refused up front with the reason.
RestoreResult RestoreServerDatabase(const db::ServerAddress& address, const QString& source, const RestoreSteps& steps);
