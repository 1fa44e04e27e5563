// The database server restarting under a station that stays open: the
// cluster of the tests (scripts/test-server.sh) is really stopped and
// started again while the station's connections are open. Runs on the test
// server only, and alone (every session of the cluster ends).
#include "core/ListModel.h"
#include "core/ShareDM.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestServer.h"
#include "support/TestDatabase.h"
#include "ui/ListBinding.h"
#include "ui/ListExport.h"

#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Lost = QStringLiteral("连接中断");

// More rows than the wire holds at once, so that the server is still
// sending when it stops.
constexpr int ManyRows = 300000;

void fillUnits(int rows)
{
    ShareDM1->ShareConn.executeNative(
        QStringLiteral("insert into aa_unit(unitid,name) select g, repeat('单位',40)||g from generate_series(1,%1) g")
            .arg(rows));
}

} // namespace

class TestServerRestart : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (TestClusterFolder().isEmpty())
            QSKIP("the test server is not a cluster of scripts/test-server.sh on this machine");
    }

    // A transaction open while the server restarts: its next statement and
    // its commit fail with the message of a lost connection, nothing of it
    // is kept, and the station goes on once it is rolled back.
    void transactionAcrossRestartKeepsNothing()
    {
        TestDatabase db;
        db::Connection& c = ShareDM1->ShareConn;
        {
            db::Transaction t(c);
            c.execute("insert into aa_unit(unitid,name)values(50,'重启前')");
            RestartTestServer();
            const QString message
                = DbErrorMessage([&] { c.execute("insert into aa_unit(unitid,name)values(51,'重启后')"); });
            QVERIFY2(message.contains(Lost) && message.contains("所做的修改都没有保存"), qPrintable(message));
            // the connection was found gone before the COMMIT: certain, not unknown
            bool unknown = false;
            try {
                t.commit();
            } catch (const db::DbCommitUnknownError&) {
                unknown = true;
            } catch (const db::DbError& e) {
                QVERIFY(e.message().contains(Lost));
            }
            QVERIFY(!unknown);
        }
        QCOMPARE(c.transactionLevel(), 0);
        QCOMPARE(db.count("aa_unit"), 0);
        {
            db::Transaction t(c);
            c.execute("insert into aa_unit(unitid,name)values(52,'再保存')");
            t.commit();
        }
        QCOMPARE(db.scalar("select name from aa_unit"), QStringLiteral("再保存"));
    }

    // The first thing a station does after the server restarted, while it
    // was idle, works at the first attempt: a look-up, a save, a list.
    void firstStatementAfterRestartWorks_data()
    {
        QTest::addColumn<QString>("work");
        QTest::newRow("look-up") << "look-up";
        QTest::newRow("save") << "save";
        QTest::newRow("list") << "list";
    }

    void firstStatementAfterRestartWorks()
    {
        QFETCH(QString, work);
        TestDatabase db;
        db::Connection& c = ShareDM1->ShareConn;
        c.execute("insert into aa_unit(unitid,name)values(1,'吨')");
        // the list reader has been used before, so it too has a session
        // that the restart ends
        {
            auto list = NewListQuery();
            list->setSql("select name from aa_unit");
            list->open();
            QCOMPARE(list->fieldByName("name").asString(), QStringLiteral("吨"));
        }
        RestartTestServer();
        if (work == "look-up") {
            QCOMPARE(db.scalar("select name from aa_unit where unitid=1"), QStringLiteral("吨"));
        } else if (work == "save") {
            const QString message = DbErrorMessage([&] {
                db::Transaction t(c);
                c.execute("insert into aa_unit(unitid,name)values(2,'千克')");
                t.commit();
            });
            QVERIFY2(message.isEmpty(), qPrintable(message));
            QCOMPARE(db.count("aa_unit"), 2);
        } else {
            auto list = NewListQuery();
            list->setSql("select name from aa_unit order by unitid");
            list->open();
            QVERIFY(!list->eof());
            QCOMPARE(list->fieldByName("name").asString(), QStringLiteral("吨"));
        }
    }

    // A list being walked while the server restarts says that the
    // connection was lost instead of ending early as if that were all; the
    // next list reads everything again.
    void listPartWayReportsTheLoss()
    {
        TestDatabase db;
        const int total = ManyRows;
        fillUnits(total);
        auto list = NewListQuery();
        list->setSql("select unitid, name from aa_unit order by unitid");
        list->open();
        int walked = 0;
        for (; walked < 100; ++walked)
            list->next();
        RestartTestServer();
        QString message;
        try {
            for (; !list->eof(); list->next())
                ++walked;
        } catch (const db::DbError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(Lost), qPrintable(QStringLiteral("%1 rows, %2").arg(walked).arg(message)));
        QVERIFY(walked < total);
        QVERIFY(list->eof());
        list.reset();

        auto again = NewListQuery();
        again->setSql("select count(*) from aa_unit");
        again->open();
        QCOMPARE(again->field(0).asInteger(), total);
    }

    // A list window whose rows stop coming says so, keeps the counted
    // total, and exports nothing rather than part of the list.
    void listWindowSaysItsRowsBrokeOff()
    {
        TestDatabase db;
        fillUnits(ManyRows);
        ScriptedMessageBoxes boxes;
        ScriptedFileDialogs dialogs;
        ListModel model;
        model.setColumns({{QStringLiteral("name"), QStringLiteral("名称")}}, {QStringLiteral("unitid")});
        model.setBatchSize(100);
        QTableView view;
        new ListBinding(&view, &model, QStringLiteral("unitid"), 0);
        QVERIFY(model.load("select unitid, name from aa_unit order by unitid", "select count(*) from aa_unit"));
        QCOMPARE(model.totalCount(), ManyRows);
        RestartTestServer();
        QVERIFY(!model.fetchAll([](int) { return true; }));
        QVERIFY(model.allRead());
        QVERIFY(model.rowCount() < ManyRows);
        QVERIFY2(model.readError().contains(Lost), qPrintable(model.readError()));
        QCOMPARE(model.totalCount(), ManyRows);
        QTRY_COMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().startsWith(
                     QStringLiteral("列表没有读完，只显示了已读到的 %1 行。").arg(model.rowCount()))
                && boxes.texts().first().contains(Lost),
            qPrintable(boxes.texts().first()));

        QTemporaryDir out;
        for (const QString& name : {QStringLiteral("units.csv"), QStringLiteral("units.xlsx")}) {
            dialogs.setNextChoice(FileChoice{out.filePath(name), QString()});
            QCOMPARE(ui::ExportListView(&view), QString());
            QVERIFY(!QFile::exists(out.filePath(name)));
            QVERIFY2(boxes.texts().last().startsWith(QStringLiteral("导出失败：")), qPrintable(boxes.texts().last()));
            QVERIFY(boxes.texts().last().contains(QStringLiteral("列表没有读完：")));
        }
        // a new load reads the whole list again
        QVERIFY(model.load("select unitid, name from aa_unit order by unitid", "select count(*) from aa_unit"));
        QVERIFY(model.fetchAll([](int) { return true; }));
        QCOMPARE(model.rowCount(), ManyRows);
        QVERIFY(model.readError().isEmpty());
    }
};

QTEST_MAIN(TestServerRestart)
#include "test_server_restart.moc"
