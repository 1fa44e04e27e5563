#pragma once

#include <QString>

class QPrinter;

namespace report {
class Report;
struct PreparedReport;
} // namespace report

// Where prepared reports go: the preview window or the printer. The program
// uses the real ones; tests install their own and look at what would have
// been printed.
class ReportPrinter {
public:
    virtual ~ReportPrinter() = default;
    // The modal preview; the user prints or exports from there.
    virtual void preview(const report::PreparedReport& prepared, const QString& title) = 0;
    // Straight to the default printer, no dialog. True when the pages went
    // to the printer; otherwise the user has been told why (no printer, a
    // printer that cannot be used, no pages).
    virtual bool print(const report::PreparedReport& prepared, const QString& title) = 0;
    // The report designer on a loaded template, saving into fileName; the
    // preview fills "Title" with the company and titleName as a print does.
    virtual void design(report::Report& report, const QString& fileName, const QString& titleName) = 0;
};

namespace printing {

// The printer in use: the real one unless a test installed another (not owned).
ReportPrinter& reportPrinter();
void setReportPrinter(ReportPrinter* printer);

// Whether the machine has a printer at all.
bool HasPrinter();
// The message when it has none.
QString NoPrinterMessage();
// The message for a report that came out without pages.
QString NoPagesMessage();
// Prints every page on an already set-up printer, on the paper of the first
// page unless keepPrinterPaper (the user chose paper in the page setup).
bool PrintPages(const report::PreparedReport& prepared, QPrinter& printer, bool keepPrinterPaper = false);

} // namespace printing
