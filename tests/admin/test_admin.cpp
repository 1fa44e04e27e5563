// kelvo-admin: preparing a program directory and changing the password.
#include "admin/AdminCommands.h"
#include "core/InstallSettings.h"
#include "core/Installation.h"
#include "core/Startup.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"

#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QtTest>

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Runs a command with the given answers to the password prompts.
Run admin(const QStringList& args, QStringList answers = {}, bool interactive = false)
{
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    AdminIo io{out, err,
        [&answers](const QString&) -> std::optional<QString> {
            if (answers.isEmpty())
                return std::nullopt;
            return answers.takeFirst();
        },
        interactive};
    run.code = RunAdminCommand(args, io);
    out.flush();
    err.flush();
    return run;
}

bool opensWith(const QString& dir, const QString& password)
{
    db::Connection c;
    try {
        c.open(DatabaseFilePath(dir), password);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestAdmin : public QObject {
    Q_OBJECT
private slots:
    void initPreparesADirectory()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.filePath("program");
        const Run run = admin({"init", dir});
        QCOMPARE(run.code, 0);
        QVERIFY(run.out.contains(DatabaseFilePath(dir)));
        InstallSettings settings(dir);
        QVERIFY(settings.exists());
        QCOMPARE(QFile::permissions(settings.filePath()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // its own password, not the well-known default
        const QString password = settings.databasePassword();
        QVERIFY(password.size() >= 16);
        QVERIFY(opensWith(dir, password));
        QVERIFY(!opensWith(dir, "wobnerq"));
        QVERIFY(!QFile::exists(DatabaseFilePath(dir) + ".partial"));

        const QString other = tmp.filePath("other");
        QCOMPARE(admin({"init", other}).code, 0);
        QVERIFY(InstallSettings(other).databasePassword() != password);
    }

    void initRefusesAnExistingDatabase()
    {
        QTemporaryDir tmp;
        QCOMPARE(admin({"init", tmp.path()}).code, 0);
        const QByteArray before = bytesOf(DatabaseFilePath(tmp.path()));
        const Run again = admin({"init", tmp.path()});
        QCOMPARE(again.code, 1);
        QVERIFY(again.err.contains(QStringLiteral("已经存在")));
        QCOMPARE(bytesOf(DatabaseFilePath(tmp.path())), before);
    }

    void initKeysWithAnExistingSetting()
    {
        QTemporaryDir tmp;
        InstallSettings settings(tmp.path());
        settings.createIfMissing();
        settings.commitDatabasePassword("station-secret");
        QCOMPARE(admin({"init", tmp.path()}).code, 0);
        QVERIFY(opensWith(tmp.path(), "station-secret"));
        QVERIFY(!opensWith(tmp.path(), "wobnerq"));
    }

    void rekeyChangesFileAndSettingTogether()
    {
        QTemporaryDir tmp;
        QCOMPARE(admin({"init", tmp.path()}).code, 0);
        const QString old = InstallSettings(tmp.path()).databasePassword();
        const Run run = admin({"rekey", tmp.path()}, {"n3w'pass;word"});
        QCOMPARE(run.code, 0);
        QVERIFY(!run.out.contains("n3w"));
        InstallSettings settings(tmp.path());
        QCOMPARE(settings.databasePassword(), QStringLiteral("n3w'pass;word"));
        QVERIFY(!settings.hasPendingDatabasePassword());
        QVERIFY(opensWith(tmp.path(), "n3w'pass;word"));
        QVERIFY(!opensWith(tmp.path(), old));
        // the program starts with the new one
        PrepareSession(tmp.path());
        db::Connection c;
        c.setConnectionString(installation().connectionString);
        c.open();
        QVERIFY(c.connected());
    }

    void rekeyRefusals_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<QString>("message");
        QTest::newRow("no input") << QStringList{} << false << "没有读到新密码";
        QTest::newRow("empty password") << QStringList{""} << false << "不能为空";
        QTest::newRow("typed twice differently") << QStringList{"abc", "abd"} << true << "不一致";
    }
    void rekeyRefusals()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, interactive);
        QFETCH(QString, message);
        QTemporaryDir tmp;
        QCOMPARE(admin({"init", tmp.path()}).code, 0);
        const QString old = InstallSettings(tmp.path()).databasePassword();
        const Run run = admin({"rekey", tmp.path()}, answers, interactive);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(opensWith(tmp.path(), old));
        QCOMPARE(InstallSettings(tmp.path()).databasePassword(), old);
        QVERIFY(!InstallSettings(tmp.path()).hasPendingDatabasePassword());
    }

    void rekeyWithAWrongSettingFails()
    {
        QTemporaryDir tmp;
        QCOMPARE(admin({"init", tmp.path()}).code, 0);
        InstallSettings settings(tmp.path());
        settings.commitDatabasePassword("not-the-password");
        const Run run = admin({"rekey", tmp.path()}, {"x"});
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.contains(QStringLiteral("数据库密码不正确")));
    }

    void cutOffBeforeTheFileWasRekeyed()
    {
        QTemporaryDir tmp;
        QCOMPARE(admin({"init", tmp.path()}).code, 0);
        const QString old = InstallSettings(tmp.path()).databasePassword();
        InstallSettings(tmp.path()).setPendingDatabasePassword("never-applied");
        QVERIFY(settleDatabasePassword(tmp.path()));
        InstallSettings settings(tmp.path());
        QVERIFY(!settings.hasPendingDatabasePassword());
        QCOMPARE(settings.databasePassword(), old);
    }

    void cutOffAfterTheFileWasRekeyed()
    {
        QTemporaryDir tmp;
        QCOMPARE(admin({"init", tmp.path()}).code, 0);
        InstallSettings(tmp.path()).setPendingDatabasePassword("applied");
        {
            db::Connection c;
            c.open(DatabaseFilePath(tmp.path()), InstallSettings(tmp.path()).databasePassword());
            c.rekey("applied");
        }
        // the next start finishes the change
        PrepareSession(tmp.path());
        InstallSettings settings(tmp.path());
        QVERIFY(!settings.hasPendingDatabasePassword());
        QCOMPARE(settings.databasePassword(), QStringLiteral("applied"));
        db::Connection c;
        c.setConnectionString(installation().connectionString);
        c.open();
    }

    // A station starting while the password changes: whatever the order,
    // the setting ends with a password that opens the database (the new
    // one when the change reports success), and the station starts. The
    // station is started at steps across the tool's run, so that it reads
    // the setting before, during and after the change.
    void rekeyRacingAStartLocksNobodyOut()
    {
        // enough bills that re-keying takes a while: the station has time
        // to come in while the change is under way
        QTemporaryDir filled;
        QCOMPARE(admin({"init", filled.path()}).code, 0);
        {
            db::Connection c;
            c.open(DatabaseFilePath(filled.path()), InstallSettings(filled.path()).databasePassword());
            c.executeNative("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<20000) "
                            "INSERT INTO ss_sale(saleid,carno,goodsname) SELECT x,'c',hex(randomblob(200)) FROM n");
        }
        for (int round = 0; round < 10; ++round) {
            QTemporaryDir tmp;
            for (const char* name : {"kelvo.ini", "kelvodata15.0.db"})
                QVERIFY(QFile::copy(filled.filePath(name), tmp.filePath(name)));
            const QString old = InstallSettings(tmp.path()).databasePassword();
            QFile go(tmp.filePath("go")); // the station opens and ends at once
            QVERIFY(go.open(QIODevice::WriteOnly));
            go.close();
            const QString fresh = QStringLiteral("new-%1").arg(round);
            QProcess tool;
            tool.start(KELVO_ADMIN, {"rekey", tmp.path()});
            tool.write((fresh + "\n").toUtf8());
            tool.closeWriteChannel();
            QThread::msleep(round * 25);
            QProcess station;
            station.start(KEY_WORKER, {tmp.path(), "0", "S"});
            QVERIFY(tool.waitForFinished(60000));
            QVERIFY(station.waitForFinished(60000));
            const QString toolErrors = QString::fromUtf8(tool.readAllStandardError());
            QVERIFY2(station.exitCode() == 0, station.readAllStandardError().constData());
            InstallSettings settings(tmp.path());
            const QString now = settings.databasePassword();
            if (tool.exitCode() == 0) {
                QCOMPARE(now, fresh);
            } else {
                QVERIFY2(toolErrors.contains(QStringLiteral("其他站点正在使用")), qPrintable(toolErrors));
                QCOMPARE(now, old);
            }
            QVERIFY(!settings.hasPendingDatabasePassword());
            QVERIFY(opensWith(tmp.path(), now));
        }
    }

    void rekeyIsRefusedWhileAStationHasTheDatabase()
    {
        QTemporaryDir tmp;
        QCOMPARE(admin({"init", tmp.path()}).code, 0);
        const QString old = InstallSettings(tmp.path()).databasePassword();
        db::Connection station;
        station.open(DatabaseFilePath(tmp.path()), old);
        const Run run = admin({"rekey", tmp.path()}, {"other"});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("其他站点正在使用")), qPrintable(run.err));
        QCOMPARE(InstallSettings(tmp.path()).databasePassword(), old);
        QVERIFY(!InstallSettings(tmp.path()).hasPendingDatabasePassword());
        station.execute("insert into aa_unit(unitid,name)values(1,'外')"); // still works with its key
    }

    // An empty password is never written, and one found in the file is
    // refused with a message that says what to do.
    void emptyPasswordIsRefused()
    {
        QTemporaryDir tmp;
        InstallSettings settings(tmp.path());
        settings.createIfMissing();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, settings.setPendingDatabasePassword(QString()));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, settings.commitDatabasePassword(QString()));
        QCOMPARE(settings.databasePassword(), QStringLiteral("wobnerq"));
        {
            QSettings ini(settings.filePath(), QSettings::IniFormat);
            ini.setValue("Database/DatabasePassword", QString());
        }
        try {
            settings.databasePassword();
            QFAIL("an empty password was read");
        } catch (const std::runtime_error& e) {
            const QString message = QString::fromStdString(e.what());
            QVERIFY2(message.contains(QStringLiteral("是空的")) && message.contains("DatabasePassword"),
                qPrintable(message));
        }
        db::Connection c;
        QVERIFY_THROWS_EXCEPTION(db::DbError, c.create(tmp.filePath("x.db"), QString()));
        QVERIFY(!QFile::exists(tmp.filePath("x.db")));
    }

    // A password with a comma, typed into the file by hand, is read whole.
    void passwordWithACommaTypedByHand()
    {
        QTemporaryDir tmp;
        QFile ini(InstallSettings(tmp.path()).filePath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Database]\nDatabasePassword=ab,cd\n");
        ini.close();
        QCOMPARE(InstallSettings(tmp.path()).databasePassword(), QStringLiteral("ab,cd"));
    }

    // The database, its -wal and -shm files and the settings file are for
    // the owner and the stations' group only, also when an older settings
    // file was readable by everyone.
    void filesAreForOwnerAndGroupOnly()
    {
        QTemporaryDir tmp;
        InstallSettings settings(tmp.path());
        settings.createIfMissing();
        QVERIFY(QFile::setPermissions(
            settings.filePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QCOMPARE(admin({"init", tmp.path()}).code, 0);
        const QFile::Permissions others = QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        {
            db::Connection c;
            c.open(DatabaseFilePath(tmp.path()), settings.databasePassword());
            c.execute("insert into aa_unit(unitid,name)values(1,'外')");
            for (const char* suffix : {"", "-wal", "-shm"}) {
                const QString file = DatabaseFilePath(tmp.path()) + suffix;
                QVERIFY2(QFile::exists(file), suffix);
                QCOMPARE(QFile::permissions(file) & others, QFile::Permissions());
            }
        }
        QCOMPARE(admin({"rekey", tmp.path()}, {"next"}).code, 0);
        QCOMPARE(QFile::permissions(settings.filePath()) & others, QFile::Permissions());
    }

    void resetPasswordClearsOneOperatorAndRefusesUnknownNames()
    {
        QTemporaryDir tmp;
        QCOMPARE(admin({"init", tmp.path()}).code, 0);
        db::Connection c;
        c.open(DatabaseFilePath(tmp.path()), InstallSettings(tmp.path()).databasePassword());
        c.execute("update aa_staff set loginpwd='$argon2id$first' where staffid=1");
        c.execute("insert into aa_staff(staffid,tablecode,name,type,loginflag,loginpwd)"
                  "values(2,'YG0002','O''Neil','录入人',false,'$argon2id$second')");
        auto count = [&c](const QString& condition) {
            db::Query q(&c);
            q.setSql("select count(*) from " + condition);
            q.open();
            return q.field(0).asInteger();
        };

        const Run unknown = admin({"reset-password", tmp.path(), "没有此人"});
        QCOMPARE(unknown.code, 1);
        QVERIFY(unknown.err.contains(QStringLiteral("没有这个员工")));
        QCOMPARE(count("aa_staff where loginpwd is null"), 0);

        const Run run = admin({"reset-password", tmp.path(), "O'Neil"});
        QCOMPARE(run.code, 0);
        QCOMPARE(count("aa_staff where staffid=2 and loginpwd is null"), 1);
        QCOMPARE(count("aa_staff where staffid=1 and loginpwd='$argon2id$first'"), 1);
        QCOMPARE(
            count("xt_log where opname='kelvo-admin' and opcontent='【清除密码】O''Neil' and billcode='YG0002'"), 1);
        QCOMPARE(admin({"reset-password", tmp.path()}).code, 2);
    }

    void listOperatorsShowsWhoMayLogInButNoHashes()
    {
        QTemporaryDir tmp;
        QCOMPARE(admin({"init", tmp.path()}).code, 0);
        {
            db::Connection c;
            c.open(DatabaseFilePath(tmp.path()), InstallSettings(tmp.path()).databasePassword());
            c.execute("insert into aa_staff(staffid,tablecode,name,type,loginflag,loginpwd)"
                      "values(2,'YG0002','张三','录入人',false,'$argon2id$secret')");
        }
        const Run run = admin({"list-operators", tmp.path()});
        QCOMPARE(run.code, 0);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[1], QStringLiteral("YG0001\t系统管理员\t管理员\t能登陆\t未设置"));
        QCOMPARE(lines[2], QStringLiteral("YG0002\t张三\t录入人\t不能登陆\t已设置"));
        QVERIFY(!run.out.contains("argon2"));
        QCOMPARE(admin({"list-operators", tmp.filePath("nothing")}).code, 1);
    }

    void usage()
    {
        QCOMPARE(admin({}).code, 2);
        QCOMPARE(admin({"rekey", "a", "secret"}).code, 2);
        QVERIFY(admin({"frobnicate", "x"}).err.contains("kelvo-admin init"));
    }

    void toolReadsThePasswordFromStandardInput()
    {
        QTemporaryDir tmp;
        QProcess init;
        init.start(KELVO_ADMIN, {"init", tmp.path()});
        QVERIFY(init.waitForFinished(30000));
        QCOMPARE(init.exitCode(), 0);
        QProcess rekey;
        rekey.start(KELVO_ADMIN, {"rekey", tmp.path()});
        QVERIFY(rekey.waitForStarted());
        rekey.write("from-stdin\n");
        rekey.closeWriteChannel();
        QVERIFY(rekey.waitForFinished(30000));
        QCOMPARE(rekey.exitCode(), 0);
        QVERIFY(opensWith(tmp.path(), "from-stdin"));
    }
};

QTEST_GUILESS_MAIN(TestAdmin)
#include "test_admin.moc"
