#pragma once

#include "db/Connection.h"

#include <QString>

// Writes one row of the operation log (xt_log) on <connection>: the operator, the time from
// the program clock, the operation text, the bill number and key, the kind
// (1: billid is a saleid). With ownTransaction it commits on its own;
// without, the row is part of the caller's transaction and shares its fate.
// Failures are swallowed and never shown: logging never stops the work
// being logged. Inside a caller's transaction a row that fails is dropped
// alone (it is written at a level of its own), so the caller's commit
// keeps the rest of its work on the file and on the server alike.
void WriteOpLog(db::Connection& connection, bool ownTransaction, const QString& operation, const QString& billCode,
    int billId, int kind);
