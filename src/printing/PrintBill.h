#pragma once

#include "core/SqlRoutines.h"

#include <QString>
#include <QStringList>

namespace report {
class Report;
struct PreparedReport;
struct Template;
} // namespace report

namespace printing {

// Prints or previews one bill through a print style (a pr_printcfg row), or
// opens the designer on the style's template (design). Print mode lays the
// bill out first: a style whose template file is missing, a template that
// cannot be laid out or gives no page is reported and neither logged nor
// counted. The style prints as it is set up on this computer
// (StationPrintSettings: printer, copies, offsets, kept paper). A preview is
// counted (a log row "【打印】单据" and a print more in the print count for
// each of the style's copies, one transaction) before it opens, so a
// preview closed without printing still counts; a direct print only after
// its pages went to the printer. True when the bill was shown or printed and counted (design:
// when the designer opened). What the template loses (its warnings) is
// shown in the preview's status line and logged once per template file.
// The bill code is only for the log.
bool PrintBill(bool design, int billId, const QString& billCode, int styleId);
// "报表文件不存在或丢失！"
QString MissingTemplateMessage();

// The field of the bill's data set that marks a reprint: "补打" when the
// bill had been printed before (its 打印次数 above 0), else empty. Like
// 打印次数 it is read before this print is counted, so every copy of one
// print shows the same.
QString ReprintFieldName(); // "补打"
QString PrintCountFieldName(); // "打印次数"
QString ReprintMark(int printCount);

// The report that PrintBill loads its templates into; it holds the last
// template after a call.
report::Report& BillReport();

// The warnings of a template file that this run of the program has not
// shown yet: all of them the first time for the file as it stands (path,
// size, time of change), none after that.
QStringList NewTemplateWarnings(const QString& path, const QStringList& warnings);
// Writes them into the system log (one row each, "【报表提示】…", kind 0).
void LogTemplateWarnings(const QString& path, const QStringList& warnings);

// Fills the memos "Title" (the company's name and titleName) and "Myinfo"
// (its telephone, fax, postcode and address) where the template has them.
void FillCompanyMemos(report::Report& report, const QString& titleName);

// The master query of a bill: its 26 fields under their Chinese names, the
// bill's key bound to its "?".
BoundSql BillPrintSql(int billId);

// A template laid out as PrintBill prints it ("Title" and "Myinfo" filled
// with the company and titleName), with the last saved bill, or with
// sample values when there is none: the designer's preview. The template
// itself is not changed.
report::PreparedReport PrepareDesignPreview(const report::Template& tpl, const QString& titleName);

} // namespace printing
