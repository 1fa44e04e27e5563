/*
 * Checks bill numbering on a test database with a set clock: which code a rule gives next, when
 * numbering refuses, and whether the maximum kept in xt_codemax follows changes to the numbered
 * tables. The table-driven tests write their settings as rule 9, plant codes with store() and
 * compare what NewBillCode returns; other tests use prepared rule 2 and look at the kept rows
 * directly. Numbering reads the settings from xt_billconfig and the day from the clock, so both
 * must be in place before the call. The last test runs random changes and compares numbering from
 * kept rows with numbering from the plain search.
 */
#include "base/Clock.h"
#include "core/CodeMaximum.h"
#include "core/ShareDM.h"
#include "db/DbError.h"
#include "store/BillCodeRule.h"
#include "store/BillNumbering.h"
#include "support/SqlLiteral.h"

#include "support/TestDatabase.h"

#include <QRandomGenerator>
#include <QTest>
#include <optional>

// Rule 9 is the rule under test; the prepared rules 1 (staff) and 2 (bills)
// are used as they come.
class TestBillNumbering : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as tests and pairs a test with its rows by name, so
    // firstCode_data() feeds firstCode(). Renaming one without the other leaves the test without
    // its rows. The helpers below stand outside the slots section so that they are not run as
    // tests.
    void firstCode_data();
    void firstCode();
    void preparedRules();
    void nextCode_data();
    void nextCode();
    void dayChange_data();
    void dayChange();
    void outgrownWidth_data();
    void outgrownWidth();
    void sequenceNearItsEnd_data();
    void sequenceNearItsEnd();
    void reservesNothing();
    void keptMaximumIsRead();
    void keptMaximumFollowsChanges();
    void rowsKeptAheadForTheComingDays();
    void keptMaximumEqualsTheStatements();
    void insideCallerTransaction();
    void missingRule();

private:
    static const int Rule = 9;
    // The expected codes spell this date out, and the prepared example that preparedRules() reads
    // was made for the same day, so changing it means changing those texts too.
    static QDate day() { return QDate(2014, 5, 20); }
    static void setRule(TestDatabase& db, const BillCodeRule& rule);
    static void store(TestDatabase& db, const QString& table, const QString& code);
};

// QTest::addColumn and QFETCH carry values through the meta-type system, so a rule can be a column
// only once its type is declared. The macro has to stand at global scope, ahead of the first use
// as a column.
Q_DECLARE_METATYPE(BillCodeRule)

namespace {

// The length of startno sets the width of the number: "001" gives three digits. With notype true
// the sequence counts only codes that hold the current prefix, called daily in the rows below;
// with false it runs on across dates. The two flags stand side by side, so a single trailing true
// sets dateseparator, not notype.
BillCodeRule makeRule(const QString& billmark, const QString& codetype, const QString& separator,
    const QString& startno, bool dateseparator = false, bool notype = false,
    const QString& tablename = QStringLiteral("ss_sale"))
{
    BillCodeRule r;
    r.billmark = billmark;
    r.codetype = codetype;
    r.separator = separator;
    r.startno = startno;
    r.tablename = tablename;
    r.dateseparator = dateseparator;
    r.notype = notype;
    return r;
}

// Marks such as O'K contain a quote themselves, so the text goes through QuoteSql before the outer
// quotes are put round it.
QString quoted(const QString& text) { return QLatin1Char('\'') + QuoteSql(text) + QLatin1Char('\''); }

} // namespace

