#pragma once

#include "core/BillColumns.h" // BillTextColumns()

#include <QDate>
#include <QHash>
#include <QString>
#include <QTime>

namespace db {
class Query;
}

// One weighing bill as the bill windows show it: every value but the date
// and time is text, stored as typed.
struct BillValues {
    QHash<QString, QString> texts; // by column: unitname, carno, ..., adr, opname
    QDate billdate;
    QTime billtime;
    // Where the weights came from, added to the text of the log row of a
    // new bill ("（总重取自仪表，皮重手工录入）"); empty without an indicator.
    QString weightSources;

    QString text(const QString& column) const { return texts.value(column); }
};

// Reads the bill on the query's current row (texts as text, date and time
// from their stored forms).
BillValues BillValuesFromRow(const db::Query& query);
