/*
 * Finds a cell by field name; a row shorter than the field list gives empty text there.
 */
#include "report/ReportData.h"

namespace report {

QString TableDataSet::value(const QString& field) const
{
    if (rows_.isEmpty())
        return {};
    const int row = eof() ? static_cast<int>(rows_.size()) - 1 : position_;
    const int column = fields_.indexOf(field);
    return column < 0 ? QString() : rows_.at(row).value(column);
}

} // namespace report