// Deletes and inserts instead of updating, so it works whether or not rule 9 exists; the
// randomized test calls it again on the same database for every round.
void TestBillNumbering::setRule(TestDatabase& db, const BillCodeRule& r)
{
    db.exec(QStringLiteral("delete from xt_billconfig where billconfigid=") + QString::number(Rule));
    // The billtype '测试' is not arbitrary: outgrownWidth() looks for it in the refusal message to
    // prove that the message names the rule.
    db.exec(QStringLiteral("insert into xt_billconfig(billconfigid,billtype,billmark,codetype,separator,startno,"
                           "tablename,dateseparator,notype)values(")
        + QString::number(Rule) + QStringLiteral(",'测试',") + quoted(r.billmark) + QLatin1Char(',')
        + quoted(r.codetype) + QLatin1Char(',') + quoted(r.separator) + QLatin1Char(',') + quoted(r.startno)
        + QLatin1Char(',') + quoted(r.tablename) + QLatin1Char(',')
        + (r.dateseparator ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(',')
        + (r.notype ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')'));
}

// Adds one row holding the code, in aa_staff when that name is given and otherwise in ss_sale. It
// opens no transaction of its own, so inside a caller's transaction the row is rolled back with
// the rest.
void TestBillNumbering::store(TestDatabase& db, const QString& table, const QString& code)
{
    if (table == QStringLiteral("aa_staff")) {
        const int id = db.scalar(QStringLiteral("select max(staffid) from aa_staff")).toInt() + 1;
        db.exec(QStringLiteral("insert into aa_staff(staffid,tablecode,name)values(") + QString::number(id)
            + QLatin1Char(',') + quoted(code) + QStringLiteral(",'员工')"));
    } else {
        // On an empty table max() has no number to give, toInt() makes that 0, and the first row
        // gets id 1.
        const int id = db.scalar(QStringLiteral("select max(saleid) from ss_sale")).toInt() + 1;
        db.exec(QStringLiteral("insert into ss_sale(saleid,billcode)values(") + QString::number(id) + QLatin1Char(',')
            + quoted(code) + QLatin1Char(')'));
    }
}

// On an empty table every rule starts at 1; the code equals the example that
// the settings window shows for the rule.
void TestBillNumbering::firstCode_data()
{
    QTest::addColumn<BillCodeRule>("rule");
    QTest::addColumn<QString>("code");

    const QString d = QStringLiteral("-");
    QTest::newRow("年月日") << makeRule("A", "年月日", d, "0001") << QStringLiteral("A-20140520-0001");
    QTest::newRow("年月日, date separator")
        << makeRule("A", "年月日", d, "0001", true) << QStringLiteral("A-2014-05-20-0001");
    // A year alone has no parts to divide, so the date separator changes nothing here.
    QTest::newRow("年") << makeRule("A", "年", d, "0001", true) << QStringLiteral("A-2014-0001");
    // The date parts are joined with the rule's own separator, here a dot, and not with a dash of
    // their own.
    QTest::newRow("年月, dot") << makeRule("A", "年月", ".", "001", true) << QStringLiteral("A.2014.05.001");
    QTest::newRow("月年") << makeRule("A", "月年", d, "0001") << QStringLiteral("A-052014-0001");
    QTest::newRow("月年, date separator") << makeRule("A", "月年", d, "0001", true) << QStringLiteral("A-05-2014-0001");
    // With an empty separator the date separator has nothing to insert: JL, 05202014 and 0001
    // simply join up.
    QTest::newRow("月日年, no separator")
        << makeRule("JL", "月日年", "", "0001", true) << QStringLiteral("JL052020140001");
    QTest::newRow("自定义") << makeRule("A", "自定义", d, "0001") << QStringLiteral("A-0001");
    // A type that is not recognised leaves the date out, just as 自定义 does.
    QTest::newRow("unknown type") << makeRule("A", "日", d, "0001") << QStringLiteral("A-0001");
    // The trailing space is enough to make this a different type, so the date drops out of the
    // code.
    QTest::newRow("type compared exactly") << makeRule("A", "年月日 ", d, "0001") << QStringLiteral("A-0001");
    QTest::newRow("自定义, empty mark") << makeRule("", "自定义", "", "0001") << QStringLiteral("0001");
    // Daily, so the quote in the mark also has to get through the search for the prefix, not only
    // into the finished code.
    QTest::newRow("mark with quote") << makeRule("O'K", "年月日", d, "0001", false, true)
                                     << QStringLiteral("O'K-20140520-0001");
    QTest::newRow("width 2") << makeRule("", "年月日", "", "01") << QStringLiteral("2014052001");
    QTest::newRow("width 3") << makeRule("", "年月日", "", "001") << QStringLiteral("20140520001");
    QTest::newRow("width 5") << makeRule("", "年月日", "", "00001") << QStringLiteral("2014052000001");
    QTest::newRow("width 6") << makeRule("", "年月日", "", "000001") << QStringLiteral("20140520000001");
    QTest::newRow("width 7") << makeRule("", "年月日", "", "0000001") << QStringLiteral("201405200000001");
    QTest::newRow("width 8") << makeRule("", "年月日", "", "00000001") << QStringLiteral("2014052000000001");
    QTest::newRow("staff table") << makeRule("S", "自定义", "", "0001", false, false, "aa_staff")
                                 << QStringLiteral("S0002"); // the prepared administrator is YG0001
}

void TestBillNumbering::firstCode()
{
    QFETCH(BillCodeRule, rule);
    QFETCH(QString, code);
    TestDatabase db;
    // NewBillCode takes no date argument, so the day in the code comes from the clock in force.
    // The clock is declared before the ScopedClock that refers to it and is therefore destroyed
    // after it.
    FixedClock clock(QDateTime(day(), QTime(10, 0)));
    ScopedClock scoped(clock);
    setRule(db, rule);

    QCOMPARE(NewBillCode(ProgramConnection(), Rule), code);
    // The staff rule is left out because its table is not empty: the prepared administrator
    // already holds number 1, so the first new code has number 2.
    if (rule.tablename == QStringLiteral("ss_sale"))
        QCOMPARE(BillCodeExample(rule, day()), code);
}

void TestBillNumbering::preparedRules()
{
    TestDatabase db; // prepared on 2014-05-20
    FixedClock clock(QDateTime(day(), QTime(10, 0)));
    ScopedClock scoped(clock);
    const QString example = db.scalar(QStringLiteral("select example from xt_billconfig where billconfigid=2"));

    // Nothing is stored between the calls, so the second one gives the same number, which also
    // pins the example to 201405200001. Rule 1 goes on from the administrator's YG0001.
    QCOMPARE(NewBillCode(ProgramConnection(), 2), example);
    QCOMPARE(NewBillCode(ProgramConnection(), 2), QStringLiteral("201405200001"));
    QCOMPARE(NewBillCode(ProgramConnection(), 1), QStringLiteral("YG0002"));
}

void TestBillNumbering::nextCode_data()
{
    QTest::addColumn<BillCodeRule>("rule");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("code");

    const QString d = QStringLiteral("-");
    // These two differ only in notype: daily counts codes holding A-20140520-, while running
    // counts across marks and dates.
    const BillCodeRule daily = makeRule("A", "年月日", d, "0001", false, true);
    const BillCodeRule running = makeRule("A", "年月日", d, "0001", false, false);
    const BillCodeRule bare = makeRule("", "自定义", "", "0001");

    // A code shorter than the width counts with what it has: "12" reads as 12, and 13 is padded to
    // 0013.
    QTest::newRow("short stored code") << bare << QStringList{"12"} << QStringLiteral("0013");
    QTest::newRow("short code, running") << running << QStringList{"7"} << QStringLiteral("A-20140520-0008");
    QTest::newRow("ten after nine") << running << QStringList{"A-20140520-0009", "A-20140520-0010"}
                                    << QStringLiteral("A-20140520-0011");
    // Only the last four characters matter to a running sequence, so 0007 from another day beats
    // 0002 under another mark, and the next is 0008.
    QTest::newRow("running across dates")
        << running << QStringList{"A-20140519-0007", "B-20130101-0002"} << QStringLiteral("A-20140520-0008");
    // The stored code does not hold today's prefix A-20140520-, so the day starts at 1.
    QTest::newRow("daily, other days only")
        << daily << QStringList{"A-20140519-0007"} << QStringLiteral("A-20140520-0001");
    QTest::newRow("daily, today") << daily << QStringList{"A-20140519-0007", "A-20140520-0003"}
                                  << QStringLiteral("A-20140520-0004");
    // The prefix is looked for anywhere in the code.
    QTest::newRow("daily, prefix inside")
        << daily << QStringList{"XA-20140520-0005"} << QStringLiteral("A-20140520-0006");
    // The search ignores letter case, so a- counts for A-, but the new code is written with the
    // rule's own capital.
    QTest::newRow("daily, mark letter case")
        << daily << QStringList{"a-20140520-0004"} << QStringLiteral("A-20140520-0005");
    // The maximum is taken as text, so "001X" beats "0005". It is not a number, counts as 0, and
    // the sequence starts again at 1.
    QTest::newRow("ending in a letter") << running << QStringList{"A-20140520-0005", "A-20140520-001X"}
                                        << QStringLiteral("A-20140520-0001");
    QTest::newRow("bare ending in a letter") << bare << QStringList{"0003", "X"} << QStringLiteral("0001");
    QTest::newRow("width 8") << makeRule("A", "自定义", d, "00000001") << QStringList{"A-00000099"}
                             << QStringLiteral("A-00000100");
    // With neither mark nor date the whole codes are compared, not their tails. "B-0001" is the
    // greatest text, its last four characters give 1, and the next code is 0002 although that one
    // is stored already.
    QTest::newRow("empty mark, whole column")
        << bare << QStringList{"0001", "0002", "B-0001"} << QStringLiteral("0002");
    QTest::newRow("empty mark, bare codes") << bare << QStringList{"0001", "0002"} << QStringLiteral("0003");
    // OK-20140520-0009 lacks the quote and so does not hold the prefix. If it counted, the next
    // number would be 0010.
    QTest::newRow("mark with quote") << makeRule("O'K", "年月日", d, "0001", false, true)
                                     << QStringList{"O'K-20140520-0002", "OK-20140520-0009"}
                                     << QStringLiteral("O'K-20140520-0003");
    QTest::newRow("staff codes") << makeRule("YG", "自定义", "", "0001", false, false, "aa_staff")
                                 << QStringList{"YG0002", "YG0010"} << QStringLiteral("YG0011");
}

void TestBillNumbering::nextCode()
{
    QFETCH(BillCodeRule, rule);
    QFETCH(QStringList, stored);
    QFETCH(QString, code);
    TestDatabase db;
    FixedClock clock(QDateTime(day(), QTime(10, 0)));
    ScopedClock scoped(clock);
    setRule(db, rule);
    // The codes go into the table the rule names, because that is the one NewBillCode searches.
    for (const QString& c : stored)
        store(db, rule.tablename, c);

    QCOMPARE(NewBillCode(ProgramConnection(), Rule), code);
}

void TestBillNumbering::dayChange_data()
{
    QTest::addColumn<bool>("notype");
    QTest::addColumn<QString>("nextDay");
    // Two bills are stored on the first day. The daily sequence finds none with the new date and
    // starts at 1, while the running one goes on from 2 to 3.
    QTest::newRow("daily sequence") << true << QStringLiteral("JL-20140521-0001");
    QTest::newRow("running sequence") << false << QStringLiteral("JL-20140521-0003");
}

void TestBillNumbering::dayChange()
{
    QFETCH(bool, notype);
    QFETCH(QString, nextDay);
    TestDatabase db;
    // Two seconds before midnight, so the three seconds added below land at 00:00:01 on 21 May.
    FixedClock clock(QDateTime(day(), QTime(23, 59, 58)));
    ScopedClock scoped(clock);
    setRule(db, makeRule("JL", "年月日", "-", "0001", false, notype));

    QCOMPARE(NewBillCode(ProgramConnection(), Rule), QStringLiteral("JL-20140520-0001"));
    store(db, "ss_sale", QStringLiteral("JL-20140520-0001"));
    QCOMPARE(NewBillCode(ProgramConnection(), Rule), QStringLiteral("JL-20140520-0002"));
    store(db, "ss_sale", QStringLiteral("JL-20140520-0002"));

    clock.advanceSeconds(3);
    QCOMPARE(NewBillCode(ProgramConnection(), Rule), nextDay);
}

// A number wider than the width would repeat for ever (the next search no
// longer sees it): the call refuses and names the rule.
void TestBillNumbering::outgrownWidth_data()
{
    QTest::addColumn<BillCodeRule>("rule");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("lastGood");

    const QString d = QStringLiteral("-");
    // The stored code lies three below the end: 97 is followed by 98 (lastGood), then by 99, the
    // last that fits, and then by the refusal.
    QTest::newRow("width 2") << makeRule("", "自定义", "", "01") << QStringList{"97"} << QStringLiteral("98");
    QTest::newRow("width 3, daily") << makeRule("A", "年", d, "001", false, true) << QStringList{"A-2014-997"}
                                    << QStringLiteral("A-2014-998");
    // The sequence runs across marks and dates, so 9997 under mark B in 2013 uses up the width for
    // mark A today.
    QTest::newRow("width 4, running") << makeRule("A", "年月日", d, "0001") << QStringList{"B-20130101-9997"}
                                      << QStringLiteral("A-20140520-9998");
    QTest::newRow("width 8") << makeRule("A", "自定义", d, "00000001") << QStringList{"A-99999997"}
                             << QStringLiteral("A-99999998");
    QTest::newRow("staff") << makeRule("YG", "自定义", "", "01", false, false, "aa_staff") << QStringList{"YG97"}
                           << QStringLiteral("YG98");
}

void TestBillNumbering::outgrownWidth()
{
    QFETCH(BillCodeRule, rule);
    QFETCH(QStringList, stored);
    QFETCH(QString, lastGood);
    TestDatabase db;
    FixedClock clock(QDateTime(day(), QTime(10, 0)));
    ScopedClock scoped(clock);
    setRule(db, rule);
    for (const QString& c : stored)
        store(db, rule.tablename, c);

    QCOMPARE(NewBillCode(ProgramConnection(), Rule), lastGood);
    store(db, rule.tablename, lastGood);
    const QString last = NewBillCode(ProgramConnection(), Rule); // the last number that fits: all nines
    // The width is the length of startno, so the last code must end in that many nines, for
    // example 9999 for "0001".
    QVERIFY(last.endsWith(QString(rule.startno.size(), QLatin1Char('9'))));
    store(db, rule.tablename, last);
    // Numbering may write a kept row inside a transaction but not outside one, so the refusal is
    // checked both ways.
    for (bool inTransaction : {false, true}) {
        if (inTransaction)
            ShareDM1->ShareConn.beginTrans();
        try {
            const QString code = NewBillCode(ProgramConnection(), Rule);
            QFAIL(qPrintable(QStringLiteral("numbered ") + code));
        } catch (const db::DbError& e) {
            // Compared with the literal message, so a change to its wording has to be made here as
            // well.
            QVERIFY2(e.message().contains(QStringLiteral("流水号已超出编号位数，请在系统设置中加大起始编号位数")),
                qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("测试")), qPrintable(e.message()));
        }
        // The refusal leaves the caller's transaction open, and it must be ended here before the
        // test goes on.
        if (inTransaction)
            ShareDM1->ShareConn.rollbackTrans();
    }
}

