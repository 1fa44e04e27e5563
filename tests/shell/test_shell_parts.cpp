// Smaller parts of the shell: the version label, the exit backup as a
// consistent copy, the instance lock, the two notes.
#include "support/TestDatabase.h"

#include "core/ShareDM.h"
#include "core/SingleInstance.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "shell/ExitBackup.h"
#include "shell/ProgramVersion.h"
#include "ui/PleaseWaitNote.h"
#include "ui/ProgressNote.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

// Checks small parts of the shell one slot at a time; QTest runs each private slot and feeds the
// rows of a _data slot to the slot it is named after. The backup slots create a TestDatabase first
// and then copy through the global ShareDM1->ShareConn, so the fixture has to be in place before
// that connection is used and stay until the last use. The label, lock and note slots build what
// they need without a database.
class TestShellParts : public QObject {
    Q_OBJECT
private slots:
    void versionLabel_data()
    {
        // The last part is filled up with zeros to four digits and never cut: 7 becomes 0007,
        // while 39089 keeps its five digits.
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("text");
        QTest::newRow("program") << 39089 << QStringLiteral("15.0.5253.39089(Build2014052001)");
        QTest::newRow("short last part") << 7 << QStringLiteral("15.0.5253.0007(Build2014052001)");
    }
    void versionLabel()
    {
        QFETCH(int, revision);
        QFETCH(QString, text);
        QCOMPARE(shell::VersionLabelText(FileVersion{15, 0, 5253, revision}, 2014052001), text);
    }
    void versionOfThisBuild()
    {
        // With no file version the brackets stay and only the number is left out, which gives "()"
        // in front of the build part.
        QCOMPARE(shell::VersionLabelText(std::nullopt, 2014052001), QStringLiteral("()(Build2014052001)"));
        QVERIFY(shell::ProgramFileVersion().has_value());
        // Pins the version that ProgramFileVersion() reports, so a change of the program's version
        // needs this text changed with it.
        QCOMPARE(shell::VersionLabelText(shell::ProgramFileVersion(), 2014052001),
            QStringLiteral("15.0.5253.39089(Build2014052001)"));
    }

    void backupIsAConsistentCopy()
    {
        TestDatabase db;
        db.exec(QStringLiteral("insert into aa_staff(staffid,name,type,loginflag)values(2,'已提交','录入人',true)"));
        // another connection is in the middle of writing
        db::Connection writer;
        writer.open(db.file(), db.password());
        // The transaction stays open across backupTo() and is rolled back only afterwards. Rolled
        // back earlier, the second row would be gone anyway and its absence from the copy would
        // prove nothing.
        writer.beginTrans();
        writer.execute(
            QStringLiteral("insert into aa_staff(staffid,name,type,loginflag)values(3,'未提交','录入人',true)"));
        QTemporaryDir target;
        const QString file = QDir(target.path()).filePath(QStringLiteral("copy.bak"));
        ShareDM1->ShareConn.backupTo(file);
        writer.rollbackTrans();
        writer.close();

        db::Connection copy;
        copy.open(file, db.password());
        db::Query q(&copy);
        q.setSql(QStringLiteral("select count(*) from aa_staff where name='已提交'"));
        q.open();
        // The committed row must be found as well: a count of 0 for the uncommitted one would also
        // come from a copy with an empty table.
        QCOMPARE(q.field(0).asInteger(), 1);
        q.close();
        q.setSql(QStringLiteral("select count(*) from aa_staff where name='未提交'"));
        q.open();
        QCOMPARE(q.field(0).asInteger(), 0);
        q.close();
        copy.close();
        // The copy has to stand as a single file, with no write-ahead log left beside it once its
        // connection is closed.
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
        // the copy is encrypted: another password does not open it
        db::Connection wrong;
        QVERIFY_THROWS_EXCEPTION(db::DbError, wrong.open(file, QStringLiteral("other")));
    }

