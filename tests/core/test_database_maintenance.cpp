// Backup, restore and compaction of the database, without a window: a
// backup is a whole copy, a restore checks the file before it touches the
// database and keeps what it replaced, a compaction shrinks the file, and a
// process killed in the middle of either leaves a whole database.
#include "core/CompanyRow.h"
#include "core/DatabaseMaintenance.h"
#include "core/Leftovers.h"
#include "core/ShareDM.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "support/DeadRuns.h"
#include "support/KillDelays.h"
#include "support/RestoreSteps.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

namespace {

// Checks backup, restore and compaction by looking at the files themselves: hashes show that a
// file was not touched, and bill counts read over a separate connection show which content it
// holds. Each test builds its own TestDatabase, fills it with numbered bills through the shared
// connection, runs the operation and counts again. After a restore has closed the shared
// connections, ReopenConnections must come before the next query on them. The tests about other
// stations and about killed processes start the maintenance worker as a separate process and wait
// for its first output, so that the database is open before they go on.
QByteArray hashOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Opens the file on a connection of its own, so the count does not depend on what the shared
// connection sees, and it also proves that the password fits. A wrong password ends in a DbError,
// which the compaction test uses.
int billsIn(const QString& file, const QString& password)
{
    db::Connection c;
    c.open(file, password);
    db::Query q(&c);
    q.setSql(QStringLiteral("select count(*) from ss_sale"));
    q.open();
    return q.field(0).asInteger();
}

// Adds the bills from..to, both included, with the number as the key; later calls therefore go on
// after the last number, as 1 to 3 and then 4 to 10. textLength sets how large the file grows:
// 3000 bills of 300 characters make about 900,000 characters.
void addBills(TestDatabase& db, int from, int to, int textLength = 20)
{
    // One transaction for all rows, so that thousands of inserts are committed once and not one by
    // one.
    ShareDM1->ShareConn.beginTrans();
    for (int i = from; i <= to; ++i)
        db.exec(QStringLiteral("insert into ss_sale(saleid,carno,goodsname)values(%1,'车%1','%2')")
                    .arg(i)
                    .arg(QString(textLength, QLatin1Char('x'))));
    ShareDM1->ShareConn.commitTrans();
}

} // namespace

