#include "base/Clock.h"
#include "core/LoggedOperator.h"
#include "core/OpLog.h"
#include "core/ShareDM.h"
#include "db/Connection.h"
#include "db/Query.h"

#include "support/ScriptedMessageBoxes.h"
#include "support/TestDatabase.h"

#include <QTest>

class TestOpLog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void firstRowGetsKeyOne();
    void textsStoredAsTyped_data();
    void textsStoredAsTyped();
    void rolledBackCallerLeavesNothing();
    void callerTransactionStaysOpen();
    void ownTransactionCommits();
    void failureIsSwallowed_data();
    void failureIsSwallowed();
    void failedRowLeavesTheCallersWork();
    void dateTimeText_data();
    void dateTimeText();

private:
    static QString column(TestDatabase& db, const QString& name, int logId);
};

void TestOpLog::init() { loggedOperator().name = QStringLiteral("张三"); }

QString TestOpLog::column(TestDatabase& db, const QString& name, int logId)
{
    return db.scalar(
        QStringLiteral("select ") + name + QStringLiteral(" from xt_log where logid=") + QString::number(logId));
}

void TestOpLog::firstRowGetsKeyOne()
{
    TestDatabase db;
    FixedClock clock(QDateTime(QDate(2014, 5, 20), QTime(9, 30, 0)));
    ScopedClock scoped(clock);
    QCOMPARE(db.count(QStringLiteral("xt_tablekey"), QStringLiteral("tablename='xt_log'")), 0);

    WriteOpLog(ProgramConnection(), true, QStringLiteral("【新增】单据"), QStringLiteral("20140520-0001"), 7, 1);

    QCOMPARE(db.count(QStringLiteral("xt_log")), 1);
    QCOMPARE(column(db, QStringLiteral("opname"), 1), QStringLiteral("张三"));
    QCOMPARE(column(db, QStringLiteral("opdate"), 1), QStringLiteral("2014-05-20 09:30:00"));
    QCOMPARE(column(db, QStringLiteral("opcontent"), 1), QStringLiteral("【新增】单据"));
    QCOMPARE(column(db, QStringLiteral("billcode"), 1), QStringLiteral("20140520-0001"));
    QCOMPARE(column(db, QStringLiteral("billid"), 1), QStringLiteral("7"));
    QCOMPARE(column(db, QStringLiteral("logflag"), 1), QStringLiteral("1"));
    QCOMPARE(db.scalar(QStringLiteral("select maxkey from xt_tablekey where tablename='xt_log'")), QStringLiteral("1"));

    WriteOpLog(ProgramConnection(), true, QStringLiteral("【打印】单据"), QString(), 7, 1);
    QCOMPARE(column(db, QStringLiteral("opcontent"), 2), QStringLiteral("【打印】单据"));
    QCOMPARE(column(db, QStringLiteral("billcode"), 2), QString());
}

void TestOpLog::textsStoredAsTyped_data()
{
    QTest::addColumn<QString>("opname");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("billCode");

    QTest::newRow("quote in name") << QStringLiteral("O'Brien") << QStringLiteral("【修改】单据")
                                   << QStringLiteral("A-0001");
    QTest::newRow("quotes in bill number")
        << QStringLiteral("李四") << QStringLiteral("【删除】单据") << QStringLiteral("A'B''C'");
    QTest::newRow("statement-like text") << QStringLiteral("x'); delete from xt_log; --") << QStringLiteral("'")
                                         << QStringLiteral("--");
}

void TestOpLog::textsStoredAsTyped()
{
    QFETCH(QString, opname);
    QFETCH(QString, operation);
    QFETCH(QString, billCode);
    TestDatabase db;
    loggedOperator().name = opname;

    WriteOpLog(ProgramConnection(), true, operation, billCode, 3, 1);

    QCOMPARE(db.count(QStringLiteral("xt_log")), 1);
    QCOMPARE(column(db, QStringLiteral("opname"), 1), opname);
    QCOMPARE(column(db, QStringLiteral("opcontent"), 1), operation);
    QCOMPARE(column(db, QStringLiteral("billcode"), 1), billCode);
}

void TestOpLog::rolledBackCallerLeavesNothing()
{
    TestDatabase db;
    db::Connection& conn = ShareDM1->ShareConn;

    conn.beginTrans();
    WriteOpLog(ProgramConnection(), false, QStringLiteral("【新增】单据"), QStringLiteral("A-0001"), 5, 1);
    QCOMPARE(db.count(QStringLiteral("xt_log")), 1); // seen inside the transaction
    conn.rollbackTrans();

    QCOMPARE(db.count(QStringLiteral("xt_log")), 0);
    QCOMPARE(db.count(QStringLiteral("xt_tablekey"), QStringLiteral("tablename='xt_log'")), 0);

    // The key allocation went with it: the next row gets 1 again.
    WriteOpLog(ProgramConnection(), true, QStringLiteral("【新增】单据"), QStringLiteral("A-0001"), 5, 1);
    QCOMPARE(db.scalar(QStringLiteral("select logid from xt_log")), QStringLiteral("1"));
}

