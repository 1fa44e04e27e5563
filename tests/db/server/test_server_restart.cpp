// The database server restarting under a station that stays open: the
// cluster of the tests (scripts/test-server.sh) is really stopped and
// started again while the station's connections are open. Runs on the test
// server only, and alone (every session of the cluster ends).
#include "core/ShareDM.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

namespace {

// The folder of the test server's cluster: the host of KELVO_TEST_SERVER is
// the folder of its socket, which is the folder test-server.sh was given.
QString clusterFolder()
{
    const QString host = db::ConnectionString::parse(qEnvironmentVariable("KELVO_TEST_SERVER")).value("Server");
    return QFileInfo(host + "/data/postmaster.pid").exists() ? host : QString();
}

// Stops the cluster at once (as a restart at a site ends every session)
// and waits until it accepts connections again.
void restartServer()
{
    QProcess script;
    script.start(
        QStringLiteral("bash"), {QStringLiteral(TEST_SERVER_SCRIPT), QStringLiteral("restart"), clusterFolder()});
    QVERIFY(script.waitForFinished(120000));
    QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0,
        script.readAllStandardError().constData());
}

QString messageOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const db::DbError& e) {
        return e.message();
    }
    return QString();
}

const QString Lost = QStringLiteral("连接中断");

} // namespace

class TestServerRestart : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (clusterFolder().isEmpty())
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
            restartServer();
            const QString message
                = messageOf([&] { c.execute("insert into aa_unit(unitid,name)values(51,'重启后')"); });
            QVERIFY2(message.contains(Lost) && message.contains("所做的修改都没有保存"), qPrintable(message));
            QVERIFY(messageOf([&] { t.commit(); }).contains(Lost));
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
        restartServer();
        if (work == "look-up") {
            QCOMPARE(db.scalar("select name from aa_unit where unitid=1"), QStringLiteral("吨"));
        } else if (work == "save") {
            const QString message = messageOf([&] {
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
        // more than the wire holds at once, so the server is still sending
        // when it stops
        const int total = 300000;
        ShareDM1->ShareConn.executeNative(
            QStringLiteral("insert into aa_unit(unitid,name) select g, repeat('单位',40)||g from "
                           "generate_series(1,%1) g")
                .arg(total));
        auto list = NewListQuery();
        list->setSql("select unitid, name from aa_unit order by unitid");
        list->open();
        int walked = 0;
        for (; walked < 100; ++walked)
            list->next();
        restartServer();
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
};

QTEST_GUILESS_MAIN(TestServerRestart)
#include "test_server_restart.moc"