// What the settings window warns of, from the facts NewBillCode numbers with:
// nine tenths of the width used, counted as the generator counts (per day
// for a daily sequence, across the table otherwise).
void TestBillNumbering::sequenceNearItsEnd_data()
{
    QTest::addColumn<BillCodeRule>("rule");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("next");
    QTest::addColumn<bool>("nearEnd");
    QTest::addColumn<bool>("fits");

    const QString d = QStringLiteral("-");
    // Width 2 has 100 values, so the warning begins at 90: a stored 88 gives 89, still quiet, and
    // 89 gives 90, which warns.
    QTest::newRow("width 2, 89 next") << makeRule("", "自定义", "", "01") << "88" << 89 << false << true;
    QTest::newRow("width 2, 90 next") << makeRule("", "自定义", "", "01") << "89" << 90 << true << true;
    QTest::newRow("width 2, 99 next") << makeRule("", "自定义", "", "01") << "98" << 99 << true << true;
    // Once 100 no longer fits, nearEnd() is false again: it means close to the end but still
    // usable, and fits() alone tells that the sequence is used up.
    QTest::newRow("width 2, used up") << makeRule("", "自定义", "", "01") << "99" << 100 << false << false;
    QTest::newRow("width 4, 9000 next") << makeRule("A", "年月日", d, "0001") << "A-20130101-8999" << 9000 << true
                                        << true;
    // Yesterday's 95 does not hold today's prefix, so the next number is 1. The row below stores
    // the same 95 under today's date and gets 96, beyond the limit of 90.
    QTest::newRow("daily, yesterday's count is no matter")
        << makeRule("A", "年月日", d, "01", false, true) << "A-20140519-95" << 1 << false << true;
    QTest::newRow("daily, today's count")
        << makeRule("A", "年月日", d, "01", false, true) << "A-20140520-95" << 96 << true << true;
    QTest::newRow("staff") << makeRule("YG", "自定义", "", "01", false, false, "aa_staff") << "YG91" << 92 << true
                           << true;
}

