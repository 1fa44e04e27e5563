#include "report/ReportData.h"

namespace report {

QString TableDataSet::value(const QString& field) const
{
    if (eof())
        return {};
    const int column = fields_.indexOf(field);
    return column < 0 ? QString() : rows_.at(position_).value(column);
}

} // namespace report
