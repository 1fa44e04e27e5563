// A commit whose answer never comes back: the server goes away while a
// station's COMMIT is on its way, before or after the server wrote the
// commit. The connection says that the outcome is not known (never "not
// saved"), and tells which it was once the server answers again. Only the
// server has this state: on the file the commit runs in the station's own
// process, which either gets its answer or is gone with the transaction.
//
// Deterministic: the COMMIT is held inside the server, before its commit
// record by a deferred trigger that waits while a gate row stands
// (CommitGate), after it by a standby that never answers
// (CommitsAwaitAStandby); then the session is ended or the server
// restarted. Runs alone (it restarts the cluster and changes how it
// commits).
#include "core/ShareDM.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "support/TestDatabase.h"
#include "support/TestServer.h"

#include <QtTest>
#include <memory>
#include <optional>

namespace {

QString databaseName(const TestDatabase& db)
{
    return db::ConnectionString::parse(db.connectionString()).value(QStringLiteral("Database"));
}

} // namespace

class TestServerCommit : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (TestClusterFolder().isEmpty())
            QSKIP("the test server is not a cluster of scripts/test-server.sh on this machine");
    }

    void lostCommitIsReportedAsUnknownAndFoundOutLater_data()
    {
        QTest::addColumn<QString>("held"); // where the COMMIT waits
        QTest::addColumn<QString>("cut"); // how its session ends
        QTest::addColumn<bool>("committed");
        QTest::newRow("before the commit record, session ended") << "gate"
                                                                 << "terminate" << false;
        QTest::newRow("before the commit record, server restarted") << "gate"
                                                                    << "restart" << false;
        QTest::newRow("after the commit record, session ended") << "standby"
                                                                << "terminate" << true;
        QTest::newRow("after the commit record, server restarted") << "standby"
                                                                   << "restart" << true;
    }
    void lostCommitIsReportedAsUnknownAndFoundOutLater()
    {
        QFETCH(QString, held);
        QFETCH(QString, cut);
        QFETCH(bool, committed);
        TestDatabase db;
        db::Connection& c = ShareDM1->ShareConn;
        std::unique_ptr<CommitGate> gate;
        std::optional<CommitsAwaitAStandby> standby;
        if (held == "gate") {
            c.executeNative(WaitAtCommitTrigger(QStringLiteral("aa_unit")));
            gate = std::make_unique<CommitGate>(databaseName(db));
        } else
            standby.emplace();
        QString cutError;
        WaitInterrupter interrupter(
            databaseName(db), held == "gate" ? "PgSleep" : "SyncRep", QStringLiteral("COMMIT"), [&](int pid) {
            if (cut == "terminate")
                OnTestServer(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
            else
                cutError = RunTestServerScript(QStringLiteral("restart"));
        });

        qint64 transaction = 0;
        QString message;
        {
            db::Transaction t(c);
            c.execute("insert into aa_unit(unitid,name)values(1,'提交中')");
            try {
                t.commit();
            } catch (const db::DbCommitUnknownError& e) {
                transaction = e.transaction();
                message = e.message();
            }
        }
        QVERIFY2(interrupter.finish(), qPrintable(interrupter.error()));
        QVERIFY2(cutError.isEmpty(), qPrintable(cutError));
        gate.reset();
        standby.reset();
        QVERIFY2(transaction != 0, "the commit did not end as unknown");
        QVERIFY2(
            message.contains(QStringLiteral("无法确认是否已保存")) && !message.contains(QStringLiteral("没有保存")),
            qPrintable(message));
        QCOMPARE(c.transactionLevel(), 0);
        // asked again once the server answers (a new connection after the restart)
        QCOMPARE(
            c.commitOutcome(transaction), committed ? db::CommitOutcome::Committed : db::CommitOutcome::RolledBack);
        QCOMPARE(db.count("aa_unit", "unitid=1"), committed ? 1 : 0);
        // and the station goes on
        {
            db::Transaction t(c);
            c.execute("insert into aa_unit(unitid,name)values(2,'之后')");
            t.commit();
        }
        QCOMPARE(db.count("aa_unit", "unitid=2"), 1);
    }

    // A commit the server refused is a plain failure: nothing was kept.
    void refusedCommitIsNotUnknown()
    {
        TestDatabase db;
        db::Connection& c = ShareDM1->ShareConn;
        c.executeNative(QStringLiteral(
            "create function refuse_at_commit() returns trigger language plpgsql as $f$ begin "
            "raise exception 'refused at commit'; end $f$; "
            "create constraint trigger refuse_at_commit after insert on aa_unit deferrable initially deferred "
            "for each row execute function refuse_at_commit();"));
        bool unknown = false;
        QString message;
        {
            db::Transaction t(c);
            c.execute("insert into aa_unit(unitid,name)values(1,'被拒绝')");
            try {
                t.commit();
            } catch (const db::DbCommitUnknownError&) {
                unknown = true;
            } catch (const db::DbError& e) {
                message = e.message();
            }
        }
        QVERIFY(!unknown);
        QVERIFY2(message.contains(QStringLiteral("refused at commit")), qPrintable(message));
        QCOMPARE(c.transactionLevel(), 0);
        QCOMPARE(db.count("aa_unit"), 0);
    }
};

QTEST_MAIN(TestServerCommit)
#include "test_server_commit.moc"