void TestBillNumbering::sequenceNearItsEnd()
{
    QFETCH(BillCodeRule, rule);
    QFETCH(QString, stored);
    QFETCH(int, next);
    QFETCH(bool, nearEnd);
    QFETCH(bool, fits);
    TestDatabase db;
    FixedClock clock(QDateTime(day(), QTime(10, 0)));
    ScopedClock scoped(clock);
    setRule(db, rule);
    store(db, rule.tablename, stored);

    // The rule is passed in here, while NewBillCode below loads it by its number. That is why
    // setRule() must have written the same settings first.
    const BillSequence s = NextBillSequence(ProgramConnection(), Rule, rule);
    QCOMPARE(s.next, next);
    QCOMPARE(s.nearEnd(), nearEnd);
    QCOMPARE(s.fits(), fits);
    // the same facts NewBillCode goes by: it refuses exactly when the number does not fit
    bool refused = false;
    // Only whether the call throws matters here; the code itself is not looked at.
    try {
        NewBillCode(ProgramConnection(), Rule);
    } catch (const db::DbError&) {
        refused = true;
    }
    QCOMPARE(refused, !fits);
}

void TestBillNumbering::reservesNothing()
{
    TestDatabase db;
    FixedClock clock(QDateTime(day(), QTime(10, 0)));
    ScopedClock scoped(clock);
    store(db, "ss_sale", QStringLiteral("201405200004"));
    // Counted before numbering, so the comparison at the end shows that no key was added on the
    // way.
    const int keys = db.count(QStringLiteral("xt_tablekey"));

    // A number is taken only when a row with it is stored. Two calls after 0004 therefore both
    // give 0005, and two users who number before either saves would get the same code.
    const QString first = NewBillCode(ProgramConnection(), 2);
    QCOMPARE(NewBillCode(ProgramConnection(), 2), first);
    QCOMPARE(first, QStringLiteral("201405200005"));
    QCOMPARE(db.count(QStringLiteral("ss_sale")), 1);
    QCOMPARE(db.count(QStringLiteral("xt_tablekey")), keys);
}

