#pragma once

#include <QString>

// Writes one row of the operation log (xt_log): the operator, the time from
// the program clock, the operation text, the bill number and key, the kind
// (1: billid is a saleid). With ownTransaction it commits on its own;
// without, the row is part of the caller's transaction and shares its fate.
// Failures are swallowed and never shown: logging never stops the work
// being logged.
void WriteOpLog(bool ownTransaction, const QString& operation, const QString& billCode, int billId, int kind);
