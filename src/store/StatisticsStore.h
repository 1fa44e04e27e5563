#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

// The totals of "统计报表": the bills of a period, grouped one or two levels
// deep by day, month or year and by goods, owner, carrier, station, vehicle
// or operator, optionally narrowed to one value of one of those fields.
// Sums are of the numbers the database keeps of the weight texts
// (core/WeightNumbers.h, read by the rule of base/WeightText.h), exact in
// ten-thousandths; a text the rule cannot read adds nothing and its bill is
// counted as unreadable.

enum class StatisticsKey { Day, Month, Year, Goods, Owner, Carrier, Station, Vehicle, Operator };

struct StatisticsKeyInfo {
    StatisticsKey key;
    const char* caption; // "日", "货物名称", …
    const char* column; // the bill's column; null for the times
    bool time;
};
// Every key in the order the window offers them.
const std::vector<StatisticsKeyInfo>& StatisticsKeys();
const StatisticsKeyInfo& StatisticsKeyInfoOf(StatisticsKey key);

enum class StatisticsPeriod { Today, ThisMonth, ThisYear, Range };
struct DateSpan {
    QDate first; // both days included
    QDate last;
};
// The days of a period on <today>; Range gives <first>..<last> as they
// are (swapped when reversed).
DateSpan StatisticsPeriodDays(
    StatisticsPeriod period, const QDate& today, const QDate& first = {}, const QDate& last = {});

struct StatisticsQuery {
    DateSpan days;
    std::vector<StatisticsKey> levels; // one or two, no key twice
    std::optional<StatisticsKey> filterKey; // a field key (not a time)
    QString filterValue; // compared as the bill's column compares (A-Z without case)
};

// The sums of one column in one group.
struct StatisticsSum {
    bool any = false; // at least one bill of the group had a number
    qint64 tenThousandths = 0;
    // The units written, in the order of their characters, '' for numbers
    // written without one: the one unit when all agree, else the smallest
    // and the largest (the figure then adds different units).
    QStringList units;
};

struct StatisticsTotals {
    qint64 bills = 0;
    qint64 unreadableBills = 0; // bills with a written weight or fee text the rule cannot read
    std::vector<StatisticsSum> sums; // one per MaintainedWeights(), in its order
};

struct StatisticsGroup {
    QStringList keys; // one per level: the day "2026-12-01", the month "2026-12", the year "2026", or the field's text
    StatisticsTotals totals;
};

struct StatisticsResult {
    std::vector<StatisticsGroup> groups; // ordered by the keys
    StatisticsTotals overall; // the whole selection
};

// Throws db::DbError (a failed read) and std::invalid_argument (no level,
// more than two, a key twice, a time as filter).
StatisticsResult ReadStatistics(db::Connection& connection, const StatisticsQuery& query);

// The bills of the selection (the levels do not matter) with a weight or fee
// text the rule cannot read, by date and key.
struct UnreadableBill {
    qint64 saleId = 0;
    QString billCode;
    QString billDate;
    QString carNo;
    QStringList texts; // the texts of MaintainedWeights(), in its order
    int problems = 0; // the bits of MaintainedWeights() that cannot be read
};
std::vector<UnreadableBill> ReadUnreadableBills(db::Connection& connection, const StatisticsQuery& query);

// Totals with nothing in them (a sum per MaintainedWeights()), and the
// totals of two parts added exactly.
StatisticsTotals EmptyStatisticsTotals();
void AddStatisticsTotals(StatisticsTotals& into, const StatisticsTotals& part);

// The table of a result as the window shows it, exports it and prints it:
// one row per group; with two levels, after the groups of each first-level
// key a row "小计"; at the end a row "合计". Cells: the keys (one per level,
// an empty one as EmptyKeyText(); the second is "小计" in a subtotal),
// "单数", the five sums (StatisticsSumText), "无法读数".
struct StatisticsRow {
    enum Kind { Group, Subtotal, Total };
    Kind kind = Group;
    QStringList cells;
    const StatisticsTotals* totals = nullptr; // into the result or the table's own subtotals
};
struct StatisticsTable {
    QStringList headers;
    std::vector<StatisticsTotals> subtotals;
    std::vector<StatisticsRow> rows;
};
StatisticsTable MakeStatisticsTable(const StatisticsResult& result, const std::vector<StatisticsKey>& levels);
// How the table (and the chart) names an empty key: "（空）".
QString EmptyKeyText();

// The text of a sum as the window, the export and the print show it: the
// number ("1234.5"), its unit when the bills wrote one ("1234.5 吨"), units
// that differ joined by "/" ("12 kg/吨", "12 无单位/吨" when some numbers
// carry no unit); empty when no bill had a number.
QString StatisticsSumText(const StatisticsSum& sum);
// Its units alone ("吨", "kg/吨", "无单位/吨"); empty when none was written.
QString StatisticsUnitText(const StatisticsSum& sum);
