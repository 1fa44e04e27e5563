#include "base/Clock.h"
#include "core/ShareDM.h"
#include "core/SqlRoutines.h"
#include "db/DbError.h"
#include "printing/BillCodeRule.h"
#include "printing/BillNumbering.h"

#include "support/TestDatabase.h"

#include <QTest>

// Rule 9 is the rule under test; the prepared rules 1 (staff) and 2 (bills)
// are used as they come.
class TestBillNumbering : public QObject {
    Q_OBJECT
private slots:
    void firstCode_data();
    void firstCode();
    void preparedRules();
    void nextCode_data();
    void nextCode();
    void dayChange_data();
    void dayChange();
    void reservesNothing();
    void insideCallerTransaction();
    void missingRule();

private:
    static const int Rule = 9;
    static QDate day() { return QDate(2014, 5, 20); }
    static void setRule(TestDatabase& db, const BillCodeRule& rule);
    static void store(TestDatabase& db, const QString& table, const QString& code);
};

Q_DECLARE_METATYPE(BillCodeRule)

namespace {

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

QString quoted(const QString& text) { return QLatin1Char('\'') + QuoteSql(text) + QLatin1Char('\''); }

} // namespace

void TestBillNumbering::setRule(TestDatabase& db, const BillCodeRule& r)
{
    db.exec(QStringLiteral("delete from xt_billconfig where billconfigid=") + QString::number(Rule));
    db.exec(QStringLiteral("insert into xt_billconfig(billconfigid,billtype,billmark,codetype,separator,startno,"
                           "tablename,dateseparator,notype)values(")
        + QString::number(Rule) + QStringLiteral(",'测试',") + quoted(r.billmark) + QLatin1Char(',')
        + quoted(r.codetype) + QLatin1Char(',') + quoted(r.separator) + QLatin1Char(',') + quoted(r.startno)
        + QLatin1Char(',') + quoted(r.tablename) + QLatin1Char(',')
        + (r.dateseparator ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(',')
        + (r.notype ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')'));
}

void TestBillNumbering::store(TestDatabase& db, const QString& table, const QString& code)
{
    if (table == QStringLiteral("aa_staff")) {
        const int id = db.scalar(QStringLiteral("select max(staffid) from aa_staff")).toInt() + 1;
        db.exec(QStringLiteral("insert into aa_staff(staffid,tablecode,name)values(") + QString::number(id)
            + QLatin1Char(',') + quoted(code) + QStringLiteral(",'员工')"));
    } else {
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
    QTest::newRow("年") << makeRule("A", "年", d, "0001", true) << QStringLiteral("A-2014-0001");
    QTest::newRow("年月, dot") << makeRule("A", "年月", ".", "001", true) << QStringLiteral("A.2014.05.001");
    QTest::newRow("月年") << makeRule("A", "月年", d, "0001") << QStringLiteral("A-052014-0001");
    QTest::newRow("月年, date separator") << makeRule("A", "月年", d, "0001", true) << QStringLiteral("A-05-2014-0001");
    QTest::newRow("月日年, no separator")
        << makeRule("JL", "月日年", "", "0001", true) << QStringLiteral("JL052020140001");
    QTest::newRow("自定义") << makeRule("A", "自定义", d, "0001") << QStringLiteral("A-0001");
    QTest::newRow("unknown type") << makeRule("A", "日", d, "0001") << QStringLiteral("A-0001");
    QTest::newRow("type compared exactly") << makeRule("A", "年月日 ", d, "0001") << QStringLiteral("A-0001");
    QTest::newRow("自定义, empty mark") << makeRule("", "自定义", "", "0001") << QStringLiteral("0001");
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
    FixedClock clock(QDateTime(day(), QTime(10, 0)));
    ScopedClock scoped(clock);
    setRule(db, rule);

    QCOMPARE(NewBillCode(Rule), code);
    if (rule.tablename == QStringLiteral("ss_sale"))
        QCOMPARE(BillCodeExample(rule, day()), code);
}

void TestBillNumbering::preparedRules()
{
    TestDatabase db; // prepared on 2014-05-20
    FixedClock clock(QDateTime(day(), QTime(10, 0)));
    ScopedClock scoped(clock);
    const QString example = db.scalar(QStringLiteral("select example from xt_billconfig where billconfigid=2"));

    QCOMPARE(NewBillCode(2), example);
    QCOMPARE(NewBillCode(2), QStringLiteral("201405200001"));
    QCOMPARE(NewBillCode(1), QStringLiteral("YG0002"));
}

void TestBillNumbering::nextCode_data()
{
    QTest::addColumn<BillCodeRule>("rule");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("code");

    const QString d = QStringLiteral("-");
    const BillCodeRule daily = makeRule("A", "年月日", d, "0001", false, true);
    const BillCodeRule running = makeRule("A", "年月日", d, "0001", false, false);
    const BillCodeRule bare = makeRule("", "自定义", "", "0001");

    QTest::newRow("short stored code") << bare << QStringList{"12"} << QStringLiteral("0013");
    QTest::newRow("short code, running") << running << QStringList{"7"} << QStringLiteral("A-20140520-0008");
    QTest::newRow("ten after nine") << running << QStringList{"A-20140520-0009", "A-20140520-0010"}
                                    << QStringLiteral("A-20140520-0011");
    QTest::newRow("running across dates")
        << running << QStringList{"A-20140519-0007", "B-20130101-0002"} << QStringLiteral("A-20140520-0008");
    QTest::newRow("daily, other days only")
        << daily << QStringList{"A-20140519-0007"} << QStringLiteral("A-20140520-0001");
    QTest::newRow("daily, today") << daily << QStringList{"A-20140519-0007", "A-20140520-0003"}
                                  << QStringLiteral("A-20140520-0004");
    // The prefix is looked for anywhere in the code.
    QTest::newRow("daily, prefix inside")
        << daily << QStringList{"XA-20140520-0005"} << QStringLiteral("A-20140520-0006");
    QTest::newRow("daily, mark letter case")
        << daily << QStringList{"a-20140520-0004"} << QStringLiteral("A-20140520-0005");
    QTest::newRow("ending in a letter") << running << QStringList{"A-20140520-0005", "A-20140520-001X"}
                                        << QStringLiteral("A-20140520-0001");
    QTest::newRow("bare ending in a letter") << bare << QStringList{"0003", "X"} << QStringLiteral("0001");
    QTest::newRow("outgrows width 2") << makeRule("", "自定义", "", "01") << QStringList{"98", "99"}
                                      << QStringLiteral("100");
    QTest::newRow("outgrows width 3") << makeRule("A", "年", d, "001", false, true) << QStringList{"A-2014-999"}
                                      << QStringLiteral("A-2014-1000");
    QTest::newRow("width 8") << makeRule("A", "自定义", d, "00000001") << QStringList{"A-00000099"}
                             << QStringLiteral("A-00000100");
    QTest::newRow("width 8 outgrown") << makeRule("A", "自定义", d, "00000001") << QStringList{"A-99999999"}
                                      << QStringLiteral("A-100000000");
    QTest::newRow("empty mark, whole column")
        << bare << QStringList{"0001", "0002", "B-0001"} << QStringLiteral("0002");
    QTest::newRow("empty mark, bare codes") << bare << QStringList{"0001", "0002"} << QStringLiteral("0003");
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
    for (const QString& c : stored)
        store(db, rule.tablename, c);

    QCOMPARE(NewBillCode(Rule), code);
}

void TestBillNumbering::dayChange_data()
{
    QTest::addColumn<bool>("notype");
    QTest::addColumn<QString>("nextDay");
    QTest::newRow("daily sequence") << true << QStringLiteral("JL-20140521-0001");
    QTest::newRow("running sequence") << false << QStringLiteral("JL-20140521-0003");
}

void TestBillNumbering::dayChange()
{
    QFETCH(bool, notype);
    QFETCH(QString, nextDay);
    TestDatabase db;
    FixedClock clock(QDateTime(day(), QTime(23, 59, 58)));
    ScopedClock scoped(clock);
    setRule(db, makeRule("JL", "年月日", "-", "0001", false, notype));

    QCOMPARE(NewBillCode(Rule), QStringLiteral("JL-20140520-0001"));
    store(db, "ss_sale", QStringLiteral("JL-20140520-0001"));
    QCOMPARE(NewBillCode(Rule), QStringLiteral("JL-20140520-0002"));
    store(db, "ss_sale", QStringLiteral("JL-20140520-0002"));

    clock.advanceSeconds(3);
    QCOMPARE(NewBillCode(Rule), nextDay);
}

void TestBillNumbering::reservesNothing()
{
    TestDatabase db;
    FixedClock clock(QDateTime(day(), QTime(10, 0)));
    ScopedClock scoped(clock);
    store(db, "ss_sale", QStringLiteral("201405200004"));
    const int keys = db.count(QStringLiteral("xt_tablekey"));

    const QString first = NewBillCode(2);
    QCOMPARE(NewBillCode(2), first);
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
    QCOMPARE(NewBillCode(2), QStringLiteral("201405200002"));
    QCOMPARE(conn.transactionLevel(), 1);
    conn.rollbackTrans();

    QCOMPARE(NewBillCode(2), QStringLiteral("201405200001"));
}

void TestBillNumbering::missingRule()
{
    TestDatabase db;
    db::Connection& conn = ShareDM1->ShareConn;

    QVERIFY_THROWS_EXCEPTION(db::DbError, NewBillCode(99));

    // Inside a save the failure reaches the caller, whose transaction is
    // still open for it to roll back.
    conn.beginTrans();
    store(db, "ss_sale", QStringLiteral("X"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, NewBillCode(99));
    QCOMPARE(conn.transactionLevel(), 1);
    conn.rollbackTrans();
    QCOMPARE(db.count(QStringLiteral("ss_sale")), 0);
}

QTEST_MAIN(TestBillNumbering)
#include "test_bill_numbering.moc"
