// Two processes allocating keys on one file never get the same key.
#include "support/TestDatabase.h"

#include <QProcess>
#include <QSet>
#include <QtTest>

// Starts two worker processes on one database directory and waits until both have reported ready
// before it creates the file go, so that neither is still starting up when it appears. The keys
// they print are merged into one set, then checked together with the stored rows and the key
// counter.
class TestKeyProcesses : public QObject {
    Q_OBJECT
private slots:
    void twoProcessesNeverShareAKey()
    {
        TestDatabase db;
        constexpr int perWorker = 100;
        QProcess a, b;
        a.start(KEY_WORKER, {db.dir(), QString::number(perWorker), "A"});
        b.start(KEY_WORKER, {db.dir(), QString::number(perWorker), "B"});
        for (QProcess* p : {&a, &b}) {
            while (!p->canReadLine())
                QVERIFY(p->waitForReadyRead(60000));
            QCOMPARE(p->readLine(), QByteArray("ready\n"));
        }
        QFile go(db.dir() + "/go");
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QVERIFY(a.waitForFinished(120000));
        QVERIFY(b.waitForFinished(120000));
        QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
        QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());

        QSet<int> keys;
        for (QProcess* p : {&a, &b})
            for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    keys.insert(line.toInt());
        // A key printed twice collapses in the set, so 200 entries with minimum 1 and maximum 200
        // mean a run without gaps or repeats.
        QCOMPARE(keys.size(), 2 * perWorker);
        QCOMPARE(*std::min_element(keys.begin(), keys.end()), 1);
        QCOMPARE(*std::max_element(keys.begin(), keys.end()), 2 * perWorker);
        QCOMPARE(db.count("ss_sale"), 2 * perWorker);
        QCOMPARE(db.scalar("select maxkey from xt_tablekey where tablename='ss_sale'").toInt(), 2 * perWorker);
        // both really ran at the same time: their keys interleave
        QVERIFY(db.count("ss_sale", "carno='A' and saleid>" + QString::number(perWorker)) > 0);
        // Had A finished first, it would hold 1 to 100 and nothing above, so both letters need a
        // key over 100.
        QVERIFY(db.count("ss_sale", "carno='B' and saleid>" + QString::number(perWorker)) > 0);
    }
};

QTEST_GUILESS_MAIN(TestKeyProcesses)
#include "test_key_processes.moc"
