// Two stations adding operators at the same moment, each leaving the code
// to rule 1: no key and no code is given twice.
#include "support/TestDatabase.h"

#include <QProcess>
#include <QSet>
#include <QtTest>

class TestStaffProcesses : public QObject {
    Q_OBJECT
private slots:
    void twoStationsNeverShareAKeyOrACode()
    {
        TestDatabase db;
        constexpr int perWorker = 40;
        QProcess a, b;
        a.start(STAFF_WORKER, {db.dir(), QString::number(perWorker), "甲"});
        b.start(STAFF_WORKER, {db.dir(), QString::number(perWorker), "乙"});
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
        QSet<QString> codes;
        for (QProcess* p : {&a, &b})
            for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
                if (!line.isEmpty()) {
                    const QList<QByteArray> parts = line.split(' ');
                    keys.insert(parts[0].toInt());
                    codes.insert(QString::fromUtf8(parts[1]));
                }
        QCOMPARE(keys.size(), 2 * perWorker);
        QCOMPARE(codes.size(), 2 * perWorker);
        QVERIFY(!codes.contains("YG0001"));
        QCOMPARE(db.count("aa_staff"), 1 + 2 * perWorker);
        QCOMPARE(db.scalar("select count(distinct tablecode) from aa_staff").toInt(), 1 + 2 * perWorker);
        QCOMPARE(db.scalar("select maxkey from xt_tablekey where tablename='aa_staff'").toInt(), 1 + 2 * perWorker);
        // both really ran at the same time: their keys interleave
        QVERIFY(db.count("aa_staff", "name like '甲%' and staffid>" + QString::number(1 + perWorker)) > 0);
        QVERIFY(db.count("aa_staff", "name like '乙%' and staffid>" + QString::number(1 + perWorker)) > 0);
    }
};

QTEST_GUILESS_MAIN(TestStaffProcesses)
#include "test_staff_processes.moc"