void TestOpLog::callerTransactionStaysOpen()
{
    TestDatabase db;
    db::Connection& conn = ShareDM1->ShareConn;
    db::Connection other;
    other.setConnectionString(db.connectionString());
    other.open();
    auto rowsSeenByOther = [&] {
        db::Query q(&other);
        q.setSql(QStringLiteral("select count(*) from xt_log"));
        q.open();
        return q.field(0).asInteger();
    };

    conn.beginTrans();
    WriteOpLog(ProgramConnection(), false, QStringLiteral("【修改】单据"), QStringLiteral("A-0002"), 9, 1);
    // Neither committed nor ended: the caller decides.
    QCOMPARE(conn.transactionLevel(), 1);
    QCOMPARE(rowsSeenByOther(), 0);
    conn.commitTrans();
    QCOMPARE(rowsSeenByOther(), 1);
}

void TestOpLog::ownTransactionCommits()
{
    TestDatabase db;
    db::Connection other;
    other.setConnectionString(db.connectionString());
    other.open();

    WriteOpLog(ProgramConnection(), true, QStringLiteral("【删除】单据"), QStringLiteral("A-0003"), 11, 1);

    QCOMPARE(ShareDM1->ShareConn.transactionLevel(), 0);
    db::Query q(&other);
    q.setSql(QStringLiteral("select billid from xt_log where logid=1"));
    q.open();
    QVERIFY(!q.eof());
    QCOMPARE(q.field(0).asInteger(), 11);
}

void TestOpLog::failureIsSwallowed_data()
{
    QTest::addColumn<bool>("ownTransaction");
    QTest::newRow("own transaction") << true;
    QTest::newRow("caller's transaction") << false;
}

void TestOpLog::failureIsSwallowed()
{
    QFETCH(bool, ownTransaction);
    TestDatabase db;
    ScriptedMessageBoxes boxes;
    db::Connection& conn = ShareDM1->ShareConn;
    // A row that already holds logid 1 makes the insert fail.
    db.exec(QStringLiteral("insert into xt_log(logid,opname)values(1,'old')"));

    if (!ownTransaction)
        conn.beginTrans();
    WriteOpLog(ProgramConnection(), ownTransaction, QStringLiteral("【新增】单据"), QStringLiteral("A-0004"), 1, 1);

    QVERIFY(boxes.shown().isEmpty());
    QCOMPARE(conn.transactionLevel(), ownTransaction ? 0 : 1);
    if (!ownTransaction)
        conn.rollbackTrans();
    QCOMPARE(db.count(QStringLiteral("xt_log")), 1);
    QCOMPARE(db.scalar(QStringLiteral("select opname from xt_log")), QStringLiteral("old"));
    QCOMPARE(db.count(QStringLiteral("xt_tablekey"), QStringLiteral("tablename='xt_log'")), 0);
}

// The caller's own writes around a row that cannot be written are
// committed; the failed row takes its key with it.
void TestOpLog::failedRowLeavesTheCallersWork()
{
    TestDatabase db;
    db.refuseWrites(QStringLiteral("insert"), QStringLiteral("xt_log"));
    db::Connection& conn = ShareDM1->ShareConn;
    {
        db::Transaction t(conn);
        conn.execute(QStringLiteral("insert into aa_unit(unitid,name)values(1,'前')"));
        WriteOpLog(ProgramConnection(), false, QStringLiteral("【新增】单据"), QStringLiteral("A-0005"), 1, 1);
        conn.execute(QStringLiteral("insert into aa_unit(unitid,name)values(2,'后')"));
        t.commit();
    }
    QCOMPARE(db.count(QStringLiteral("aa_unit")), 2);
    QCOMPARE(db.count(QStringLiteral("xt_log")), 0);
    QCOMPARE(db.count(QStringLiteral("xt_tablekey"), QStringLiteral("tablename='xt_log'")), 0);
}

void TestOpLog::dateTimeText_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("text");
    QTest::newRow("morning") << QDateTime(QDate(2014, 5, 20), QTime(8, 5, 0)) << QStringLiteral("2014-05-20 08:05:00");
    QTest::newRow("evening") << QDateTime(QDate(2014, 1, 2), QTime(20, 5, 9)) << QStringLiteral("2014-01-02 20:05:09");
    QTest::newRow("midnight") << QDateTime(QDate(2015, 12, 31), QTime(0, 0, 1))
                              << QStringLiteral("2015-12-31 00:00:01");
}

void TestOpLog::dateTimeText()
{
    QFETCH(QDateTime, at);
    QFETCH(QString, text);
    TestDatabase db;
    FixedClock clock(at);
    ScopedClock scoped(clock);

    WriteOpLog(ProgramConnection(), true, QStringLiteral("【打印】单据"), QStringLiteral("A-0005"), 2, 1);

    QCOMPARE(column(db, QStringLiteral("opdate"), 1), text);
}

QTEST_MAIN(TestOpLog)
#include "test_oplog.moc"
