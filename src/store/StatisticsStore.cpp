/*
 * Turns a date range and one or two grouping keys into a single grouped query over ss_sale, then
 * its rows into totals, and those into a table of display cells. The select list is built and read
 * back by position, so both halves of ReadStatistics must change together. The statistics and the
 * list of unreadable bills share one where clause and so cover the same selection. The sums
 * vectors run parallel to MaintainedWeights(), the index being the link between a figure and its
 * column. Amounts stay integers in ten-thousandths until they are formatted.
 */
#include "store/StatisticsStore.h"

#include "base/WeightText.h"
#include "core/WeightNumbers.h"
#include "db/Connection.h"
#include "db/Query.h"

#include <QRegularExpression>
#include <stdexcept>

namespace {

QString keyExpression(StatisticsKey key)
{
    switch (key) {
    case StatisticsKey::Day:
        return QStringLiteral("billdate");
    case StatisticsKey::Month:
        // Dates are handled as "yyyy-MM-dd" text: the first 7 characters of "2026-12-01" give
        // "2026-12", the first 4 give "2026".
        return QStringLiteral("substr(billdate,1,7)");
    case StatisticsKey::Year:
        return QStringLiteral("substr(billdate,1,4)");
    default:
        // Null and '' become one key here; otherwise they would form two groups that look alike in
        // the table.
        return QStringLiteral("coalesce(%1,'')").arg(QLatin1String(StatisticsKeyInfoOf(key).column));
    }
}

// "billdate>=? and billdate<=? [and column=?]" with its values.
QString selection(const StatisticsQuery& query, QVariantList& values)
{
    QString where = QStringLiteral("billdate>=? and billdate<=?");
    // Text in this form sorts in date order, so comparing strings selects the right days. Values
    // are appended in the order of their "?" marks.
    values << query.days.first.toString(QStringLiteral("yyyy-MM-dd"))
           << query.days.last.toString(QStringLiteral("yyyy-MM-dd"));
    if (query.filterKey) {
        const StatisticsKeyInfo& info = StatisticsKeyInfoOf(*query.filterKey);
        // The time keys have a null column, so there would be no name to put into the condition.
        if (info.time)
            throw std::invalid_argument("a time is no filter");
        where += QStringLiteral(" and %1=?").arg(QLatin1String(info.column));
        values << query.filterValue;
    }
    return where;
}

// The smallest and the largest unit in the order of their characters ('' for
// numbers written without one), or the one unit when all agree.
void addUnit(QStringList& units, const QString& unit)
{
    if (units.contains(unit))
        return;
    units << unit;
    units.sort();
    // With "kg" and "t" held, adding "lb" sorts to kg, lb, t and drops the middle one, leaving kg
    // and t. An empty unit sorts first and is therefore kept.
    if (units.size() > 2)
        units.removeAt(1);
}

} // namespace

void AddStatisticsTotals(StatisticsTotals& into, const StatisticsTotals& group)
{
    into.bills += group.bills;
    into.unreadableBills += group.unreadableBills;
    // Both totals need the same number of sums in the same order, as EmptyStatisticsTotals creates
    // them; group is indexed by the size of into.
    for (size_t i = 0; i < into.sums.size(); ++i) {
        StatisticsSum& s = into.sums[i];
        const StatisticsSum& g = group.sums[i];
        // A sum without numbers must not set any, or an empty cell would turn into a zero.
        if (!g.any)
            continue;
        s.any = true;
        s.tenThousandths += g.tenThousandths;
        for (const QString& unit : g.units)
            addUnit(s.units, unit);
    }
}

StatisticsTotals EmptyStatisticsTotals()
{
    StatisticsTotals t;
    t.sums.resize(MaintainedWeights().size());
    return t;
}

const std::vector<StatisticsKeyInfo>& StatisticsKeys()
{
    // Built once and kept for the life of the program, so the references handed out by this
    // function and StatisticsKeyInfoOf stay valid.
    static const std::vector<StatisticsKeyInfo> keys{
        {StatisticsKey::Day, "日", nullptr, true},
        {StatisticsKey::Month, "月", nullptr, true},
        {StatisticsKey::Year, "年", nullptr, true},
        {StatisticsKey::Goods, "货物名称", "goodsname", false},
        {StatisticsKey::Owner, "货主单位", "goodscompanyname", false},
        {StatisticsKey::Carrier, "运输单位", "transportname", false},
        {StatisticsKey::Station, "计量站", "unitname", false},
        {StatisticsKey::Vehicle, "车号", "carno", false},
        {StatisticsKey::Operator, "开单人", "opname", false},
    };
    return keys;
}

