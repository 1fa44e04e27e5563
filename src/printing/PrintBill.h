#pragma once

#include <QString>

namespace report {
class Report;
}

// Prints or previews one bill through a print style (a pr_printcfg row), or
// opens the designer on the style's template (design). Print mode writes
// the log row "【打印】单据" and raises the bill's print count before the
// output, so a preview closed without printing still counts. The bill code
// is only for the log.
void PrintBill(bool design, int billId, const QString& billCode, int styleId);

// The report that PrintBill loads its templates into; it holds the last
// template after a call.
report::Report& BillReport();

// The master query of a bill: its 26 fields under their Chinese names.
QString BillPrintSql(int billId);
