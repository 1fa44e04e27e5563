// A station killed while it writes the day's backup never leaves the day
// without a whole copy: the earlier copy stays until the new one replaces
// it in one step.
#include "base/Clock.h"
#include "core/ShareDM.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "shell/ExitBackup.h"
#include "support/DeadRuns.h"
#include "support/KillDelays.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QThread>
#include <QtTest>

class TestExitBackupKills : public QObject {
    Q_OBJECT
private slots:
    void killedBackupsLeaveAWholeCopy()
    {
        TestDatabase db;
        QVERIFY(QDir(db.dir()).mkdir(QStringLiteral("自动备份数据")));
        // enough rows that a copy takes a moment
        ShareDM1->ShareConn.beginTrans();
        for (int i = 1; i <= 3000; ++i)
            db.exec(QStringLiteral("insert into ss_sale(saleid,carno,goodsname)values(%1,'车%1','%2')")
                        .arg(i)
                        .arg(QString(200, QLatin1Char('x'))));
        ShareDM1->ShareConn.commitTrans();
        const QDate today = Today();
        QVERIFY(shell::WriteExitBackup(ShareDM1->ShareConn, db.dir(), today));
        const QString target = shell::ExitBackupPath(db.dir(), today);

        constexpr int kills = 20;
        KillDelays delays;
        qint64 deadPid = 0;
        for (int i = 0; i < kills; ++i) {
            QProcess worker;
            worker.start(QStringLiteral(BACKUP_WORKER), {db.dir()});
            QVERIFY(worker.waitForStarted());
            deadPid = worker.processId();
            QVERIFY(worker.waitForReadyRead(10000));
            QThread::msleep(delays.next(5, 120));
            worker.kill();
            QVERIFY2(worker.waitForFinished(), qPrintable(delays.last()));

            // the day's copy is there and whole, whatever the kill interrupted
            QVERIFY2(QFile::exists(target), qPrintable(delays.last()));
            db::Connection copy;
            copy.open(target, db.password());
            db::Query q(&copy);
            q.setSql(QStringLiteral("select count(*) from ss_sale"));
            q.open();
            QVERIFY2(q.field(0).asInteger() == 3000, qPrintable(delays.last()));
            q.close();
            copy.close();
        }
        // kills that landed inside a copy left its half-written file behind;
        // when none did (the timing of a loaded machine), a dead worker's
        // file is made here, so the clearing below is always tried
        const QDir folder(shell::ExitBackupFolder(db.dir()));
        const QStringList partials{QStringLiteral("*.partial-*")};
        if (folder.entryList(partials, QDir::Files).isEmpty()) {
            qInfo("no kill landed inside a copy; a file of the dead worker %lld stands in", deadPid);
            QFile planted(target + QStringLiteral(".partial-") + QString::number(deadPid));
            QVERIFY(planted.open(QIODevice::WriteOnly));
            planted.write("half");
        }
        QVERIFY(!folder.entryList(partials, QDir::Files).isEmpty());
        // the next backup clears what dead processes left, and keeps the
        // copy a running station is writing
        const RunningStation station;
        const QStringList stationCopy = PlantBackupLeftovers(target, station.pid());
        QVERIFY(shell::WriteExitBackup(ShareDM1->ShareConn, db.dir(), today));
        QCOMPARE(Existing(stationCopy), stationCopy);
        QCOMPARE(folder.entryList(partials, QDir::Files).size(), stationCopy.size());
    }
};

QTEST_MAIN(TestExitBackupKills)
#include "test_exit_backup_kills.moc"
