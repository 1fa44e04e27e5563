/*
 * Joins a loaded template with data sets registered by name; memo texts are written into the
 * template itself, so they last until the next load.
 */
#include "report/Report.h"

#include "base/Clock.h"

namespace report {

LoadResult Report::loadFromFile(const QString& path)
{
    fileName_ = path;
    return loadTemplateFile(path, tpl_);
}

void Report::setDataSet(const QString& name, DataSet* data)
{
    if (data)
        dataSets_.insert(name, data);
    else
        dataSets_.remove(name);
}

bool Report::setMemoText(const QString& name, const QString& text)
{
    Node* object = tpl_.findObject(name);
    if (!object)
        return false;
    object->setAttribute(QStringLiteral("Text"), text);
    return true;
}

PreparedReport Report::prepare()
{
    PreparedReport prepared = prepareReport(tpl_, dataSets_, Now());
    // Each new warning goes to the front, so template warnings a, b come out as b, a.
    for (const QString& w : tpl_.warnings)
        if (!prepared.warnings.contains(w))
            prepared.warnings.prepend(w);
    return prepared;
}

} // namespace report
