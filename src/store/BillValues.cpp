#include "store/BillValues.h"

#include "base/DateText.h"
#include "core/BillColumns.h"
#include "db/Query.h"

BillValues BillValuesFromRow(const db::Query& query)
{
    BillValues bill;
    bill.texts.insert(QStringLiteral("unitname"), query.fieldByName(QStringLiteral("unitname")).asString());
    for (const QString& column : BillTextColumns())
        bill.texts.insert(column, query.fieldByName(column).asString());
    bill.texts.insert(QStringLiteral("opname"), query.fieldByName(QStringLiteral("opname")).asString());
    for (const QString& column : BillWeighingRecordColumns())
        bill.texts.insert(column, query.fieldByName(column).asString());
    // An empty date or time reads as the zero date-time (1899-12-30
    // 00:00:00), as a date-time field without a value always has: the
    // pickers can show it, and an unchanged bill compares equal to it.
    bill.billdate = QDate(1899, 12, 30);
    bill.billtime = QTime(0, 0);
    if (const auto date = TextToDateTime(query.fieldByName(QStringLiteral("billdate")).asString()))
        bill.billdate = date->value.date();
    if (const auto time = TextToDateTime(query.fieldByName(QStringLiteral("billtime")).asString()))
        bill.billtime = time->value.time();
    return bill;
}