const StatisticsKeyInfo& StatisticsKeyInfoOf(StatisticsKey key)
{
    for (const StatisticsKeyInfo& info : StatisticsKeys())
        if (info.key == key)
            return info;
    throw std::invalid_argument("unknown statistics key");
}

DateSpan StatisticsPeriodDays(StatisticsPeriod period, const QDate& today, const QDate& first, const QDate& last)
{
    switch (period) {
    case StatisticsPeriod::Today:
        return {today, today};
    case StatisticsPeriod::ThisMonth:
        // The month's length comes from the date itself, so February 2028 ends on the 29th.
        return {QDate(today.year(), today.month(), 1), QDate(today.year(), today.month(), today.daysInMonth())};
    case StatisticsPeriod::ThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case StatisticsPeriod::Range:
        break;
    }
    return first <= last ? DateSpan{first, last} : DateSpan{last, first};
}

StatisticsResult ReadStatistics(db::Connection& connection, const StatisticsQuery& query)
{
    // Rejected before any SQL is built: no level would leave "group by" empty, and a repeated one
    // would group by the same expression twice. The size test comes first, so levels[1] is read
    // only when it exists.
    if (query.levels.empty() || query.levels.size() > 2
        || (query.levels.size() == 2 && query.levels[0] == query.levels[1]))
        throw std::invalid_argument("one or two different levels");

    QStringList keys;
    for (StatisticsKey key : query.levels)
        keys << keyExpression(key);
    // The same expressions serve as select columns, grouping and order. The ordering puts equal
    // first-level keys next to each other, which MakeStatisticsTable relies on for its subtotals.
    QStringList columns = keys;
    columns << QStringLiteral("count(*)")
            << QStringLiteral("sum(case when %1<>0 then 1 else 0 end)").arg(QLatin1String(WeightProblemsColumn));
    for (const MaintainedWeight& w : MaintainedWeights()) {
        const QString unit = w.unitColumn(); // '' for a number without a unit, null without a number
        // Four columns per weight: count, sum, smallest unit, largest unit. count(column) skips
        // nulls, so it tells whether the group had any number at all.
        columns << QStringLiteral("count(%1)").arg(w.numberColumn())
                << QStringLiteral("cast(sum(%1) as bigint)").arg(w.numberColumn())
                << QStringLiteral("min(%1)").arg(unit) << QStringLiteral("max(%1)").arg(unit);
    }
    QVariantList values;
    const QString where = selection(query, values);
    db::Query q(&connection);
    q.setSql(QStringLiteral("select %1 from ss_sale where %2 group by %3 order by %3")
                 .arg(columns.join(QLatin1Char(',')), where, keys.join(QLatin1Char(','))),
        values);
    q.open();

    StatisticsResult result;
    result.overall = EmptyStatisticsTotals();
    const int levels = int(keys.size());
    for (; !q.eof(); q.next()) {
        StatisticsGroup g;
        for (int i = 0; i < levels; ++i)
            g.keys << q.field(i).asString();
        g.totals = EmptyStatisticsTotals();
        g.totals.bills = q.field(levels).value().toLongLong();
        g.totals.unreadableBills = q.field(levels + 1).value().toLongLong();
        for (size_t w = 0; w < g.totals.sums.size(); ++w) {
            // With two levels, fields 0 and 1 are the keys, 2 the bills and 3 the unreadable ones,
            // so the second weight (w = 1) starts at 2 + 2 + 4 = 8: count 8, sum 9, units 10 and
            // 11.
            const int at = levels + 2 + int(w) * 4;
            StatisticsSum& s = g.totals.sums[w];
            s.any = q.field(at).value().toLongLong() > 0;
            // Cast: the server's sum of bigints is a numeric, which would be
            // read as a floating-point number.
            s.tenThousandths = q.field(at + 1).value().toLongLong();
            // Without a number the unit fields are null; taking them as text could add '', which
            // stands for a number written without a unit.
            if (s.any) {
                addUnit(s.units, q.field(at + 2).asString());
                addUnit(s.units, q.field(at + 3).asString());
            }
        }
        // Has to come before the move below, which gives away the contents of g.
        AddStatisticsTotals(result.overall, g.totals);
        result.groups.push_back(std::move(g));
    }
    return result;
}