class TestDatabaseMaintenance : public QObject {
    Q_OBJECT
private slots:
    void backupIsAWholeOwnerOnlyCopy()
    {
        TestDatabase db;
        addBills(db, 1, 5);
        QCOMPARE(DefaultBackupFileName(QDate(2014, 5, 20)), QStringLiteral("2014-05-20_data.bak"));
        const QString target = QDir(db.dir()).filePath(QStringLiteral("2014-05-20_data.bak"));
        // A file of that name already exists, so the backup has to replace it and not just create
        // it.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older file of that name");
        old.close();
        BackupDatabase(ShareDM1->ShareConn, db.dir(), target);
        QCOMPARE(billsIn(target, db.password()), 5);
        // Both read bits are masked out and must be zero: neither the group nor others may read
        // the copy.
        QCOMPARE(
            QFile::permissions(target) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        // a folder that is not there: the reason, and nothing written
        const QString nowhere = QDir(db.dir()).filePath(QStringLiteral("missing/x.bak"));
        try {
            BackupDatabase(ShareDM1->ShareConn, db.dir(), nowhere);
            // Reached only when the backup throws nothing; it fails the test and leaves it.
            QFAIL("no error");
        } catch (const db::DbError& e) {
            QVERIFY(e.message().contains(QStringLiteral("备份目录不存在")));
        }
    }

    void restoreReplacesTheDatabaseAndKeepsTheOldOne()
    {
        TestDatabase db;
        addBills(db, 1, 3);
        const QString backup = QDir(db.dir()).filePath(QStringLiteral("b.bak"));
        BackupDatabase(ShareDM1->ShareConn, db.dir(), backup);
        // Taken before the restore, to show afterwards that the chosen file was only read.
        const QByteArray backupHash = hashOf(backup);
        addBills(db, 4, 10); // typed after the backup

        bool closed = false;
        // The flag is set when the restore calls the closing step.
        const RestoreResult result = RestoreDatabase(db.dir(), backup, db.password(), ClosingSteps(&closed));
        QCOMPARE(result.outcome, RestoreResult::Restored);
        QVERIFY(closed);
        QCOMPARE(billsIn(db.file(), db.password()), 3);
        // what was replaced lies beside it, whole, until the next backup
        QCOMPARE(ReplacedDatabases(db.dir()), QStringList{result.keptDatabase});
        // The 3 bills of the backup and the 7 added after it: nothing typed since the backup is
        // lost.
        QCOMPARE(billsIn(result.keptDatabase, db.password()), 10);
        QCOMPARE(hashOf(backup), backupHash); // the chosen file is never changed
        // The restore's own working copies must be gone once it has succeeded.
        QCOMPARE(QDir(db.dir()).entryList({QStringLiteral("*.restore-*")}, QDir::Files), QStringList());

        // The restore closed the shared connections, and the count and the backup below need them.
        ReopenConnections();
        QCOMPARE(db.count(QStringLiteral("ss_sale")), 3);
        BackupDatabase(ShareDM1->ShareConn, db.dir(), QDir(db.dir()).filePath(QStringLiteral("c.bak")));
        // The backup just made has cleared away the replaced database.
        QCOMPARE(ReplacedDatabases(db.dir()), QStringList());
    }

    void aBackupOfAnotherInstallationTakesThisPassword()
    {
        TestDatabase other(QStringLiteral("previous-computer"));
        addBills(other, 1, 7);
        QTemporaryDir keep;
        const QString backup = QDir(keep.path()).filePath(QStringLiteral("old.bak"));
        // Taken while the shared connection is still on the other installation's database; the
        // TestDatabase made next takes that connection over. The file lies in a folder of its own,
        // apart from both databases.
        BackupDatabase(ShareDM1->ShareConn, other.dir(), backup);

        TestDatabase db;
        QStringList asked;
        RestoreSteps steps = ClosingSteps();
        // a wrong password first: refused, nothing touched
        steps.askPassword = [&asked] {
            asked << QStringLiteral("wrong");
            return QStringLiteral("not-it");
        };
        // The backup does not open with this installation's password, so the restore asks for
        // another one.
        RestoreResult result = RestoreDatabase(db.dir(), backup, db.password(), steps);
        QCOMPARE(result.outcome, RestoreResult::Refused);
        QVERIFY(result.reason.contains(QStringLiteral("密码不正确")));
        QCOMPARE(db.count(QStringLiteral("ss_sale")), 0);

        steps.askPassword = [&asked] {
            asked << QStringLiteral("right");
            return QStringLiteral("previous-computer");
        };
        result = RestoreDatabase(db.dir(), backup, db.password(), steps);
        QCOMPARE(result.outcome, RestoreResult::Restored);
        // One question for each restore: a wrong answer ends the attempt and is not asked for
        // again.
        QCOMPARE(asked, (QStringList{"wrong", "right"}));
        QCOMPARE(billsIn(db.file(), db.password()), 7); // opens with this installation's password
        QCOMPARE(billsIn(backup, QStringLiteral("previous-computer")), 7); // the file stays as it was

        // no password given: nothing happens
        ReopenConnections();
        // An empty answer means that the user gave up, which is reported as Cancelled and not as
        // Refused like a wrong password.
        steps.askPassword = [] { return QString(); };
        QCOMPARE(RestoreDatabase(db.dir(), backup, db.password(), steps).outcome, RestoreResult::Cancelled);
    }

    void unusableFilesAreRefusedBeforeAnythingIsTouched_data()
    {
        // The test below runs once for each row. The reason is a piece of text looked for inside
        // the message, not the whole message.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text file") << "text" << QStringLiteral("不是本程序的数据库备份");
        QTest::newRow("empty file") << "empty" << QStringLiteral("不是本程序的数据库备份");
        QTest::newRow("damaged page") << "damaged" << QStringLiteral("损坏");
        QTest::newRow("another program's database") << "foreign" << QStringLiteral("不是本程序的数据库");
        QTest::newRow("tables missing") << "missing table" << QStringLiteral("缺少本程序的数据表 ss_sale");
    }
    void unusableFilesAreRefusedBeforeAnythingIsTouched()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestDatabase db;
        // Enough text that the middle of the backup lies well inside its data, which the damaged
        // case needs.
        addBills(db, 1, 400, 200);
        const QString file = QDir(db.dir()).filePath(QStringLiteral("x.bak"));
        if (kind == QLatin1String("text") || kind == QLatin1String("empty")) {
            // Opening for writing creates the file, so the empty kind needs nothing more. The file
            // is closed at the end of this block, before the restore reads it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("text"))
                f.write("这不是数据库，只是一个改了名字的文本文件。\n");
        } else if (kind == QLatin1String("damaged")) {
            // Starts from a good backup, so that the damage is the only thing wrong with it.
            BackupDatabase(ShareDM1->ShareConn, db.dir(), file);
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Overwrites 64 bytes a little past the middle. The beginning of the file and its size
            // stay as they were, so only a check of the content can find the damage.
            f.seek(f.size() / 2 + 100);
            f.write(QByteArray(64, '\x5a'));
        } else {
            db::Connection c;
            // Made with the right password, so the file opens and can be refused only for its
            // tables.
            c.create(file, db.password());
            c.executeNative(QStringLiteral("create table other(a)"));
            // With this table the file is taken for one of the program's databases, and the
            // missing ss_sale becomes the reason.
            if (kind == QLatin1String("missing table"))
                c.executeNative(QStringLiteral("create table aa_staff(a)"));
            // Leaving write-ahead mode brings all content into the one file, which is all that the
            // restore is given.
            c.executeNative(QStringLiteral("PRAGMA journal_mode = DELETE"));
        }
        const QByteArray before = hashOf(db.file());
        bool closed = false;
        bool asked = false;
        RestoreSteps steps;
        // Only notes the call and closes nothing, because a refused file must never get this far.
        steps.closeConnections = [&closed] { closed = true; };
        steps.askPassword = [&asked] {
            asked = true;
            return QString();
        };
        const RestoreResult result = RestoreDatabase(db.dir(), file, db.password(), steps);
        QCOMPARE(result.outcome, RestoreResult::Refused);
        QVERIFY2(result.reason.contains(reason), qPrintable(result.reason));
        // A password is asked for only when another one could help, and for none of these files it
        // could.
        QVERIFY(!asked);
        QVERIFY(!closed);
        QCOMPARE(hashOf(db.file()), before);
        QCOMPARE(db.count(QStringLiteral("ss_sale")), 400);
        QCOMPARE(ReplacedDatabases(db.dir()), QStringList());
    }

