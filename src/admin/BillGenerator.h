#pragma once

#include <QDate>
#include <QString>

namespace db {
class Connection;
}

// What GenerateBills wrote.
struct GeneratedBills {
    int bills = 0; // rows of ss_sale
    int deleted = 0; // bills that were made and deleted again (log rows only)
    int logRows = 0; // rows of xt_log
    int newStations = 0;
    QDate firstDay;
    QDate lastDay;
};

// Fills a prepared database with <count> realistic bills, as a station's
// history holds them: about 500 a day, every column filled the way operators
// type them (Chinese stations, companies, goods and places, car numbers,
// weights with and without decimals, in tons or kilograms), numbered by
// rule 2 for their day as NewBillCode would number them one after the other,
// a few a day typed by hand. Each bill has its log rows ("【新增】单据",
// prints with the print count, some "【修改】单据"); about one in a hundred
// was deleted again (its key and code used, its log rows "【新增】单据" and
// "【删除】单据" kept). New stations go to aa_unit with their spelling code,
// and the counters of xt_tablekey for ss_sale, xt_log and aa_unit end on the
// last keys used.
//
// On a database without bills the bills end on <lastDay>. With <add> set
// and bills present, the new ones are older history: they end on the day
// before the oldest stored bill (keys go on from the counters). Without
// <add> a database that holds bills is refused. Everything is one
// transaction: a failure leaves the database as it was.
//
// The same seed on the same database gives the same bills. Throws db::DbError: refusal (the
// message says why), a rule 2 whose width cannot take a day's bills, or a
// failed statement.
GeneratedBills GenerateBills(
    db::Connection& connection, int count, bool add, const QDate& lastDay, quint32 seed = 20261216);
