#pragma once

#include "printing/ReportPrinter.h"
#include "report/ReportLayout.h"

#include <QPrinter>
#include <QStringList>
#include <functional>

// A printer for tests: records what would have been previewed or printed,
// installed for its lifetime.
class RecordingReportPrinter : public ReportPrinter {
public:
    RecordingReportPrinter() { printing::setReportPrinter(this); }
    ~RecordingReportPrinter() override { printing::setReportPrinter(nullptr); }

    void preview(const report::PreparedReport& prepared, const PrintJob& job) override
    {
        previews << job.title;
        previewJobs << job;
        lastPreview = prepared;
    }
    // What a printer does: takes the pages, or (printerWorks false) takes
    // nothing, as a printer that is missing or broken (the real one would
    // have said why). With pdfFile set, the pages also go through
    // printing::PrintPages onto a PDF printer writing that file, as they
    // would go to the job's printer: the paper, offsets and copies it gets.
    bool print(const report::PreparedReport& prepared, const PrintJob& job) override
    {
        if (whilePrinting)
            whilePrinting();
        if (!printerWorks)
            return false;
        prints << job.title;
        jobs << job;
        printedPages << int(prepared.pages.size());
        if (!pdfFile.isEmpty()) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfFile);
            if (!printing::PrintPages(prepared, printer, job.station))
                return false;
            printedLayout = printer.pageLayout();
        }
        return true;
    }
    void design(report::Report&, const QString& fileName, const QString&) override { designs << fileName; }

    QStringList previews;
    QList<PrintJob> previewJobs;
    QStringList prints;
    QList<PrintJob> jobs; // per print, the job with the station's settings
    QList<int> printedPages; // per print, the pages that went to the printer
    bool printerWorks = true;
    std::function<void()> whilePrinting; // runs as the pages go out
    QStringList designs;
    report::PreparedReport lastPreview; // the pages of the last preview
    QString pdfFile; // where the pages of a print are written, when set
    QPageLayout printedLayout; // the paper the last print was given (pdfFile set)
};
