// kelvo-admin: preparing a program directory and changing the password.
#include "admin/AdminCommands.h"
#include "core/InstallSettings.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QProcess>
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
        QCOMPARE(settings.databasePassword(), QStringLiteral("wobnerq"));
        QVERIFY(opensWith(dir, "wobnerq"));
        QVERIFY(!QFile::exists(DatabaseFilePath(dir) + ".partial"));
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
        settings.setPendingDatabasePassword("station-secret");
        settings.commitPendingDatabasePassword();
        QCOMPARE(admin({"init", tmp.path()}).code, 0);
        QVERIFY(opensWith(tmp.path(), "station-secret"));
        QVERIFY(!opensWith(tmp.path(), "wobnerq"));
    }

    void rekeyChangesFileAndSettingTogether()
    {
        QTemporaryDir tmp;
        QCOMPARE(admin({"init", tmp.path()}).code, 0);
        const Run run = admin({"rekey", tmp.path()}, {"n3w'pass;word"});
        QCOMPARE(run.code, 0);
        QVERIFY(!run.out.contains("n3w"));
        InstallSettings settings(tmp.path());
        QCOMPARE(settings.databasePassword(), QStringLiteral("n3w'pass;word"));
        QVERIFY(!settings.hasPendingDatabasePassword());
        QVERIFY(opensWith(tmp.path(), "n3w'pass;word"));
        QVERIFY(!opensWith(tmp.path(), "wobnerq"));
        // the program starts with the new one
        PrepareSession(tmp.path());
        db::Connection c;
        c.setConnectionString(session().ConnectionString);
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
        const Run run = admin({"rekey", tmp.path()}, answers, interactive);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(opensWith(tmp.path(), "wobnerq"));
        QCOMPARE(InstallSettings(tmp.path()).databasePassword(), QStringLiteral("wobnerq"));
        QVERIFY(!InstallSettings(tmp.path()).hasPendingDatabasePassword());
    }

    void rekeyWithAWrongSettingFails()
    {
        QTemporaryDir tmp;
        QCOMPARE(admin({"init", tmp.path()}).code, 0);
        InstallSettings settings(tmp.path());
        settings.setPendingDatabasePassword("not-the-password");
        settings.commitPendingDatabasePassword();
        const Run run = admin({"rekey", tmp.path()}, {"x"});
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.contains(QStringLiteral("数据库密码不正确")));
    }

    void cutOffBeforeTheFileWasRekeyed()
    {
        QTemporaryDir tmp;
        QCOMPARE(admin({"init", tmp.path()}).code, 0);
        InstallSettings(tmp.path()).setPendingDatabasePassword("never-applied");
        settleDatabasePassword(tmp.path());
        InstallSettings settings(tmp.path());
        QVERIFY(!settings.hasPendingDatabasePassword());
        QCOMPARE(settings.databasePassword(), QStringLiteral("wobnerq"));
    }

    void cutOffAfterTheFileWasRekeyed()
    {
        QTemporaryDir tmp;
        QCOMPARE(admin({"init", tmp.path()}).code, 0);
        InstallSettings(tmp.path()).setPendingDatabasePassword("applied");
        {
            db::Connection c;
            c.open(DatabaseFilePath(tmp.path()), "wobnerq");
            c.rekey("applied");
        }
        // the next start finishes the change
        PrepareSession(tmp.path());
        InstallSettings settings(tmp.path());
        QVERIFY(!settings.hasPendingDatabasePassword());
        QCOMPARE(settings.databasePassword(), QStringLiteral("applied"));
        db::Connection c;
        c.setConnectionString(session().ConnectionString);
        c.open();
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
