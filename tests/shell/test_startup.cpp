// The start-up sequence: instance lock, database, login, company prompt,
// main window.
#include "support/DeadRuns.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestDatabase.h"
#include "support/WindowDriver.h"

#include "access/LoginDialog.h"
#include "admin/PreparedDatabase.h"
#include "basedata/CompanyInfoDialog.h"
#include "core/Installation.h"
#include "core/LoggedOperator.h"
#include "core/SingleInstance.h"
#include "shell/AppStartup.h"
#include "shell/ExitBackup.h"
#include "shell/MainWindow.h"
#include "ui/PleaseWaitNote.h"
#include "ui/SharedPictures.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class TestStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedMessageBoxes> boxes;
    QTemporaryDir locks;

    StartupOutcome start(const QString& appDir) { return shell::RunStartupSequence({appDir, locks.path()}); }

private slots:
    void init() { boxes = std::make_unique<ScriptedMessageBoxes>(); }
    void cleanup()
    {
        ui::DestroySharedForms();
        setProgramInstanceLock(nullptr);
        boxes.reset();
    }

    void missingDatabase()
    {
        QTemporaryDir empty;
        bool loginShown = false;
        DialogWatch watch;
        auto login = watch.whenShown<LoginDialog>([&](LoginDialog* d) {
            loginShown = true;
            d->cancelButton->click();
        });
        StartupOutcome outcome = start(empty.path());
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY(!outcome.mainWindow);
        QCOMPARE(boxes->shown().size(), 1);
        QCOMPARE(boxes->shown().first().icon, MessageIcon::Critical);
        QVERIFY(boxes->shown().first().text.contains(QStringLiteral("找不到数据库文件")));
        QVERIFY(!loginShown);
    }

    // Broken settings or files end the start with a message in Chinese that
    // says what to do; a password with a comma typed into the file by hand
    // is read whole.
    void brokenStartSaysWhatToDo_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("databasePassword"); // "": an empty database file
        QTest::addColumn<QString>("message"); // "": the login window comes up
        QTest::newRow("empty password") << QByteArray("[Database]\nDatabasePassword=\n") << "secret"
                                        << "数据库密码（[Database] DatabasePassword）是空的";
        QTest::newRow("password with a comma") << QByteArray("[Database]\nDatabasePassword=ab,cd\n") << "ab,cd"
                                               << "";
        QTest::newRow("empty database file") << QByteArray("[Database]\nDatabasePassword=secret\n") << ""
                                             << "kelvo-admin init";
    }
    void brokenStartSaysWhatToDo()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, databasePassword);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QFile settings(dir.filePath("kelvo.ini"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(ini);
        settings.close();
        const QString dbFile = dir.filePath("kelvodata15.0.db");
        if (databasePassword.isEmpty()) {
            QFile empty(dbFile);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        } else {
            CreatePreparedDatabase(dbFile, databasePassword, QDate(2014, 5, 20));
        }
        bool loginShown = false;
        DialogWatch watch;
        auto login = watch.whenShown<LoginDialog>([&](LoginDialog* d) {
            loginShown = true;
            d->cancelButton->click();
        });
        StartupOutcome outcome = start(dir.path());
        QVERIFY(!outcome.mainWindow);
        if (message.isEmpty()) {
            QVERIFY(loginShown);
            QCOMPARE(boxes->shown().size(), 0);
            return;
        }
        QCOMPARE(outcome.exitCode, 1);
        QCOMPARE(boxes->shown().size(), 1);
        QVERIFY2(boxes->shown().first().text.contains(message), qPrintable(boxes->shown().first().text));
        QVERIFY(!loginShown);
    }

    void secondStartEndsSilently()
    {
        TestDatabase db;
        SingleInstanceLock running(shell::ApplicationTitle(), locks.path());
        QVERIFY(running.tryAcquire());
        StartupOutcome outcome = start(db.dir());
        QVERIFY(outcome.secondInstance);
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY(!outcome.mainWindow);
        QVERIFY(boxes->shown().isEmpty());
        // a restart releases the lock first: the new instance is let in
        running.release();
        DialogWatch watch;
        auto cancel = watch.whenShown<LoginDialog>([](LoginDialog* d) { d->cancelButton->click(); });
        StartupOutcome next = start(db.dir());
        QVERIFY(!next.secondInstance);
        QVERIFY(*cancel);
    }

    void cancelledLoginEndsTheProgram()
    {
        TestDatabase db;
        DialogWatch watch;
        auto cancel = watch.whenShown<LoginDialog>([](LoginDialog* d) {
            QCOMPARE(d->LoginMode, int(LoginDialog::StartUp));
            QVERIFY(!d->parentWidget());
            d->cancelButton->click();
        });
        auto company = watch.whenShown<CompanyInfoDialog>([](CompanyInfoDialog* d) { d->reject(); });
        StartupOutcome outcome = start(db.dir());
        QVERIFY(*cancel);
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY(!outcome.mainWindow);
        QVERIFY(!loggedOperator().loggedIn);
        QVERIFY(!*company);
    }

    // What runs killed in their maintenance left goes at the start: the
    // copies of ended processes beside the database and in the day's backup
    // folder, password files of older versions; a running station's stay.
    void theStartClearsWhatKilledRunsLeft()
    {
        TestDatabase db;
        QVERIFY(QDir(db.dir()).mkdir(QStringLiteral("自动备份数据")));
        QTemporaryDir temp;
        const ScopedEnvironment tempFolder("TMPDIR", temp.path().toUtf8());
        const qint64 ended = EndedProcessId();
        const RunningStation station;
        const QString dayBackup = shell::ExitBackupPath(db.dir(), QDate(2014, 5, 20));
        const QString replaced = QDir(db.dir()).filePath(QStringLiteral("kelvodata15.0.db.replaced-20140520-101010"));
        const QStringList dead = PlantBackupLeftovers(dayBackup, ended) + PlantBackupLeftovers(replaced, ended)
            + PlantRestoreLeftovers(db.dir(), ended)
            + WriteLeftovers({QDir(temp.path()).filePath(QStringLiteral("kelvo-pgpass-x1Y2z3"))});
        const QStringList live
            = PlantBackupLeftovers(dayBackup, station.pid()) + PlantRestoreLeftovers(db.dir(), station.pid());

        DialogWatch watch;
        auto cancel = watch.whenShown<LoginDialog>([](LoginDialog* d) { d->cancelButton->click(); });
        StartupOutcome outcome = start(db.dir());
        QVERIFY(*cancel);
        QCOMPARE(Existing(dead), QStringList());
        QCOMPARE(Existing(live), live);
    }

    void administratorIsAskedForTheCompany()
    {
        TestDatabase db;
        DialogWatch watch;
        auto login = watch.whenShown<LoginDialog>([](LoginDialog* d) {
            d->BoxOp->setEditText(QStringLiteral("系统管理员"));
            d->okButton->click();
        });
        auto company = watch.whenShown<CompanyInfoDialog>([](CompanyInfoDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("请填写您的公司或个人信息"));
            QCOMPARE(d->exitButton->text(), QStringLiteral("下次再说(&C)"));
            QVERIFY(!d->parentWidget());
            d->exitButton->click();
        });
        StartupOutcome outcome = start(db.dir());
        QVERIFY(*login);
        QVERIFY(*company);
        QVERIFY(outcome.mainWindow);
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY(TheSharedPictures);
        QVERIFY(ThePleaseWaitNote);
        QCOMPARE(installation().buildNumber, 2014052001);
        QCOMPARE(loggedOperator().name, QStringLiteral("系统管理员"));
        // "下次再说" leaves the placeholder, so the prompt comes again next time
        QCOMPARE(
            db.scalar(QStringLiteral("select username from xt_userinfo")), QStringLiteral("Kelvo计量单打印软件用户"));
    }

    void noPrompt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sql");
        QTest::newRow("entry clerk")
            << QStringLiteral("李四")
            << QStringLiteral("insert into aa_staff(staffid,name,type,loginflag)values(2,'李四','录入人',true)");
        QTest::newRow("empty company table")
            << QStringLiteral("系统管理员") << QStringLiteral("delete from xt_userinfo");
        QTest::newRow("real company name")
            << QStringLiteral("系统管理员") << QStringLiteral("update xt_userinfo set username='某某称重站'");
    }
    void noPrompt()
    {
        QFETCH(QString, name);
        QFETCH(QString, sql);
        TestDatabase db;
        db.exec(sql);
        DialogWatch watch;
        auto login = watch.whenShown<LoginDialog>([name](LoginDialog* d) {
            d->BoxOp->setEditText(name);
            d->okButton->click();
        });
        bool prompted = false;
        auto company = watch.whenShown<CompanyInfoDialog>([&prompted](CompanyInfoDialog* d) {
            prompted = true;
            d->reject();
        });
        StartupOutcome outcome = start(db.dir());
        QVERIFY(*login);
        QVERIFY(outcome.mainWindow);
        QVERIFY(!prompted);
        outcome.mainWindow.reset();
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
