#pragma once

#include "printing/ReportPrinter.h"
#include "report/ReportLayout.h"

#include <QStringList>

// A printer for tests: records what would have been previewed or printed,
// installed for its lifetime.
class RecordingReportPrinter : public ReportPrinter {
public:
    RecordingReportPrinter() { setReportPrinter(this); }
    ~RecordingReportPrinter() override { setReportPrinter(nullptr); }

    void preview(const report::PreparedReport& prepared, const QString& title) override
    {
        previews << title;
        lastPreview = prepared;
    }
    void print(const report::PreparedReport&, const QString& title) override { prints << title; }
    void design(report::Report&, const QString& fileName, const QString&) override { designs << fileName; }

    QStringList previews;
    QStringList prints;
    QStringList designs;
    report::PreparedReport lastPreview; // the pages of the last preview
};
