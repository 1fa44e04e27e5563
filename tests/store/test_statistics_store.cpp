// The totals of "统计报表" against a direct sum of the generated bills'
// texts, on the file and on the server.
#include "core/ShareDM.h"
#include "core/WeightNumbers.h"
#include "store/StatisticsStore.h"
#include "support/GeneratedStatistics.h"
#include "support/TestDatabase.h"

#include <QtTest>
#include <memory>
#include <stdexcept>

// Checks the grouped totals of ReadStatistics against DirectStatistics for the same query, then
// the wording of sums, units and table rows against fixed texts. One database is filled in
// initTestCase and shared by the test functions, which insert nothing themselves, so figures such
// as three bills for one owner hold in whatever order they run. A query built by queryOf goes
// through ReadStatistics, and its result on to CompareWithDirect, StatisticsSumText or
// MakeStatisticsTable. The declaration on this line lets a data row carry a StatisticsQuery to
// QFETCH.
Q_DECLARE_METATYPE(StatisticsQuery)

namespace {

// The reference day for most periods. The hand-typed bills are dated 4 to 6 January 2027, so
// ThisMonth takes in all six, while Today takes in only 900001 and 900002.
const QDate LastDay(2027, 1, 6);

// Without the last two arguments the query has no filter. A filter value means something only
// together with its key, so pass both or neither.
StatisticsQuery queryOf(DateSpan days, std::vector<StatisticsKey> levels,
    std::optional<StatisticsKey> filterKey = std::nullopt, const QString& filterValue = QString())
{
    StatisticsQuery q;
    q.days = days;
    q.levels = std::move(levels);
    q.filterKey = filterKey;
    q.filterValue = filterValue;
    return q;
}

} // namespace

// QtTest runs the private slots in the order they are declared, and feeds a test from the slot of
// the same name ending in _data. The database is a member so that it outlives initTestCase.
class TestStatisticsStore : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;