    void aFileThatIsNotThereDoesNothing()
    {
        TestDatabase db;
        RestoreSteps steps;
        // Fails the test if it is called at all; QFAIL leaves only the lambda, but the failure is
        // recorded.
        steps.closeConnections = [] { QFAIL("closed"); };
        QCOMPARE(RestoreDatabase(db.dir(), QDir(db.dir()).filePath(QStringLiteral("typed.bak")), db.password(), steps)
                     .outcome,
            RestoreResult::NoFile);
    }

    void restoreIsRefusedWhileAnotherStationHasTheDatabase()
    {
        TestDatabase db;
        addBills(db, 1, 2);
        const QString backup = QDir(db.dir()).filePath(QStringLiteral("b.bak"));
        BackupDatabase(ShareDM1->ShareConn, db.dir(), backup);
        addBills(db, 3, 4);
        QProcess station; // another station: holds the file open
        station.start(QStringLiteral(MAINTENANCE_WORKER), {db.dir(), QStringLiteral("hold")});
        QVERIFY(station.waitForStarted());
        // The worker prints its first line once the database is open. Without this wait the
        // restore could run before the station holds the file.
        QVERIFY(station.waitForReadyRead(10000));
        RestoreSteps steps = ClosingSteps();
        const RestoreResult result = RestoreDatabase(db.dir(), backup, db.password(), steps);
        // The station is ended before the results are checked, so that it no longer holds the file
        // when the connections are opened again.
        station.kill();
        station.waitForFinished();
        QCOMPARE(result.outcome, RestoreResult::Refused);
        QVERIFY(result.reason.contains(QStringLiteral("其他站点正在使用数据库")));
        QCOMPARE(ReplacedDatabases(db.dir()), QStringList());
        ReopenConnections();
        // All 4 bills are there; the backup held only 2, so it was not put in place.
        QCOMPARE(db.count(QStringLiteral("ss_sale")), 4);
    }

