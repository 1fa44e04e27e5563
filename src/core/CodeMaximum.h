#pragma once

#include <QString>

namespace db {
class Connection;
}

// The largest code per numbering rule, kept in xt_codemax so that numbering
// a bill needs a few index probes instead of a pass over every code.
//
// One row per rule (ruleid) says which maximum it holds, in the terms of the
// numbering statements:
//   mode 0: max(code) over the whole column (compared without letter case);
//   mode 1: max(Right(code, size)) over the whole column;
//   mode 2: max(Right(code, Len(code) - size)) over the codes LIKE pattern.
// maxcode is that maximum, null when no code counts.
//
// Triggers on the covered tables keep the rows right in the same
// transaction as the change: an inserted code raises maxcode exactly as
// max() would; a deleted or changed code that held the maximum removes the
// row, so the next numbering inside a transaction scans once and stores it
// again. The triggers call the program's Len and jet_right, so every
// connection that writes these tables must be a db::Connection. On a
// database server the triggers are the server's own (PL/pgSQL) and call the
// functions of its schema (db/ServerFunctions.h) instead.
//
// Covered: ss_sale.billcode and aa_staff.tablecode.

// Creates xt_codemax and the triggers that are missing; the rows of a
// table whose triggers were missing are dropped, as they may be behind.
// Harmless when everything is in place. Run it inside a transaction.
void CreateCodeMaximum(db::Connection& connection);

// Drops the triggers of one covered table, for a bulk load inside a
// transaction that ends with CreateCodeMaximum (which puts them back and
// forgets the table's kept rows). Each insert then needs no statement
// journal, whose pages the store would encrypt one by one.
void SuspendCodeMaximum(db::Connection& connection, const QString& table);

// Whether the table and every trigger are in place.
bool CodeMaximumInPlace(db::Connection& connection);

// Whether the rule's table and code column are kept by triggers in the
// database open on the connection.
bool CodeMaximumCovers(db::Connection& connection, const QString& table, const QString& column);

// The same answer as a column of a statement over xt_billconfig: an
// expression on the row's tablename that gives 3 when that table and the
// code column a rule numbers in it (tablecode for "aa_" tables, else
// billcode) are kept by triggers, and a smaller number otherwise. The
// numbering reads its rule and this answer in one statement.
QString CodeMaximumCoverageOfRule(db::Connection& connection);