    // WriteExitBackup() does not create the backup folder. Without it the call returns false and
    // leaves no folder behind; once the folder exists, the same call writes a file named after the
    // date passed in.
    void backupNeedsItsFolder()
    {
        TestDatabase db;
        QVERIFY(!shell::WriteExitBackup(ShareDM1->ShareConn, db.dir(), QDate(2014, 5, 20)));
        QVERIFY(!QFileInfo::exists(shell::ExitBackupFolder(db.dir())));
        QVERIFY(QDir(db.dir()).mkdir(QStringLiteral("自动备份数据")));
        QVERIFY(shell::WriteExitBackup(ShareDM1->ShareConn, db.dir(), QDate(2014, 5, 20)));
        QCOMPARE(shell::ExitBackupPath(db.dir(), QDate(2014, 5, 20)),
            QDir(db.dir()).filePath(QStringLiteral("自动备份数据/2014-05-20_data.bak")));
        QVERIFY(QFile::exists(shell::ExitBackupPath(db.dir(), QDate(2014, 5, 20))));
    }

    void backupIsForTheOwnerAndReplacesOnlyWhenComplete()
    {
        TestDatabase db;
        QTemporaryDir target;
        const QString file = QDir(target.path()).filePath(QStringLiteral("copy.bak"));
        ShareDM1->ShareConn.backupTo(file);
        // The mask drops the owner's bits, so an empty result means that neither the group nor
        // others can read or write the file.
        QCOMPARE(
            QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
        const QByteArray first = [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // the temporary name of this process is taken: the copy fails, and
        // the earlier one is still there, whole
        const QString partial
            = file + QStringLiteral(".partial-") + QString::number(QCoreApplication::applicationPid());
        // A folder under the temporary name cannot be opened as a file, which makes the copy fail
        // before the finished name is touched.
        QVERIFY(QDir().mkdir(partial));
        // Makes the database differ from the first copy, so a replaced file would show in the
        // comparison of bytes below.
        db.exec(QStringLiteral("insert into aa_staff(staffid,name,type,loginflag)values(7,'新人','录入人',true)"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, ShareDM1->ShareConn.backupTo(file));
        const QByteArray after = [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QCOMPARE(after, first);
        // rmdir() removes only an empty folder, so this also shows that the failed copy put
        // nothing into it.
        QVERIFY(QDir().rmdir(partial));
        QVERIFY(!shell::WriteExitBackup(ShareDM1->ShareConn, QStringLiteral("/nonexistent"), QDate(2014, 5, 20)));
    }

    void instanceLock()
    {
        // Declared before the locks, so it is destroyed after them and their folder outlasts them.
        QTemporaryDir dir;
        SingleInstanceLock first(QStringLiteral("Kelvo计量单打印软件15.0"), dir.path());
        SingleInstanceLock second(QStringLiteral("Kelvo计量单打印软件15.0"), dir.path());
        SingleInstanceLock other(QStringLiteral("另一个程序"), dir.path());
        QVERIFY(first.tryAcquire());
        // The lock goes by name within a folder and holds between two objects of one process too:
        // the same name is refused until first lets go, another name is free at once.
        QVERIFY(!second.tryAcquire());
        QVERIFY(other.tryAcquire());
        first.release();
        QVERIFY(second.tryAcquire());
    }

    void notes()
    {
        PleaseWaitNote hint;
        QCOMPARE(hint.size(), QSize(350, 150));
        QCOMPARE(hint.windowTitle(), QStringLiteral("提示"));
        QCOMPARE(hint.text(), QStringLiteral("正在加载数据，请稍候......"));
        QCOMPARE(hint.palette().color(QPalette::Window), QColor(78, 124, 181));
        // 234/255 is about 0.918; the tolerance allows for a window system that stores the opacity
        // in coarser steps.
        QVERIFY(qAbs(hint.windowOpacity() - 234.0 / 255.0) < 0.01);
        QVERIFY(!hint.mask().contains(QPoint(0, 0))); // rounded corner
        // The middle of the 350 x 150 window, to show that the mask cuts the corner and not the
        // whole note.
        QVERIFY(hint.mask().contains(QPoint(175, 75)));
        hint.setText(QStringLiteral("正在备份数据，请稍候......"));
        hint.showNow();
        QVERIFY(hint.isVisible());
        QCOMPARE(hint.textLabel->text(), QStringLiteral("正在备份数据，请稍候......"));

        ProgressNote progress;
        QCOMPARE(progress.windowTitle(), QStringLiteral("处理中......请耐心等待"));
        progress.start(3);
        progress.step();
        progress.step();
        // start(3) sets the end of the bar and each step() adds one, so two steps stand at 2 of 3.
        QCOMPARE(progress.progressBar->maximum(), 3);
        QCOMPARE(progress.progressBar->value(), 2);
    }
};

QTEST_MAIN(TestShellParts)
#include "test_shell_parts.moc"