std::vector<UnreadableBill> ReadUnreadableBills(db::Connection& connection, const StatisticsQuery& query)
{
    QVariantList values;
    const QString where = selection(query, values);
    QStringList texts;
    // The weight texts are selected after five fixed columns, which is why reading them back
    // starts at field 5.
    for (const MaintainedWeight& w : MaintainedWeights())
        texts << QLatin1String(w.column);
    db::Query q(&connection);
    q.setSql(QStringLiteral("select saleid,billcode,billdate,carno,%1,%2 from ss_sale where %3 and %1<>0 "
                            "order by billdate,saleid")
                 .arg(QLatin1String(WeightProblemsColumn), texts.join(QLatin1Char(',')), where),
        values);
    q.open();
    std::vector<UnreadableBill> bills;
    for (; !q.eof(); q.next()) {
        UnreadableBill b;
        b.saleId = q.field(0).value().toLongLong();
        b.billCode = q.field(1).asString();
        b.billDate = q.field(2).asString();
        b.carNo = q.field(3).asString();
        b.problems = q.field(4).asInteger();
        for (int i = 0; i < texts.size(); ++i)
            b.texts << q.field(5 + i).asString();
        bills.push_back(std::move(b));
    }
    return bills;
}

QString StatisticsUnitText(const StatisticsSum& sum)
{
    // When the numbers agree in having no unit, nothing is shown; "无单位" appears only beside a real
    // unit, so '' and "kg" give "无单位/kg".
    if (sum.units.isEmpty() || sum.units == QStringList{QString()})
        return QString();
    QStringList units;
    for (const QString& unit : sum.units)
        units << (unit.isEmpty() ? QStringLiteral("无单位") : unit);
    return units.join(QLatin1Char('/'));
}

QString StatisticsSumText(const StatisticsSum& sum)
{
    // An empty text means that no number was there; numbers that add up to 0 are still printed.
    if (!sum.any)
        return QString();
    const QString number = TenThousandthsToText(sum.tenThousandths);
    const QString units = StatisticsUnitText(sum);
    return units.isEmpty() ? number : number + QLatin1Char(' ') + units;
}

namespace {

QStringList figureCells(const StatisticsTotals& t)
{
    // The order must match the headers in MakeStatisticsTable: bills, one cell per maintained
    // weight, unreadable bills.
    QStringList cells{QString::number(t.bills)};
    for (const StatisticsSum& s : t.sums)
        cells << StatisticsSumText(s);
    cells << QString::number(t.unreadableBills);
    return cells;
}

} // namespace

QString EmptyKeyText() { return QStringLiteral("（空）"); }

// Pass the levels the result was read with, as the headers and the subtotals follow from them. The
// rows keep pointers into result and into the table's own subtotals, so result must outlive the
// table, and the rows of a copied table still point into the original's subtotals.
StatisticsTable MakeStatisticsTable(const StatisticsResult& result, const std::vector<StatisticsKey>& levels)
{
    StatisticsTable table;
    for (StatisticsKey key : levels)
        table.headers << QString::fromUtf8(StatisticsKeyInfoOf(key).caption);
    table.headers << QStringLiteral("单数");
    for (const MaintainedWeight& w : MaintainedWeights())
        table.headers << QString::fromUtf8(w.caption);
    table.headers << QStringLiteral("无法读数");

    const bool twoLevels = levels.size() == 2;
    // The subtotals first, so that the rows can point at them.
    if (twoLevels)
        for (size_t i = 0; i < result.groups.size(); ++i) {
            // A change of the first key opens a new subtotal. Completing this vector before any
            // row is made matters, because a later push_back could move its elements and leave the
            // row pointers dangling.
            if (i == 0 || result.groups[i].keys[0] != result.groups[i - 1].keys[0])
                table.subtotals.push_back(EmptyStatisticsTotals());
            AddStatisticsTotals(table.subtotals.back(), result.groups[i].totals);
        }
    size_t subtotal = 0;
    for (size_t i = 0; i < result.groups.size(); ++i) {
        const StatisticsGroup& g = result.groups[i];
        QStringList keys = g.keys;
        // The pattern matches only empty strings. It works on a copy, so the keys in the result
        // stay as read.
        keys.replaceInStrings(QRegularExpression(QStringLiteral("^$")), EmptyKeyText());
        table.rows.push_back({StatisticsRow::Group, keys + figureCells(g.totals), &g.totals});
        // Looks one group ahead to find the last of a first-level key; the size test comes first
        // to keep the index in range. Groups A/x, A/y, B/x give the rows A/x, A/y, subtotal A,
        // B/x, subtotal B, total.
        if (twoLevels && (i + 1 == result.groups.size() || result.groups[i + 1].keys[0] != g.keys[0])) {
            const StatisticsTotals& t = table.subtotals[subtotal++];
            table.rows.push_back(
                {StatisticsRow::Subtotal, QStringList{keys[0], QStringLiteral("小计")} + figureCells(t), &t});
        }
    }
    QStringList total{QStringLiteral("合计")};
    // Fills the second key column so that the figures stay under their headers.
    if (twoLevels)
        total << QString();
    table.rows.push_back({StatisticsRow::Total, total + figureCells(result.overall), &result.overall});
    return table;
}
