#pragma once

#include "printing/StationPrintSettings.h"

#include <QString>

class QPrinter;

namespace report {
class Report;
struct PreparedReport;
} // namespace report

// A print of a report: its title (the job's name, the files the preview
// proposes), the print style it prints through (0: none) and how that style
// prints on this computer.
struct PrintJob {
    QString title;
    int styleId = 0;
    StationPrintSettings station = {};
};

// Where prepared reports go: the preview window or the printer. The program
// uses the real ones; tests install their own and look at what would have
// been printed.
class ReportPrinter {
public:
    virtual ~ReportPrinter() = default;
    // The modal preview; the user prints or exports from there (the print
    // dialog starts with the job's printer and copies; the page setup can be
    // kept for the job's style).
    virtual void preview(const report::PreparedReport& prepared, const PrintJob& job) = 0;
    // Straight to the job's printer (the system's default when it names
    // none), no dialog, in its copies with its offsets. True when the pages
    // went to the printer; otherwise the user has been told why (no
    // printer, the style's printer missing, a printer that cannot be used,
    // no pages).
    virtual bool print(const report::PreparedReport& prepared, const PrintJob& job) = 0;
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
// The message when the printer a style names is not there.
QString MissingPrinterMessage(const QString& printerName);
// The message for a report that came out without pages.
QString NoPagesMessage();
// Prints every page on an already chosen printer, as the station's settings
// say: on their kept paper or else the paper of the first page, each page
// moved by their offsets, all pages once for each copy (copy after copy, in
// one job). The printer's printer name is not looked at.
bool PrintPages(const report::PreparedReport& prepared, QPrinter& printer, const StationPrintSettings& station = {});

} // namespace printing