    void compactionShrinksTheFile()
    {
        TestDatabase db;
        addBills(db, 1, 3000, 300);
        // Leaves 10 of 3000 bills. SQLite keeps the emptied pages in the file, and these are what
        // the compaction gives back.
        db.exec(QStringLiteral("delete from ss_sale where saleid>10"));
        // Moves the write-ahead log into the database file, so that the size measured next counts
        // everything. The same is done before the second measurement.
        ShareDM1->ShareConn.executeNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const qint64 before = QFileInfo(db.file()).size();
        // a list being read on this station does not stop it
        auto list = NewListQuery();
        list->setSql(QStringLiteral("select saleid from ss_sale order by saleid"));
        list->open();
        // Stops at a row in the middle of the list, so the query is still being read when the
        // compaction starts.
        list->next();
        // nor do the look-ups before it: each reads on a query of its own
        ReadCompanyInfo(ProgramConnection());
        CompactDatabase();
        // Released first, because an open reader can keep the checkpoint from finishing.
        list.reset();
        ShareDM1->ShareConn.executeNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const qint64 after = QFileInfo(db.file()).size();
        // A quarter is a wide margin with 10 of 3000 bills left; tables and indexes take some
        // pages even when nearly empty.
        QVERIFY2(after < before / 4, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        QCOMPARE(db.count(QStringLiteral("ss_sale")), 10);
        ShareDM1->ShareConn.checkIntegrity();
        // the file stays encrypted with its password
        QCOMPARE(billsIn(db.file(), db.password()), 10);
        QVERIFY_THROWS_EXCEPTION(db::DbError, billsIn(db.file(), QStringLiteral("other")));
    }

    // A process killed at any moment of a compaction or a restore leaves a
    // whole database under the program's file name: the old content or the
    // new.
    void killedMaintenanceLeavesAWholeDatabase_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("compaction") << QStringLiteral("compact");
        QTest::newRow("restore") << QStringLiteral("restore");
        QTest::newRow("backup") << QStringLiteral("backup");
    }
    void killedMaintenanceLeavesAWholeDatabase()
    {
        QFETCH(QString, mode);
        TestDatabase db;
        // The large backup is taken with all 1500 bills and the small one after the delete with
        // 500, so the count tells which content a restore left.
        addBills(db, 1, 1500, 200);
        QTemporaryDir keep;
        const QString small = QDir(keep.path()).filePath(QStringLiteral("small.bak"));
        const QString large = QDir(keep.path()).filePath(QStringLiteral("large.bak"));
        BackupDatabase(ShareDM1->ShareConn, db.dir(), large);
        db.exec(QStringLiteral("delete from ss_sale where saleid>500"));
        BackupDatabase(ShareDM1->ShareConn, db.dir(), small);
        // A restore is refused while another process has the database open, and here that would be
        // this test.
        ReleaseDatabase(); // this process is no station while the worker runs
        // A restore may leave either backup's content. Compaction and backup do not change the
        // bills, so for them only 500 is right.
        const QList<int> allowed = mode == QLatin1String("restore") ? QList<int>{500, 1500} : QList<int>{500};

        QStringList args{db.dir(), mode};
        if (mode == QLatin1String("restore"))
            args << large << small;
        const QString workerTarget = QDir(keep.path()).filePath(QStringLiteral("worker.bak"));
        if (mode == QLatin1String("backup"))
            args << workerTarget;
        // One whole step first: how long one takes, and that the worker
        // works at all.
        QElapsedTimer timer;
        {
            QProcess worker;
            worker.start(QStringLiteral(MAINTENANCE_WORKER), args);
            QVERIFY(worker.waitForStarted());
            QByteArray out;
            timer.start();
            // Ends at the first finished step, or when the worker exits or stays silent for 30
            // seconds; the check below tells these apart.
            while (!out.contains("done") && worker.waitForReadyRead(30000))
                out += worker.readAllStandardOutput();
            QVERIFY2(out.contains("done"), worker.readAllStandardError().constData());
            worker.kill();
            worker.waitForFinished();
        }
        // The time covers opening the database and one step. The lower limit of 20 ms keeps the
        // range of delays from shrinking to almost nothing on a fast machine.
        const int stepMs = int(std::max<qint64>(timer.elapsed(), 20));
        constexpr int kills = 15;
        KillDelays delays;
        // Keeps the process number of the last killed worker, for the leftover files named after
        // it.
        qint64 killedPid = 0;
        for (int i = 0; i < kills; ++i) {
            QProcess worker;
            worker.start(QStringLiteral(MAINTENANCE_WORKER), args);
            QVERIFY(worker.waitForStarted());
            killedPid = worker.processId();
            // Waits until the worker has the database open, so that the delay is spent in its
            // steps and not in its start.
            QVERIFY(worker.waitForReadyRead(10000));
            // Spread over up to three steps: with a step of 200 ms the kill comes after 1 to 600
            // ms, early, late or between two steps.
            QThread::msleep(delays.next(1, 3 * stepMs));
            worker.kill();
            QVERIFY2(worker.waitForFinished(), qPrintable(delays.last()));
            // A normal exit would mean that the worker had stopped by itself, with an error or out
            // of patience, and that the kill tested nothing.
            QVERIFY2(worker.exitStatus() == QProcess::CrashExit,
                qPrintable(delays.last() + ": " + QString::fromUtf8(worker.readAllStandardError())));

            // Opened as the next station would open it, so SQLite first recovers from whatever
            // journal the kill left. The connection closes at the end of each round; otherwise the
            // next worker's restore would be refused.
            db::Connection c;
            c.open(db.file(), db.password());
            c.checkIntegrity();
            db::Query q(&c);
            q.setSql(QStringLiteral("select count(*) from ss_sale"));
            q.open();
            const int bills = q.field(0).asInteger();
            QVERIFY2(allowed.contains(bills), qPrintable(QStringLiteral("%1: %2 bills").arg(delays.last()).arg(bills)));
        }

        // What the last killed worker left (a half-written copy and its
        // journal, a restore's copy of its backup) goes with the next backup;
        // a running station's files stay. When no kill landed inside a step,
        // files of the killed worker stand in, so the clearing is always tried.
        const auto leftovers = [&] { return LeftoverNamesIn(db.dir()) + LeftoverNamesIn(keep.path()); };
        if (leftovers().isEmpty()) {
            qInfo("no kill landed inside a step; files of the killed worker %lld stand in", killedPid);
            // Planted under the number of a process that has ended, so the next backup must treat
            // them as dead.
            PlantBackupLeftovers(workerTarget, killedPid);
            PlantRestoreLeftovers(db.dir(), killedPid);
        }
        qInfo() << "left by killed workers:" << leftovers();
        // A process that is really running; it must live until after the backup below, or its
        // files would count as left behind too.
        const RunningStation station;
        PlantBackupLeftovers(QDir(keep.path()).filePath(QStringLiteral("station.bak")), station.pid());
        PlantRestoreLeftovers(db.dir(), station.pid());
        QStringList stationFiles = leftovers();
        // Drops the names that belong to other processes, so the list holds just what the next
        // backup has to keep.
        stationFiles.removeIf([&](const QString& name) { return LeftoverProcess(name) != station.pid(); });
        // The two Plant calls for the station make 5 files between them. The number is checked so
        // that the last comparison cannot pass with an empty list.
        QCOMPARE(stationFiles.size(), 5);
        // The shared connection was given up before the workers ran and is needed again for the
        // backup.
        ConnectDatabase();
        BackupDatabase(ShareDM1->ShareConn, db.dir(), QDir(keep.path()).filePath(QStringLiteral("next.bak")));
        // Reads both folders again: the dead worker's files are gone and those of the running
        // station are all still there.
        QCOMPARE(leftovers(), stationFiles);
    }
};

QTEST_MAIN(TestDatabaseMaintenance)
#include "test_database_maintenance.moc"
