#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// Writes a new database file with every table of the program and the rows a
// new installation starts from (operator, numbering rules, settings, list
// columns, print style, company placeholder). Refuses to touch an existing
// file; a failure leaves no file behind. Throws db::DbError.
//
// `today` dates the examples of the numbering rules.
void CreatePreparedDatabase(const QString& fileName, const QString& password, const QDate& today);

// Prepares an empty database on a database server (the connection string
// names it, see db::ServerAddress) with the program's functions, every
// table and trigger and the same starting rows as a new file, in one
// transaction. Refuses a database that already holds the program's tables,
// or whose encoding or collation would change how text is stored or
// compared (it must be UTF8 with the "C" collation). Throws db::DbError.
void CreatePreparedServerDatabase(const QString& connectionString, const QDate& today);

// One of the program's tables as a copy between the stores needs it
// (kelvo-admin move-to-server), from the same list as the definitions
// above.
struct ProgramTable {
    QString name;
    QStringList columns;
    QStringList integerColumns; // keys, numbers and yes/no (-1/0)
    QString counterColumn; // the key the store allocates; empty when none
};
std::vector<ProgramTable> ProgramTables();
