#pragma once

#include <QString>
#include <vector>

namespace db {
class Connection;
}

// What was copied of one table.
struct MovedTable {
    QString name;
    qint64 rows = 0;
};

// Copies every table of the program (ProgramTables) from a station's
// database file into a database on a server that kelvo-admin init --server
// has prepared and that holds nothing beyond its starting rows, which the
// file's rows replace. One server transaction: the rows keep their keys and
// their values as stored (texts, -1/0, dates and times as texts, nulls,
// password hashes); the key counters (xt_tablekey, the server's own
// sequences) continue after the copied keys; the kept code maxima
// (xt_codemax) are left to be found again by the next numbering. The rows
// per table on the server are checked against the file before the commit.
//
// `file` is open on the station's database and no station writes it
// meanwhile. Throws db::DbError naming the table and the reason; the server
// database is then as it was.
std::vector<MovedTable> MoveToServer(db::Connection& file, const QString& serverConnectionString);
