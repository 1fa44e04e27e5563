// What runs killed in their maintenance leave, and what a later run clears:
// the files of processes that have ended go, those of a running process
// (another station at work) and every other file stay.
#include "core/Leftovers.h"
#include "support/DeadRuns.h"

#include <QTemporaryDir>
#include <QtTest>

class TestLeftovers : public QObject {
    Q_OBJECT
private slots:
    void theProcessOfAName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("pid");
        QTest::newRow("a backup's copy") << "2014-05-20_data.bak.partial-4711" << qint64(4711);
        QTest::newRow("its journal") << "2014-05-20_data.bak.partial-4711-journal" << qint64(4711);
        QTest::newRow("a restore's copy") << "kelvodata15.0.db.restore-88" << qint64(88);
        QTest::newRow("its write-ahead log") << "kelvodata15.0.db.restore-88-wal" << qint64(88);
        QTest::newRow("the copy of a replaced database")
            << "kelvodata15.0.db.replaced-20140520-101010.partial-9" << qint64(9);
        QTest::newRow("a kept replaced database") << "kelvodata15.0.db.replaced-20140520-101010" << qint64(0);
        QTest::newRow("no number") << "x.bak.partial-" << qint64(0);
        QTest::newRow("more after the number") << "x.bak.partial-12.txt" << qint64(0);
        QTest::newRow("letters in the number") << "x.bak.partial-12ab" << qint64(0);
        QTest::newRow("only the marker") << ".partial-12" << qint64(0);
    }
    void theProcessOfAName()
    {
        QFETCH(QString, name);
        QFETCH(qint64, pid);
        QCOMPARE(LeftoverProcess(name), pid);
    }

    void onlyTheFilesOfEndedProcessesGo()
    {
        QTemporaryDir appDir;
        QTemporaryDir backups;
        const qint64 ended = EndedProcessId();
        const RunningStation station;
        const QString target = QDir(backups.path()).filePath(QStringLiteral("2014-05-20_data.bak"));
        const QStringList dead = PlantBackupLeftovers(target, ended) + PlantRestoreLeftovers(appDir.path(), ended);
        const QStringList live
            = PlantBackupLeftovers(target, station.pid()) + PlantRestoreLeftovers(appDir.path(), station.pid());
        const QStringList others
            = WriteLeftovers({target, QDir(appDir.path()).filePath(QStringLiteral("notes.partial-x")),
                QDir(appDir.path()).filePath(QStringLiteral("kelvodata15.0.db.replaced-20140520-101010"))});

        RemoveLeftoversOfDeadRuns({appDir.path(), backups.path()});
        QCOMPARE(Existing(dead), QStringList());
        QCOMPARE(Existing(live), live);
        QCOMPARE(Existing(others), others);
    }

    // Older versions handed the server's password to its tools in a named
    // file of the temporary folder: one that no process holds open is a
    // killed run's and goes.
    void passwordFilesOfOlderVersionsGoUnlessInUse()
    {
        QTemporaryDir temp;
        const ScopedEnvironment tempFolder("TMPDIR", QFile::encodeName(temp.path()));
        const QStringList files = WriteLeftovers({QDir(temp.path()).filePath(QStringLiteral("kelvo-pgpass-a1B2c3")),
            QDir(temp.path()).filePath(QStringLiteral("kelvo-pgpass-Z9y8X7")),
            QDir(temp.path()).filePath(QStringLiteral("another-program-file"))});
        QFile inUse(files[1]); // a station of an older version in its backup
        QVERIFY(inUse.open(QIODevice::ReadOnly));

        RemoveLeftoversOfDeadRuns({});
        QCOMPARE(Existing(files), files.mid(1));
    }
};

QTEST_GUILESS_MAIN(TestLeftovers)
#include "test_leftovers.moc"
