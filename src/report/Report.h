#pragma once

#include "report/ReportLayout.h"
#include "report/ReportTemplate.h"

#include <QHash>
#include <QString>

namespace report {

class DataSet;

// A report as the program uses it: load a template, feed it data sets by
// name, fill memos by name, prepare the pages.
class Report {
public:
    // Clears the report, then loads the file if it exists; a missing file is
    // no error and leaves the report empty.
    LoadResult loadFromFile(const QString& path);
    const QString& fileName() const { return fileName_; }

    Template& tpl() { return tpl_; }
    const Template& tpl() const { return tpl_; }

    // Data sets are found by the names the template gives them; not owned.
    // A name without a data set gives no rows.
    void setDataSet(const QString& name, DataSet* data);
    void clearDataSets() { dataSets_.clear(); }

    bool hasObject(const QString& name) { return tpl_.findObject(name) != nullptr; }
    // Replaces the text of a memo; false when there is no object of that name.
    bool setMemoText(const QString& name, const QString& text);

    // The layout pass over the data sets as they stand (each is walked once).
    PreparedReport prepare();

private:
    Template tpl_;
    QString fileName_;
    QHash<QString, DataSet*> dataSets_;
};

} // namespace report
