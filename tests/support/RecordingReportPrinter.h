#pragma once

#include "printing/ReportPrinter.h"
#include "report/ReportLayout.h"

#include <QStringList>
#include <functional>

// A printer for tests: records what would have been previewed or printed,
// installed for its lifetime.
class RecordingReportPrinter : public ReportPrinter {
public:
    RecordingReportPrinter() { printing::setReportPrinter(this); }
    ~RecordingReportPrinter() override { printing::setReportPrinter(nullptr); }

    void preview(const report::PreparedReport& prepared, const QString& title) override
    {
        previews << title;
        lastPreview = prepared;
    }
    // What a printer does: takes the pages, or (printerWorks false) takes
    // nothing, as a printer that is missing or broken (the real one would
    // have said why).
    bool print(const report::PreparedReport& prepared, const QString& title) override
    {
        if (whilePrinting)
            whilePrinting();
        if (!printerWorks)
            return false;
        prints << title;
        printedPages << int(prepared.pages.size());
        return true;
    }
    void design(report::Report&, const QString& fileName, const QString&) override { designs << fileName; }

    QStringList previews;
    QStringList prints;
    QList<int> printedPages; // per print, the pages that went to the printer
    bool printerWorks = true;
    std::function<void()> whilePrinting; // runs as the pages go out
    QStringList designs;
    report::PreparedReport lastPreview; // the pages of the last preview
};
