// The day's backup at closing on the database server: only the station
// kelvo.ini names as the backup station writes it (the server's dump, in
// the same place and under the same name as the file's), and it replaces
// that day's earlier backup only when complete.
#include "core/InstallSettings.h"
#include "core/ServerMaintenance.h"
#include "core/ShareDM.h"
#include "db/Connection.h"
#include "shell/ExitBackup.h"
#include "support/DeadRuns.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
const QDate Day(2014, 5, 20);

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestServerExitBackup : public QObject {
    Q_OBJECT
private slots:
    void onlyTheBackupStationWritesIt_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("hostName");
        QTest::addColumn<bool>("written");
        QTest::newRow("the named station") << "Waage-Ost"
                                           << "waage-ost" << true;
        QTest::newRow("another station") << "Waage-Ost"
                                         << "waage-west" << false;
        QTest::newRow("no station named") << ""
                                          << "waage-ost" << false;
    }
    void onlyTheBackupStationWritesIt()
    {
        QFETCH(QString, setting);
        QFETCH(QString, hostName);
        QFETCH(bool, written);
        TestDatabase db;
        QVERIFY(QDir(db.dir()).mkdir(QStringLiteral("自动备份数据")));
        if (!setting.isEmpty())
            InstallSettings(db.dir()).setBackupStation(setting);
        QCOMPARE(shell::WriteExitBackup(ShareDM1->ShareConn, db.dir(), Day, hostName), written);
        const QString target = shell::ExitBackupPath(db.dir(), Day);
        QVERIFY(target.endsWith(QStringLiteral("自动备份数据/2014-05-20_data.bak")));
        QCOMPARE(QFile::exists(target), written);
        if (written) {
            QVERIFY(IsServerDump(target));
            QCOMPARE(QFile::permissions(target) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                QFileDevice::Permissions());
        }
        QCOMPARE(QDir(shell::ExitBackupFolder(db.dir())).entryList(QDir::Files).size(), written ? 1 : 0);
    }

    void theDaysEarlierBackupGoesOnlyForAWholeOne()
    {
        TestDatabase db;
        QVERIFY(QDir(db.dir()).mkdir(QStringLiteral("自动备份数据")));
        InstallSettings(db.dir()).setBackupStation(QStringLiteral("waage-ost"));
        const QString target = shell::ExitBackupPath(db.dir(), Day);
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("the backup of this morning");
        earlier.close();

        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "/nonexistent"); // no pg_dump: silent, and the earlier one stays
        const bool failed = !shell::WriteExitBackup(ShareDM1->ShareConn, db.dir(), Day, QStringLiteral("waage-ost"));
        qputenv("PATH", path);
        QVERIFY(failed);
        QCOMPARE(contentOf(target), QByteArray("the backup of this morning"));

        QVERIFY(shell::WriteExitBackup(ShareDM1->ShareConn, db.dir(), Day, QStringLiteral("WAAGE-OST")));
        QVERIFY(IsServerDump(target));
        QCOMPARE(QDir(shell::ExitBackupFolder(db.dir())).entryList(QDir::Files), QStringList{target.section('/', -1)});
    }

    // A backup station killed in the middle of its dump leaves the half
    // written copy; its next backup removes it, and keeps the copy of a
    // station still at work.
    void theNextBackupClearsWhatAKilledOneLeft()
    {
        TestDatabase db;
        QVERIFY(QDir(db.dir()).mkdir(QStringLiteral("自动备份数据")));
        InstallSettings(db.dir()).setBackupStation(QStringLiteral("waage-ost"));
        const QString target = shell::ExitBackupPath(db.dir(), Day);
        const RunningStation station;
        const QStringList dead = PlantBackupLeftovers(target, EndedProcessId());
        const QStringList live = PlantBackupLeftovers(target, station.pid());
        QVERIFY(shell::WriteExitBackup(ShareDM1->ShareConn, db.dir(), Day, QStringLiteral("waage-ost")));
        QVERIFY(IsServerDump(target));
        QCOMPARE(Existing(dead), QStringList());
        QCOMPARE(Existing(live), live);
    }
};

QTEST_GUILESS_MAIN(TestServerExitBackup)
#include "test_server_exit_backup.moc"