void TestBillNumbering::insideCallerTransaction()
{
    TestDatabase db;
    FixedClock clock(QDateTime(day(), QTime(10, 0)));
    ScopedClock scoped(clock);
    db::Connection& conn = ShareDM1->ShareConn;

    conn.beginTrans();
    store(db, "ss_sale", QStringLiteral("201405200001"));
    // Sees the caller's uncommitted row and leaves the transaction to the caller.
    QCOMPARE(NewBillCode(ProgramConnection(), 2), QStringLiteral("201405200002"));
    QCOMPARE(conn.transactionLevel(), 1);
    conn.rollbackTrans();

    // The rollback removed the stored row and anything the call had kept, so 0001 is free again. A
    // kept maximum that outlived the rollback would give 0002 here.
    QCOMPARE(NewBillCode(ProgramConnection(), 2), QStringLiteral("201405200001"));
}

void TestBillNumbering::missingRule()
{
    TestDatabase db;
    db::Connection& conn = ShareDM1->ShareConn;

    // Rule 99 has no row in xt_billconfig, and numbering throws rather than falling back on
    // default settings.
    QVERIFY_THROWS_EXCEPTION(db::DbError, NewBillCode(ProgramConnection(), 99));

    // Inside a save the failure reaches the caller, whose transaction is
    // still open for it to roll back.
    conn.beginTrans();
    // The code itself is of no interest. The row is there so that the empty table at the end
    // proves the rollback undid work done before the failure.
    store(db, "ss_sale", QStringLiteral("X"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, NewBillCode(ProgramConnection(), 99));
    QCOMPARE(conn.transactionLevel(), 1);
    conn.rollbackTrans();
    QCOMPARE(db.count(QStringLiteral("ss_sale")), 0);
}

namespace {

QString keptRow(TestDatabase& db, int rule)
{
    if (db.count(QStringLiteral("xt_codemax"), QStringLiteral("ruleid=") + QString::number(rule)) == 0)
        return QStringLiteral("<none>");
    return db.scalar(
        QStringLiteral("select coalesce(maxcode,'<null>') from xt_codemax where ruleid=") + QString::number(rule));
}

// Numbers and stores a bill as a save does: inside one transaction.
QString saveNumbered(TestDatabase& db, int rule)
{
    // Rolls back at the end of the scope unless commit() was reached, so a failing numbering or
    // insert leaves neither a bill nor a kept row behind.
    db::Transaction t(ShareDM1->ShareConn);
    // Numbering comes before the insert, within the same transaction: the call makes sure the kept
    // row exists, and the insert then raises it. With 0003 stored, the row starts at 0003 and
    // stands at 0004 after the save.
    const QString code = NewBillCode(ProgramConnection(), rule);
    const int id = db.scalar(QStringLiteral("select max(saleid) from ss_sale")).toInt() + 1;
    db.exec(QStringLiteral("insert into ss_sale(saleid,billcode)values(") + QString::number(id) + QStringLiteral(",'")
        + QuoteSql(code) + QStringLiteral("')"));
    t.commit();
    return code;
}

} // namespace

// Once kept, the maximum is read from its row, not searched for: a planted
// value shows through. Outside a transaction nothing is written.
void TestBillNumbering::keptMaximumIsRead()
{
    TestDatabase db;
    FixedClock clock(QDateTime(day(), QTime(10, 0)));
    ScopedClock scoped(clock);
    store(db, "ss_sale", QStringLiteral("201405200003"));

    QCOMPARE(NewBillCode(ProgramConnection(), 2), QStringLiteral("201405200004"));
    QCOMPARE(db.count(QStringLiteral("xt_codemax")), 0);

    QCOMPARE(saveNumbered(db, 2), QStringLiteral("201405200004"));
    QCOMPARE(keptRow(db, 2), QStringLiteral("0004"));
    // The highest stored code is 0004, so a search would give 0005. Only a read of the planted row
    // can give 0042.
    db.exec(QStringLiteral("update xt_codemax set maxcode='0041' where ruleid=2"));
    QCOMPARE(NewBillCode(ProgramConnection(), 2), QStringLiteral("201405200042"));
}

// Inserts raise the kept maximum; deleting or changing the code that held
// it drops the row, and the next numbering inside a save searches again.
// A new day or changed rule settings search again too.
void TestBillNumbering::keptMaximumFollowsChanges()
{
    TestDatabase db;
    FixedClock clock(QDateTime(day(), QTime(10, 0)));
    ScopedClock scoped(clock);
    for (int i = 1; i <= 3; ++i)
        saveNumbered(db, 2);
    QCOMPARE(keptRow(db, 2), QStringLiteral("0003"));

    // Hand-typed codes that hold the prefix inside count by their last
    // (length - prefix length) characters, compared as texts.
    store(db, "ss_sale", QStringLiteral("X201405200007")); // tail "00007" is below "0003"
    QCOMPARE(keptRow(db, 2), QStringLiteral("0003"));
    store(db, "ss_sale", QStringLiteral("X20140520009")); // tail "0009"
    QCOMPARE(keptRow(db, 2), QStringLiteral("0009"));
    QCOMPARE(NewBillCode(ProgramConnection(), 2), QStringLiteral("201405200010"));
    store(db, "ss_sale", QStringLiteral("201405190008")); // another day's code does not count
    QCOMPARE(keptRow(db, 2), QStringLiteral("0009"));

    // With the holder of 0009 gone, the highest tail left is 0003, as "00007" is below it in text
    // order, so the number falls back to 0004.
    db.exec(QStringLiteral("delete from ss_sale where billcode='X20140520009'"));
    QCOMPARE(keptRow(db, 2), QStringLiteral("<none>"));
    QCOMPARE(NewBillCode(ProgramConnection(), 2), QStringLiteral("201405200004"));
    QCOMPARE(saveNumbered(db, 2), QStringLiteral("201405200004"));
    QCOMPARE(keptRow(db, 2), QStringLiteral("0004"));

    // The edit turns the highest code into a second 0002. The search finds 0003 again, so 0004 is
    // given out once more.
    db.exec(QStringLiteral("update ss_sale set billcode='201405200002' where billcode='201405200004'"));
    QCOMPARE(keptRow(db, 2), QStringLiteral("<none>"));
    QCOMPARE(saveNumbered(db, 2), QStringLiteral("201405200004"));
    db.exec(QStringLiteral("update ss_sale set unitname='一号站'")); // other columns leave it alone
    QCOMPARE(keptRow(db, 2), QStringLiteral("0004"));

    // A save that is rolled back takes its kept maximum with it.
    {
        // No commit on purpose: the block ends with the transaction rolled back, and the row
        // raised to 0050 returns to 0004.
        db::Transaction t(ShareDM1->ShareConn);
        store(db, "ss_sale", QStringLiteral("201405200050"));
        QCOMPARE(NewBillCode(ProgramConnection(), 2), QStringLiteral("201405200051"));
    }
    QCOMPARE(keptRow(db, 2), QStringLiteral("0004"));

    clock.advanceSeconds(24 * 3600);
    QCOMPARE(saveNumbered(db, 2), QStringLiteral("201405210001"));
    QCOMPARE(keptRow(db, 2), QStringLiteral("0001"));
    // Turns the daily sequence into a running one. The row kept for the daily settings no longer
    // answers, and the search now takes in all days.
    db.exec(QStringLiteral("update xt_billconfig set notype=false where billconfigid=2"));
    QCOMPARE(saveNumbered(db, 2), QStringLiteral("201405210009")); // after the other day's 0008
    QCOMPARE(keptRow(db, 2), QStringLiteral("0009"));
}

// The save that searches the codes for a day also keeps rows for the
// coming days' prefixes that no code contains yet: the next day's first
// numbering reads one (a planted value shows through), codes stored
// meanwhile raise it, and a day whose prefix some code already holds gets
// no row and is searched on its day.
void TestBillNumbering::rowsKeptAheadForTheComingDays()
{
    TestDatabase db;
    FixedClock clock(QDateTime(day(), QTime(10, 0)));
    ScopedClock scoped(clock);
    store(db, "ss_sale", QStringLiteral("X20140523Y")); // holds the 23rd's prefix, letter case aside
    store(db, "ss_sale", QStringLiteral("201405200003"));
    QCOMPARE(saveNumbered(db, 2), QStringLiteral("201405200004"));
    QCOMPARE(keptRow(db, 2), QStringLiteral("0004"));
    // Rows kept ahead carry negative rule ids, while a row in use carries the id of its rule. That
    // is how this count leaves out today's row.
    auto ahead = [&db](const QString& date) {
        return db.count(QStringLiteral("xt_codemax"),
            QStringLiteral("ruleid<0 and mode=2 and size=8 and pattern='%") + date + QStringLiteral("%'"));
    };
    QCOMPARE(ahead(QStringLiteral("20140521")), 1);
    QCOMPARE(ahead(QStringLiteral("20140620")), 1);
    QCOMPARE(ahead(QStringLiteral("20140621")), 0); // beyond the days kept ahead
    QCOMPARE(ahead(QStringLiteral("20140523")), 0);
    // The days kept ahead run from 21 May to 20 June, 11 in May and 20 in June. Of these 31 the
    // 23rd is missing because a stored code holds its prefix, which leaves 30.
    QCOMPARE(db.count(QStringLiteral("xt_codemax"), QStringLiteral("ruleid<0")), 30);

    store(db, "ss_sale", QStringLiteral("201405210007")); // typed a day early
    store(db, "ss_sale", QStringLiteral("a201405220005"));
    // No code for the 24th is stored, so if this row were still in use on that day the number
    // would be 0042.
    db.exec(QStringLiteral("update xt_codemax set maxcode='0041' where pattern='%20140524%'"));

    clock.advanceSeconds(24 * 3600);
    QCOMPARE(NewBillCode(ProgramConnection(), 2), QStringLiteral("201405210008"));
    QCOMPARE(keptRow(db, 2), QStringLiteral("0004")); // outside a transaction nothing moves
    QCOMPARE(saveNumbered(db, 2), QStringLiteral("201405210008"));
    QCOMPARE(keptRow(db, 2), QStringLiteral("0008"));
    QCOMPARE(ahead(QStringLiteral("20140521")), 0); // now the rule's own row

    clock.advanceSeconds(24 * 3600);
    QCOMPARE(saveNumbered(db, 2), QStringLiteral("201405220006")); // the tail of "a201405220005" is "20005"
    clock.advanceSeconds(24 * 3600);
    QCOMPARE(saveNumbered(db, 2), QStringLiteral("201405230001")); // searched: "X20140523Y" ends in a letter
    // Searching on 23 May moves the span on to 24 May through 23 June and writes its rows afresh,
    // which replaces the planted 0041 as well.
    QCOMPARE(ahead(QStringLiteral("20140524")), 1); // the search keeps the coming days anew
    QCOMPARE(ahead(QStringLiteral("20140623")), 1);
    QCOMPARE(ahead(QStringLiteral("20140624")), 0);
    clock.advanceSeconds(24 * 3600);
    QCOMPARE(saveNumbered(db, 2), QStringLiteral("201405240001")); // the planted row went with the new search
}

// Randomized tables: numbered codes, hand-typed ones (other days, other
// widths, the prefix inside, other letter case, letters at the end, wide
// characters, nulls), deletions, edits, rolled-back saves and day changes,
// under every code type, both notype settings and both tables. After every
// step the kept maximum must equal the numbering statement's result, and the
// code must equal the one numbered with the kept rows out of reach.
void TestBillNumbering::keptMaximumEqualsTheStatements()
{
    // A failing run prints its seed, and setting the variable feeds that seed to the generator in
    // place of a new random one.
    const quint32 seed = qEnvironmentVariableIsSet("KELVO_SEED") ? qEnvironmentVariableIntValue("KELVO_SEED")
                                                                 : QRandomGenerator::global()->generate();
    qInfo() << "seed" << seed << "(repeat with KELVO_SEED)";
    QRandomGenerator random(seed);
    auto pick = [&random](const QStringList& list) { return list.at(random.bounded(list.size())); };
    const QStringList types{"年", "年月", "月年", "年月日", "月日年", "自定义", "日"};
    // Chosen to be awkward: A and a differ only in case, O'K needs quoting, 站 is not ASCII, and _
    // and % are wildcards in SQL LIKE patterns, so kept rows and the statement must treat them
    // alike.
    const QStringList marks{"", "A", "JL", "a", "O'K", "A_", "站", "%"};

    TestDatabase db;
    db::Connection& conn = ShareDM1->ShareConn;
    FixedClock clock(QDateTime(day(), QTime(10, 0)));
    ScopedClock scoped(clock);

    // The code the literal statement gives: the kept rows out of reach by
    // dropping the triggers in a transaction that is then rolled back.
    auto literalOutcome = [&conn]() {
        // Never committed, so the triggers return when the scope ends, whether numbering succeeded
        // or threw. The result is built before that and is not affected.
        db::Transaction t(conn);
        for (const char* table : {"ss_sale", "aa_staff"})
            SuspendCodeMaximum(conn, QLatin1String(table));
        try {
            return NewBillCode(ProgramConnection(), Rule);
        } catch (const db::DbError& e) {
            // A refusal becomes text too, so the two ways of numbering must also agree on when
            // they refuse and with which message.
            return QStringLiteral("error: ") + e.message();
        }
    };
    auto outcome = [](bool inTransaction) {
        // Holds a transaction only when asked for. Without a commit, as after an exception, its
        // destructor rolls back and no row is kept.
        std::optional<db::Transaction> t;
        if (inTransaction)
            t.emplace(ShareDM1->ShareConn);
        try {
            const QString code = NewBillCode(ProgramConnection(), Rule);
            if (t)
                t->commit(); // keeps the row the call made
            return code;
        } catch (const db::DbError& e) {
            return QStringLiteral("error: ") + e.message();
        }
    };

    const int Rounds = 48;
    // Counts the steps that found a row for the rule already there. Out of 48 rounds of 25 steps,
    // 1200 in all, more than 600 must do so.
    int keptUsed = 0;
    for (int round = 0; round < Rounds; ++round) {
        // Only the length of the zeros matters, giving widths of 2 to 4. Such short widths are
        // used up quickly, so refusals occur as well.
        BillCodeRule rule
            = makeRule(pick(marks), pick(types), pick({"", "-", "."}), QString(2 + random.bounded(3), QLatin1Char('0')),
                random.bounded(2) == 1, random.bounded(2) == 1, random.bounded(4) == 0 ? "aa_staff" : "ss_sale");
        // The tables are not emptied between rounds, so codes made under earlier rules stay and
        // mix with those of the new one.
        setRule(db, rule);
        const QString table = rule.tablename;
        const QString column
            = table == QStringLiteral("aa_staff") ? QStringLiteral("tablecode") : QStringLiteral("billcode");
        const QString key = table == QStringLiteral("aa_staff") ? QStringLiteral("staffid") : QStringLiteral("saleid");
        for (int step = 0; step < 25; ++step) {
            // Worked out anew in each step, because an earlier step may have moved the clock to
            // another day.
            const QString prefix = BillCodePrefix(rule, Today());
            const int width = rule.startno.size();
            auto digits = [&random](int n) {
                QString t;
                for (int i = 0; i < n; ++i)
                    t += QChar(u'0' + random.bounded(10));
                return t;
            };
            // Of twelve equal chances four store the next code, four store a typed one, and one
            // each deletes a row, edits a code, rolls a save back or moves the clock.
            const int action = random.bounded(12);
            if (action < 4) {
                const QString code = outcome(false);
                // A refused numbering gives an error text, which must not be stored as if it were
                // a code.
                if (!code.startsWith(QStringLiteral("error")))
                    store(db, table, code);
            } else if (action < 8) {
                QString code;
                switch (random.bounded(9)) {
                case 0:
                    code = prefix + digits(width);
                    break;
                case 1:
                    // One to six digits, so the number can be shorter or longer than the width.
                    code = prefix + digits(1 + random.bounded(6));
                    break;
                case 2:
                    code = QStringLiteral("X") + prefix + digits(width);
                    break;
                case 3:
                    code = prefix.toLower() + digits(width);
                    break;
                case 4:
                    code = prefix + digits(width - 1) + QStringLiteral("B");
                    break;
                case 5:
                    // This character takes two units in a QString but is a single character, so a
                    // length counted in units differs from one counted in characters by one.
                    code = QString::fromUtf8("𠀀") + prefix + digits(width);
                    break;
                case 6:
                    code = BillCodePrefix(rule, Today().addDays(-1 - random.bounded(40))) + digits(width);
                    break;
                // One to forty days ahead, while rows are kept for 31, so typed codes fall on both
                // sides of that limit.
                case 7:
                    // a coming day's code, typed early (or holding it inside)
                    code = (random.bounded(2) ? QStringLiteral("x") : QString())
                        + BillCodePrefix(rule, Today().addDays(1 + random.bounded(40))) + digits(width);
                    break;
                default:
                    // May draw no digits at all, which stores an empty code.
                    code = digits(random.bounded(5));
                    break;
                }
                // One time in twenty the typed code is dropped and a row with only its key is
                // inserted, which leaves the code null.
                if (random.bounded(20) == 0)
                    db.exec(QStringLiteral("insert into ") + table + QLatin1Char('(') + key + QStringLiteral(")values(")
                        + QString::number(db.scalar("select max(" + key + ") from " + table).toInt() + 1) + ")");
                else
                    store(db, table, code);
            } else if (action == 8) {
                db.exec(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + key
                    + QStringLiteral(" in (select ") + key + QStringLiteral(" from ") + table
                    + QStringLiteral(" order by random() limit 1)"));
            } else if (action == 9) {
                // The new value ignores what is stored, so it can raise the maximum, replace the
                // code that held it, or repeat an existing code.
                db.exec(QStringLiteral("update ") + table + QStringLiteral(" set ") + column + QStringLiteral("='")
                    + QuoteSql(prefix + digits(width)) + QStringLiteral("' where ") + key
                    + QStringLiteral(" in (select ") + key + QStringLiteral(" from ") + table
                    + QStringLiteral(" order by random() limit 1)"));
            } else if (action == 10) {
                db::Transaction t(conn); // a save that fails after numbering
                // The argument false only means that no second transaction is opened. The call
                // still runs inside t and may write a kept row, which has to vanish with the bill.
                const QString code = outcome(false);
                if (!code.startsWith(QStringLiteral("error")))
                    store(db, table, code);
            } else {
                clock.advanceSeconds(24 * 3600 * (1 + random.bounded(2)));
            }

            // The kept row, when there is one for these settings, holds the
            // statement's maximum (so does a row kept ahead for a new day).
            const bool kept
                = db.count(QStringLiteral("xt_codemax"), QStringLiteral("ruleid=") + QString::number(Rule)) > 0;
            // The order matters. The plain search leaves nothing behind, the call outside a
            // transaction reads whatever row exists, the one inside may create a row and commits
            // it, and the last must then read that row and still agree. Whether a row existed is
            // noted before all of them, as they could create it.
            const QString expected = literalOutcome();
            const QString outside = outcome(false);
            const QString inside = outcome(true);
            const QString after = outcome(false);
            if (kept)
                ++keptUsed;
            // Names the seed, the step and the rule settings, so that a mismatch can be traced to
            // the change that caused it.
            const QString where = QStringLiteral("seed %1 round %2 step %3 rule %4/%5/%6/%7 notype %8")
                                      .arg(seed)
                                      .arg(round)
                                      .arg(step)
                                      .arg(rule.billmark, rule.codetype, rule.startno, table)
                                      .arg(rule.notype);
            QVERIFY2(outside == expected, qPrintable(where + ": " + outside + " <> " + expected));
            QVERIFY2(inside == expected, qPrintable(where + ": " + inside + " <> " + expected));
            QVERIFY2(after == expected, qPrintable(where + ": " + after + " <> " + expected));
        }
    }
    // Most steps after the first of a round must have been answered from
    // a kept row, or this test proves nothing.
    QVERIFY2(keptUsed > Rounds * 25 / 2, qPrintable(QString::number(keptUsed)));
}

// Supplies main() with an application object and runs the class. The moc output is included below
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestBillNumbering)
#include "test_bill_numbering.moc"