private slots:
    void initTestCase()
    {
        db = std::make_unique<TestDatabase>();
        // About 500 a day: from late November 2026 into January 2027.
        GenerateStatisticsBills(*db, 20000, LastDay);
        // Bills typed by hand: texts the rule cannot read, units written.
        db->exec("insert into ss_sale(saleid,goodsname,goodscompanyname,totalweight,tareweight,netweight,cargoweight,"
                 "totalamt,billdate)values(900001,'煤炭','手工单位','无','15.2吨','35磅','','15元','2027-01-06')");
        // This bill is readable in full: the single comma of "36,3吨" is taken as a decimal point,
        // which is why the group's net sum is 36.3 吨.
        db->exec(
            "insert into ss_sale(saleid,goodsname,goodscompanyname,totalweight,tareweight,netweight,cargoweight,"
            "totalamt,billdate)values(900002,'煤炭','手工单位','50.5 吨','14200kg','36,3吨','','20元','2027-01-06')");
        // A comma together with a point cannot be read, unlike the lone comma above. Its earlier
        // date puts this bill first in the list of unreadable ones.
        db->exec("insert into ss_sale(saleid,goodsname,goodscompanyname,netweight,billdate)"
                 "values(900003,'煤炭','手工单位','1,234.5','2027-01-05')");
        // Numbers with and without a unit, and three units.
        db->exec("insert into ss_sale(saleid,goodscompanyname,totalweight,tareweight,billdate)"
                 "values(900011,'单位不一','10','2t','2027-01-04')");
        // The gross texts "10" and "5 吨" add up to 15, one number without a unit and one with.
        db->exec("insert into ss_sale(saleid,goodscompanyname,totalweight,tareweight,billdate)"
                 "values(900012,'单位不一','5 吨','3 kg','2027-01-04')");
        // The tares are now 2t, 3 kg and 4吨, which sum to 9. By their characters the units order
        // as kg, t, 吨, so the middle one, t, is left out of "9 kg/吨".
        db->exec("insert into ss_sale(saleid,goodscompanyname,totalweight,tareweight,billdate)"
                 "values(900013,'单位不一','','4吨','2027-01-04')");
    }
    void cleanupTestCase() { db.reset(); }

    void totalsEqualADirectSum_data()
    {
        QTest::addColumn<StatisticsQuery>("query");
        const DateSpan month = StatisticsPeriodDays(StatisticsPeriod::ThisMonth, LastDay);
        // Counted from a day in December 2026, because the year of LastDay would hold only its
        // first six days of bills.
        const DateSpan year = StatisticsPeriodDays(StatisticsPeriod::ThisYear, QDate(2026, 12, 15));
        // Wide enough to hold every bill, so the month and year keys have to stay apart across the
        // turn of the year.
        const DateSpan all{QDate(2000, 1, 1), QDate(2099, 12, 31)};
        const DateSpan today = StatisticsPeriodDays(StatisticsPeriod::Today, LastDay);
        // The two ends are given the wrong way round on purpose: the span becomes 20 December 2026
        // to 2 January 2027.
        const DateSpan range
            = StatisticsPeriodDays(StatisticsPeriod::Range, LastDay, QDate(2027, 1, 2), QDate(2026, 12, 20));
        using K = StatisticsKey;
        QTest::newRow("this month per goods") << queryOf(month, {K::Goods});
        QTest::newRow("this month per owner") << queryOf(month, {K::Owner});
        QTest::newRow("today per carrier") << queryOf(today, {K::Carrier});
        QTest::newRow("a year per day") << queryOf(year, {K::Day});
        QTest::newRow("all per month and goods") << queryOf(all, {K::Month, K::Goods});
        QTest::newRow("all per year and owner") << queryOf(all, {K::Year, K::Owner});
        QTest::newRow("range per goods and owner") << queryOf(range, {K::Goods, K::Owner});
        QTest::newRow("range per station and operator") << queryOf(range, {K::Station, K::Operator});
        QTest::newRow("range per vehicle") << queryOf(range, {K::Vehicle});
        // The filter key is not among the levels here, so the filter has to work on a column the
        // result does not group by.
        QTest::newRow("all per day, one owner") << queryOf(all, {K::Day}, K::Owner, QStringLiteral("手工单位"));
        QTest::newRow("month per owner, one goods") << queryOf(month, {K::Owner}, K::Goods, QStringLiteral("煤炭"));
        // January 2001 lies before the bills, so this row compares two empty results.
        QTest::newRow("nothing in the period") << queryOf({QDate(2001, 1, 1), QDate(2001, 1, 31)}, {K::Goods});
    }
    void totalsEqualADirectSum()
    {
        QFETCH(StatisticsQuery, query);
        const StatisticsResult result = ReadStatistics(ShareDM1->ShareConn, query);
        CompareWithDirect(result, DirectStatistics(query));
        // Two empty results would agree as well, so every other row must really have found bills.
        if (QTest::currentDataTag() != QLatin1String("nothing in the period"))
            QVERIFY(result.overall.bills > 0);
        // Strictly less proves two things at once: the groups are sorted by their keys, and no key
        // combination comes twice. Starting at 1 lets an empty result pass without an index below
        // zero.
        for (size_t i = 1; i < result.groups.size(); ++i)
            QVERIFY(result.groups[i - 1].keys < result.groups[i].keys);
    }

    // The hand-typed bills: which ones cannot be read, and what their
    // group's figures and units are.
    void unreadableBillsAreCountedAndListed()
    {
        // Filtering by the same key as the only level leaves exactly one group, whose totals can
        // then be checked one by one.
        const StatisticsQuery query = queryOf(StatisticsPeriodDays(StatisticsPeriod::ThisMonth, LastDay),
            {StatisticsKey::Owner}, StatisticsKey::Owner, QStringLiteral("手工单位"));
        const StatisticsResult result = ReadStatistics(ShareDM1->ShareConn, query);
        QCOMPARE(result.groups.size(), size_t(1));
        const StatisticsTotals& t = result.groups[0].totals;
        QCOMPARE(t.bills, 3);
        // Bills are counted, not texts: 900001 has two unreadable texts but counts once, and
        // 900003 is the other.
        QCOMPARE(t.unreadableBills, 2);
        QCOMPARE(StatisticsSumText(t.sums[0]), QStringLiteral("50.5 吨")); // 总重: "无" adds nothing
        // The numbers are added as written, without converting: 15.2 + 14200 = 14215.2, although
        // one is in 吨 and the other in kg.
        QCOMPARE(StatisticsSumText(t.sums[1]), QStringLiteral("14215.2 kg/吨")); // units that differ are both shown
        QCOMPARE(StatisticsSumText(t.sums[2]), QStringLiteral("36.3 吨"));
        QCOMPARE(StatisticsSumText(t.sums[3]), QString()); // 货重: nothing written
        // 15 + 20: the readable texts of 900001 still count, even though its other texts make it
        // an unreadable bill.
        QCOMPARE(StatisticsSumText(t.sums[4]), QStringLiteral("35 元"));

        const std::vector<UnreadableBill> bills = ReadUnreadableBills(ShareDM1->ShareConn, query);
        QCOMPARE(bills.size(), size_t(2));
        QCOMPARE(bills[0].saleId, 900003); // by date
        // The problems are bits by the index of the text: 4 is bit 2, the net weight, the same
        // index as in texts and sums.
        QCOMPARE(bills[0].problems, 4);
        QCOMPARE(bills[0].texts[2], QStringLiteral("1,234.5"));
        QCOMPARE(bills[1].saleId, 900001);
        // Bit 0 for the gross weight "无" and bit 2 for the net weight "35磅". Its tare "15.2吨" is
        // readable and sets no bit.
        QCOMPARE(bills[1].problems, 1 + 4);
    }

    // Units that differ are shown, the numbers without one as "无单位"; of
    // three, the first and the last in the order of their characters.
    void differentUnitsAreShown()
    {
        const StatisticsQuery query = queryOf(StatisticsPeriodDays(StatisticsPeriod::ThisMonth, LastDay),
            {StatisticsKey::Owner}, StatisticsKey::Owner, QStringLiteral("单位不一"));
        const StatisticsResult result = ReadStatistics(ShareDM1->ShareConn, query);
        QCOMPARE(result.groups.size(), size_t(1));
        QCOMPARE(StatisticsSumText(result.groups[0].totals.sums[0]), QStringLiteral("15 无单位/吨"));
        QCOMPARE(StatisticsSumText(result.groups[0].totals.sums[1]), QStringLiteral("9 kg/吨"));
        // The overall sum has to join the units in the same way as the group does.
        QCOMPARE(StatisticsSumText(result.overall.sums[1]), QStringLiteral("9 kg/吨"));
    }

    // The table: a bill without a carrier is named （空）; "合计" holds the
    // whole selection.
    void tableNamesEmptyKeys()
    {
        // Two levels are needed to get a subtotal: one row for the owner and carrier, one for the
        // owner's subtotal and one for the total.
        const StatisticsQuery query = queryOf(StatisticsPeriodDays(StatisticsPeriod::ThisMonth, LastDay),
            {StatisticsKey::Owner, StatisticsKey::Carrier}, StatisticsKey::Owner, QStringLiteral("单位不一"));
        const StatisticsResult result = ReadStatistics(ShareDM1->ShareConn, query);
        const StatisticsTable table = MakeStatisticsTable(result, query.levels);
        QCOMPARE(table.headers.mid(0, 3),
            (QStringList{QStringLiteral("货主单位"), QStringLiteral("运输单位"), QStringLiteral("单数")}));
        QCOMPARE(table.rows.size(), size_t(3));
        QCOMPARE(table.rows[0].cells.mid(0, 3),
            (QStringList{QStringLiteral("单位不一"), QStringLiteral("（空）"), QStringLiteral("3")}));
        QCOMPARE(table.rows[1].kind, StatisticsRow::Subtotal);
        QCOMPARE(table.rows[1].cells.mid(0, 4),
            (QStringList{QStringLiteral("单位不一"), QStringLiteral("小计"), QStringLiteral("3"),
                QStringLiteral("15 无单位/吨")}));
        QCOMPARE(table.rows[2].cells[0], QStringLiteral("合计"));
        QCOMPARE(table.rows[2].cells[2], QStringLiteral("3"));
    }

    void levelsAreChecked()
    {
        const DateSpan days = StatisticsPeriodDays(StatisticsPeriod::Today, LastDay);
        using K = StatisticsKey;
        // Four queries that must be refused: no level, three levels, the same level twice, and a
        // filter by a period key such as Month.
        for (const StatisticsQuery& q : {queryOf(days, {}), queryOf(days, {K::Day, K::Goods, K::Owner}),
                 queryOf(days, {K::Goods, K::Goods}), queryOf(days, {K::Goods}, K::Month, QStringLiteral("2027-01"))})
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ReadStatistics(ShareDM1->ShareConn, q));
    }

    void periods()
    {
        // 2028 is a leap year, so the month has to end on the 29th.
        const QDate d(2028, 2, 14);
        QCOMPARE(StatisticsPeriodDays(StatisticsPeriod::Today, d).first, d);
        QCOMPARE(StatisticsPeriodDays(StatisticsPeriod::ThisMonth, d).last, QDate(2028, 2, 29));
        QCOMPARE(StatisticsPeriodDays(StatisticsPeriod::ThisYear, d).first, QDate(2028, 1, 1));
        QCOMPARE(StatisticsPeriodDays(StatisticsPeriod::ThisYear, d).last, QDate(2028, 12, 31));
        // The later day is passed first; the span must come back in calendar order.
        const DateSpan r = StatisticsPeriodDays(StatisticsPeriod::Range, d, QDate(2028, 3, 1), QDate(2028, 1, 1));
        QCOMPARE(r.first, QDate(2028, 1, 1));
        QCOMPARE(r.last, QDate(2028, 3, 1));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestStatisticsStore)
#include "test_statistics_store.moc"
