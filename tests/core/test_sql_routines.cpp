#include "core/ShareDM.h"
#include "core/SqlRoutines.h"
#include "db/DbError.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/SqlLiteral.h"
#include "support/TestDatabase.h"

#include <QtTest>

class TestSqlRoutines : public QObject {
    Q_OBJECT
private slots:
    void quoteSql_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("name") << "O'Brien"
                              << "O''Brien";
        QTest::newRow("three quotes") << "'''"
                                      << "''''''";
        QTest::newRow("nothing to do") << "苏A 12345"
                                       << "苏A 12345";
        QTest::newRow("other quotes untouched") << "\"#%_"
                                                << "\"#%_";
    }
    void quoteSql()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(QuoteSql(text), quoted);
    }

    void quotedTextRoundTrips()
    {
        TestDatabase db;
        const QString nasty = QStringLiteral("a' or '1'='1; --#true#");
        QVERIFY(UpdateWhere(ProgramConnection(), "aa_staff", "name='" + QuoteSql(nasty) + "'", "staffid=1"));
        db::Query q(&ProgramConnection());
        QVERIFY(OpenTable(q, "aa_staff", "name", "staffid asc", " and name='" + QuoteSql(nasty) + "'"));
        QVERIFY(!q.eof());
        QCOMPARE(q.fieldByName("name").asString(), nasty);
    }

    void boundValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes and statement words") << QStringLiteral("a' or '1'='1; --#true#");
        QTest::newRow("backslash") << QStringLiteral("C:\\temp\\'x");
        QTest::newRow("wildcards") << QStringLiteral("50%_off");
        QTest::newRow("a question mark") << QStringLiteral("who?");
        QTest::newRow("empty") << QString();
    }
    // Every routine binds the values it is given: the text is stored and
    // found as it is, whatever it holds.
    void boundValues()
    {
        QFETCH(QString, text);
        TestDatabase db;
        QVERIFY(UpdateWhere(ProgramConnection(), "aa_staff", "name=?", "staffid=?", {text, 1}));
        db::Query q(&ProgramConnection());
        QVERIFY(OpenTable(q, "aa_staff", "name", "staffid asc", " and name=?", {text}));
        QVERIFY(!q.eof());
        QCOMPARE(q.fieldByName("name").asString(), text);

        const int key = InsertRecord(ProgramConnection(), "aa_unit", "name,namecode,unitid", "?,?", {text, text});
        QCOMPARE(key, 1);
        QCOMPARE(db.scalar("select namecode from aa_unit where unitid=1"), text);

        ColumnValues changes;
        changes.add("name", text + "2");
        changes.add("namecode", QStringLiteral("N"));
        {
            db::Transaction t(ShareDM1->ShareConn);
            ExecuteWrite(ProgramConnection(), changes.updateStatement("aa_unit", "unitid=?"),
                changes.values() + QVariantList{key});
            ColumnValues row;
            row.add("unitid", 2);
            row.add("name", text);
            ExecuteWrite(ProgramConnection(), row.insertStatement("aa_unit"), row.values());
            t.commit();
        }
        QCOMPARE(db.scalar("select name from aa_unit where unitid=1"), text + "2");
        QCOMPARE(db.scalar("select namecode from aa_unit where unitid=1"), QStringLiteral("N"));
        QVERIFY(DeleteWhere(ProgramConnection(), "aa_unit", "name=?", {text}));
        QCOMPARE(db.count("aa_unit"), 1);
    }

    void unstorableTextIsRefusedAndWritesNothing()
    {
        TestDatabase db;
        const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        QVERIFY(!UpdateWhere(ProgramConnection(), "aa_staff", "name=?", "staffid=?", {withNul, 1}));
        QVERIFY(!LastWriteError().isEmpty());
        QCOMPARE(InsertRecord(ProgramConnection(), "aa_unit", "name,unitid", "?", {withNul}), 0);
        QCOMPARE(db.count("aa_unit"), 0);
        QCOMPARE(db.count("xt_tablekey", "tablename='aa_unit'"), 0);
        QCOMPARE(db.scalar("select name from aa_staff where staffid=1"), QStringLiteral("系统管理员"));
        QVERIFY(!ShareDM1->ShareConn.inTransaction());
    }

    void openTableBuildsItsStatementAndFailsQuietly()
    {
        TestDatabase db;
        ScriptedMessageBoxes boxes;
        db::Query q(&ProgramConnection());
        QVERIFY(OpenTable(q, "xt_accountset a", "a.cfgkey", "a.accountsetid asc", ""));
        QCOMPARE(q.fieldByName("cfgkey").asString(), QStringLiteral("softname"));
        QVERIFY(OpenTable(q, "aa_staff", "*", "staffid asc", " and loginflag=true"));
        QCOMPARE(q.fieldByName("staffid").asInteger(), 1);
        QVERIFY(!OpenTable(q, "no_such_table", "*", "1", ""));
        QVERIFY(boxes.shown().isEmpty());
    }

    void deleteWhere()
    {
        TestDatabase db;
        for (int i = 1; i <= 3; ++i)
            db.exec(QStringLiteral("insert into aa_unit(unitid,name)values(%1,'站%1')").arg(i));
        QVERIFY(DeleteWhere(ProgramConnection(), "aa_unit", "unitid=2"));
        QCOMPARE(db.count("aa_unit"), 2);
        QVERIFY(DeleteWhere(ProgramConnection(), "aa_unit", ""));
        QCOMPARE(db.count("aa_unit"), 0);
        QVERIFY(!DeleteWhere(ProgramConnection(), "no_such_table", ""));
        QVERIFY(!ShareDM1->ShareConn.inTransaction());
    }

    void updateWhereFailureChangesNothing()
    {
        TestDatabase db;
        QVERIFY(!UpdateWhere(ProgramConnection(), "aa_staff", "no_such_column=1", "1=1"));
        QVERIFY(!ShareDM1->ShareConn.inTransaction());
        QVERIFY(UpdateWhere(ProgramConnection(), "aa_staff", "idlemin=5", "1=1"));
        QCOMPARE(db.scalar("select idlemin from aa_staff"), QStringLiteral("5"));
    }

    void failingRoutineLeavesTheCallersTransactionOpen()
    {
        TestDatabase db;
        db::Connection& c = ShareDM1->ShareConn;
        c.beginTrans();
        c.execute("insert into aa_unit(unitid,name)values(7,'外层')");
        QVERIFY(!DeleteWhere(ProgramConnection(), "no_such_table", "1=1"));
        QCOMPARE(c.transactionLevel(), 1);
        c.commitTrans();
        QCOMPARE(db.count("aa_unit"), 1);
    }

    void insertRecordAllocatesKeys()
    {
        TestDatabase db;
        QCOMPARE(InsertRecord(ProgramConnection(), "aa_unit", "name,namecode,unitid", "'一号站','YHZ'"), 1);
        QCOMPARE(db.scalar("select maxkey from xt_tablekey where tablename='aa_unit'"), QStringLiteral("1"));
        QCOMPARE(InsertRecord(ProgramConnection(), "aa_unit", "name,namecode,unitid", "'二号站','EHZ'"), 2);
        QCOMPARE(db.scalar("select name from aa_unit where unitid=2"), QStringLiteral("二号站"));
        // keys are never handed out twice, also after deletes
        QVERIFY(DeleteWhere(ProgramConnection(), "aa_unit", ""));
        QCOMPARE(InsertRecord(ProgramConnection(), "aa_unit", "name,namecode,unitid", "'三号站','SHZ'"), 3);
        // the prepared operator's counter goes on above it
        QCOMPARE(InsertRecord(ProgramConnection(), "aa_staff", "name,type,staffid", "'录入员','录入人'"), 2);
    }

    void failedInsertLeavesCounterUnchanged()
    {
        TestDatabase db;
        QCOMPARE(InsertRecord(ProgramConnection(), "aa_unit", "name,unitid", "'一号站'"), 1);
        QCOMPARE(InsertRecord(ProgramConnection(), "aa_unit", "name,no_such_column,unitid", "'二号站','x'"), 0);
        QCOMPARE(db.scalar("select maxkey from xt_tablekey where tablename='aa_unit'"), QStringLiteral("1"));
        // a table without a counter row gets none from a failed insert
        QCOMPARE(InsertRecord(ProgramConnection(), "xt_log", "no_such_column,logid", "1"), 0);
        QCOMPARE(db.count("xt_tablekey", "tablename='xt_log'"), 0);
        QVERIFY(!ShareDM1->ShareConn.inTransaction());
        QCOMPARE(InsertRecord(ProgramConnection(), "aa_unit", "name,unitid", "'二号站'"), 2);
    }

    void nextTableKeyInsideTheCallersTransaction()
    {
        TestDatabase db;
        db::Connection& c = ShareDM1->ShareConn;
        QVERIFY_THROWS_EXCEPTION(db::DbError, NextTableKey(ProgramConnection(), "ss_sale")); // outside a transaction
        c.beginTrans();
        QCOMPARE(NextTableKey(ProgramConnection(), "ss_sale"), 1);
        QCOMPARE(NextTableKey(ProgramConnection(), "ss_sale"), 2);
        c.rollbackTrans();
        QCOMPARE(db.count("xt_tablekey", "tablename='ss_sale'"), 0);
        c.beginTrans();
        QCOMPARE(NextTableKey(ProgramConnection(), "ss_sale"), 1);
        c.commitTrans();
        c.beginTrans();
        QCOMPARE(NextTableKey(ProgramConnection(), "ss_sale"), 2);
        c.commitTrans();
    }

    void subText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("result");
        QTest::newRow("to the end") << "ABCDE" << 4 << 10 << "DE";
        QTest::newRow("start 0") << "ABCDE" << 0 << 2 << "AB";
        QTest::newRow("start below 0 keeps count") << "ABCDE" << -3 << 2 << "AB";
        QTest::newRow("past the end") << "ABCDE" << 6 << 1 << "";
        QTest::newRow("count 0") << "ABCDE" << 1 << 0 << "";
        QTest::newRow("middle") << "一号站AB" << 2 << 2 << "号站";
    }
    void subText()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QString, result);
        QCOMPARE(SubText(text, start, count), result);
    }

    void trailingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("width");
        QTest::addColumn<int>("number");
        QTest::newRow("shorter than width") << "12"
                                            << "4" << 0;
        QTest::newRow("digits after a dash") << "AB-0012"
                                             << "4" << 12;
        QTest::newRow("ends in letters") << "12AB"
                                         << "4" << 0;
        QTest::newRow("all zeros") << "0000"
                                   << "4" << 0;
        QTest::newRow("only the last width count") << "9990012"
                                                   << "4" << 12;
        QTest::newRow("letter inside the tail") << "20140520A012"
                                                << "4" << 12;
        QTest::newRow("width 0") << "123"
                                 << "0" << 0;
    }
    void trailingNumber()
    {
        QFETCH(QString, text);
        QFETCH(QString, width);
        QFETCH(int, number);
        QCOMPARE(TrailingNumber(text, width), number);
    }

    void trailingNumberRejectsABadWidth()
    {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TrailingNumber("0012", "x"));
    }

    void padNumber_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("result");
        QTest::newRow("fifteen zeros") << "000000000000000" << 7
                                       << "00000000000000"
                                          "7";
        QTest::newRow("exact") << "0000" << 1234 << "1234";
        QTest::newRow("longer than the pattern") << "00" << 100 << "100";
        QTest::newRow("pattern characters kept") << "AB00" << 5 << "AB05";
    }
    void padNumber()
    {
        QFETCH(QString, pattern);
        QFETCH(int, n);
        QFETCH(QString, result);
        QCOMPARE(PadNumber(pattern, n), result);
    }
};

QTEST_MAIN(TestSqlRoutines)
#include "test_sql_routines.moc"
