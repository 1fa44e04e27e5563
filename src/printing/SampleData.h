#pragma once

#include "report/ReportData.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace report {
struct Template;
}

// The data a template is tried with where there is no bill: the designer's
// preview and the administration tool's template check. Every data set the
// template names gets one row, and every field it names a value: a bill
// field ("frxDBDataset1") the value of a sample bill, any other field its own
// name.
struct SampleData {
    std::vector<std::unique_ptr<report::TableDataSet>> sets;
    QHash<QString, report::DataSet*> byName;
};
SampleData SampleDataFor(const report::Template& tpl);

// Fills "Title" and "Myinfo" as a print does, with sample company details.
void FillSampleCompany(report::Template& tpl);
