// Backup, restore and compaction on the database server, without a window:
// a backup is the server's dump, written whole or not at all; a restore
// goes into a fresh database that replaces the live one only once it has
// been checked, keeps the replaced one until the next backup, and leaves
// the live database as it was (and nothing behind) when it is refused.
#include "core/DatabaseMaintenance.h"
#include "core/InstallSettings.h"
#include "core/ServerMaintenance.h"
#include "core/ShareDM.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/ServerConnection.h"
#include "support/DeadRuns.h"
#include "support/RestoreSteps.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace {

// Accepts a whole connection string, so the same helper serves the test server's own string from
// the environment and the string of a test database. Only the parsed address goes on to the server
// functions.
db::ServerAddress addressOf(const QString& connectionString)
{
    return db::ServerAddress::from(db::ConnectionString::parse(connectionString));
}

// Rows of the first column of sql on the test server's maintenance database.
QStringList onMaintenance(const QString& sql)
{
    // The connection is local to the call, and the cursor is declared after it, so the cursor is
    // destroyed first. The values are copied into strings before either goes.
    db::ServerConnection server;
    server.open(addressOf(qEnvironmentVariable("KELVO_TEST_SERVER")), false);
    QStringList rows;
    auto cursor = server.start(sql, false);
    while (cursor->next())
        rows << QString::fromUtf8(cursor->value(0));
    return rows;
}

// For statements that give no rows; the tests use it to create and drop a login role. Roles belong
// to the whole server in PostgreSQL, so it does not matter which database this connection is in.
void runOnMaintenance(const QString& sql)
{
    db::ServerConnection server;
    server.open(addressOf(qEnvironmentVariable("KELVO_TEST_SERVER")), false);
    server.execute(sql, false);
}

// The databases on the server whose names start with the live one's.
QStringList databasesBeside(const QString& live)
{
    // The underscore after the name keeps the live database itself out of the result: for "shop"
    // this finds "shop_replaced_1", but neither "shop" nor "shop2". starts_with is used because an
    // underscore would be a wildcard in a LIKE pattern. The sorting makes the list comparable as a
    // whole.
    return onMaintenance(QStringLiteral("select datname from pg_database where starts_with(datname,'%1_') "
                                        "order by datname")
                             .arg(live));
}

// Counts over a connection of its own, so it can look into a database that ShareDM1 is not
// connected to, such as the one a restore has kept.
int billsIn(const QString& connectionString)
{
    db::Connection c;
    c.setConnectionString(connectionString);
    c.open();
    db::Query q(&c);
    q.setSql(QStringLiteral("select count(*) from ss_sale"));
    q.open();
    return q.field(0).asInteger();
}

// Both ends of the range are included: 4 to 10 adds seven bills. The marker %1 stands twice in the
// statement, so bill 4 gets the plate 车4. The inserts share one transaction and count only once it
// is committed.
void addBills(TestDatabase& db, int from, int to)
{
    db::Transaction t(ShareDM1->ShareConn);
    for (int i = from; i <= to; ++i)
        db.exec(QStringLiteral("insert into ss_sale(saleid,carno)values(%1,'车%1')").arg(i));
    t.commit();
}

// A file that is missing or cannot be opened gives the same empty result as an empty file. A
// caller that needs to tell them apart has to check for the file itself.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. The file is closed on return, so a program started next reads
// the whole content. QVERIFY leaves only this helper when it fails: the failure is recorded, but
// the calling test goes on.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Taken from the test database's own connection string, so it does not depend on ShareConn being
// open after a restore has closed it.
QString dbName(const TestDatabase& db) { return addressOf(db.connectionString()).database; }

// The files under folder whose content holds text.
QStringList filesHolding(const QString& folder, const QByteArray& text)
{
    // Compares raw bytes, so the text must be given exactly as it would stand in the file, escapes
    // included. QDir::Hidden is needed because dot files would otherwise be passed over and a
    // password left in one would go unnoticed.
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (contentOf(path).contains(text))
            found << path;
    }
    return found;
}

// A pg_dump that shows what it was given in KELVO_FAKE_OUT: its process id,
// the password file's mode and content, and which files in the temporary
// folder and in KELVO_FAKE_TARGETS held KELVO_FAKE_SECRET while it ran.
// Then it ends as pg_dump does when the server is too new, or, with
// KELVO_FAKE_HANG set, waits to be killed.
const QByteArray FakePgDump = "#!/bin/sh\n"
                              "out=\"$KELVO_FAKE_OUT\"\n"
                              "echo $$ > \"$out/pid\"\n"
                              "printf '%s\\n' \"$@\" > \"$out/args\"\n"
                              "/usr/bin/stat -L -c %a \"$PGPASSFILE\" > \"$out/mode\"\n"
                              "/bin/cat \"$PGPASSFILE\" > \"$out/passfile\"\n"
                              "/bin/grep -rlF -- \"$KELVO_FAKE_SECRET\" \"${TMPDIR:-/tmp}\" \"$KELVO_FAKE_TARGETS\" "
                              "> \"$out/found\"\n"
                              "echo started > \"$out/started\"\n"
                              "[ -n \"$KELVO_FAKE_HANG\" ] && exec /bin/sleep 600\n"
                              "echo 'pg_dump: error: aborting because of server version mismatch' >&2\n"
                              "exit 1\n";

} // namespace

// The slots work on the test database through the shared ShareDM1 connections. Once a restore has
// run its closing step, ReopenConnections has to come before the next db.count. The server is the
// one named in KELVO_TEST_SERVER, and its user must be able to create databases and roles.
class TestServerMaintenance : public QObject {
    Q_OBJECT
private slots:
    // The bill counts tell the databases apart: 3 are backed up, 7 more make 10, the restore
    // brings back 3 while the kept database still has 10, and one more bill then makes 4.
    void backupThenRestoreBringsTheDataBackAndKeepsWhatItReplaced()
    {
        TestDatabase db;
        addBills(db, 1, 3);
        const QString target = QDir(db.dir()).filePath(QStringLiteral("b.bak"));
        BackupDatabase(ShareDM1->ShareConn, db.dir(), target);
        QVERIFY(IsServerDump(target));
        // Masks out the group's and others' read and write bits and expects none of them to be
        // set; the owner's bits are not looked at.
        QCOMPARE(QFile::permissions(target)
                & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
            QFileDevice::Permissions());
        addBills(db, 4, 10); // typed after the backup
        const QByteArray dump = contentOf(target);

        // Set by the closing step when the restore calls it. PostgreSQL does not rename a database
        // that still has sessions, so this station's own connections have to go before the
        // databases can change places.
        bool closed = false;
        const RestoreResult result = RestoreDatabase(db.dir(), target, db.password(), ClosingSteps(&closed));
        QVERIFY2(result.outcome == RestoreResult::Restored, qPrintable(result.reason));
        QVERIFY(closed);
        // The restore has closed the shared connections. They must be open again before the count,
        // which then reads the restored database under the live name.
        ReopenConnections();
        QCOMPARE(db.count(QStringLiteral("ss_sale")), 3);
        // the replaced database is kept, whole, beside the live one
        const db::ServerAddress address = ShareDM1->ShareConn.serverAddress();
        QCOMPARE(ReplacedServerDatabases(address), QStringList{result.keptDatabase});
        QVERIFY(result.keptDatabase.startsWith(dbName(db) + QStringLiteral("_replaced_")));
        // Only the database name is exchanged; host, port and user stay those of the live one. The
        // 10 bills show that the kept database includes those typed after the backup.
        db::ConnectionString kept = db::ConnectionString::parse(db.connectionString());
        kept.set(QStringLiteral("Database"), result.keptDatabase);
        QCOMPARE(billsIn(kept.toString()), 10);
        QCOMPARE(databasesBeside(dbName(db)), QStringList{result.keptDatabase}); // no fresh one left
        QCOMPARE(contentOf(target), dump); // the chosen file is never changed

        // the restored database works on: numbering, writing, the next backup
        addBills(db, 11, 11);
        QCOMPARE(db.count(QStringLiteral("ss_sale")), 4);
        // Writes over the same target on purpose: a second backup must be able to replace the
        // first, and its completion is what clears the kept database.
        BackupDatabase(ShareDM1->ShareConn, db.dir(), target);
        QCOMPARE(ReplacedServerDatabases(address), QStringList()); // a complete backup drops the kept one
        QCOMPARE(databasesBeside(dbName(db)), QStringList());
    }

    // An empty database or path column means that this part stays as it is, so each row breaks one
    // thing only. The reason is a piece of text that the error message has to contain.
    void aFailingDumpKeepsTheEarlierBackup_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such database") << "kelvo_no_such_db" << QString() << "kelvo_no_such_db";
        QTest::newRow("pg_dump not installed") << QString() << "/nonexistent"
                                               << "postgresql-client";
    }
    void aFailingDumpKeepsTheEarlierBackup()
    {
        QFETCH(QString, database);
        QFETCH(QString, path);
        QFETCH(QString, reason);
        TestDatabase db;
        db::ServerAddress address = ShareDM1->ShareConn.serverAddress();
        if (!database.isEmpty())
            address.database = database;
        // Contains a colon and a backslash, the two characters that need escaping in a PostgreSQL
        // password file.
        const QString password = QStringLiteral("Dump:Pw\\7x"); // the test server trusts its user
        address.password = password;
        const QString target = QDir(db.dir()).filePath(QStringLiteral("b.bak"));
        writeFile(target, "an earlier backup");
        // PATH belongs to the whole process, so it is put back right after the call and before the
        // first check: a failing check returns at once, and later tests would then not find the
        // real pg_dump.
        const QByteArray oldPath = qgetenv("PATH");
        if (!path.isEmpty())
            qputenv("PATH", path.toUtf8());
        QString message;
        try {
            DumpServerDatabase(address, target);
        } catch (const db::DbError& e) {
            message = e.message();
        }
        qputenv("PATH", oldPath);
        // Also covers the case that nothing is thrown: the message then stays empty and cannot
        // contain the reason.
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY(!message.contains(password));
        QCOMPARE(contentOf(target), QByteArray("an earlier backup"));
        // A dump grows under the target's name with ".partial-" and a process id added. None may
        // be left after a failure, whether pg_dump ran and failed or could not be started.
        QCOMPARE(QDir(db.dir()).entryList({QStringLiteral("*.partial-*")}, QDir::Files), QStringList());
    }

    // The password reaches pg_dump only through an owner-only password
    // file that has no name in any folder: no file holds it while pg_dump
    // runs nor afterwards. pg_dump's own reason is passed on.
    void thePasswordGoesThroughAPasswordFileOnly()
    {
        TestDatabase db;
        // The fake pg_dump writes its reports here, among them a copy of the password file. The
        // folder has to be separate from temp, or the searches for the password would find that
        // report.
        QTemporaryDir tools;
        QTemporaryDir temp;
        const QString fake = QDir(tools.path()).filePath(QStringLiteral("pg_dump"));
        writeFile(fake, FakePgDump);
        // writeFile creates the script without the right to execute it, and it could not be
        // started without this.
        QVERIFY(QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        db::ServerAddress address = ShareDM1->ShareConn.serverAddress();
        address.password = QStringLiteral("Dump:Pw\\7x");
        // The colon and the backslash each get a backslash in front. The searches use this form,
        // since that is how a password file on disk would hold it.
        const QByteArray written = "Dump\\:Pw\\\\7x"; // as the password file holds it
        const QString target = QDir(db.dir()).filePath(QStringLiteral("b.bak"));
        writeFile(target, "an earlier backup");

        QString message;
        {
            // With PATH reduced to this one folder, the fake is found in place of the real
            // pg_dump. That is why the script calls stat, cat, grep and sleep by their full paths.
            const ScopedEnvironment path("PATH", tools.path().toUtf8());
            const ScopedEnvironment tempFolder("TMPDIR", temp.path().toUtf8());
            const ScopedEnvironment out("KELVO_FAKE_OUT", tools.path().toUtf8());
            const ScopedEnvironment secret("KELVO_FAKE_SECRET", written);
            const ScopedEnvironment targets("KELVO_FAKE_TARGETS", db.dir().toUtf8());
            try {
                DumpServerDatabase(address, target);
            } catch (const db::DbError& e) {
                message = e.message();
            }
        }
        const QString out = tools.path() + QLatin1Char('/');
        // The message has to carry both the program's own explanation (版本, version) and the text
        // the fake wrote to its error output.
        QVERIFY2(message.contains(QStringLiteral("版本")) && message.contains(QStringLiteral("version mismatch")),
            qPrintable(message));
        QVERIFY(!message.contains(address.password));
        const QString args = QString::fromUtf8(contentOf(out + QStringLiteral("args")));
        QVERIFY2(args.contains(QStringLiteral("--format=custom")), qPrintable(args));
        // "Pw" is a piece of the password without characters to escape, so it would show up in the
        // arguments whether the password was passed plain or escaped.
        QVERIFY(!args.contains(QStringLiteral("Pw")));
        // The fake asks with stat -L, so this is the mode of the password file itself even when
        // PGPASSFILE leads to it through a link.
        QCOMPARE(contentOf(out + QStringLiteral("mode")), QByteArray("600\n"));
        // The four stars match any host, port, database and user, so the entry applies to whatever
        // connection pg_dump makes.
        QCOMPARE(contentOf(out + QStringLiteral("passfile")), QByteArray("*:*:*:*:") + written + '\n');
        // This list was made while the fake was running; the search in the next check covers the
        // time after it. Both are needed, as a file deleted at the end would show only in the
        // first.
        QCOMPARE(contentOf(out + QStringLiteral("found")), QByteArray());
        QCOMPARE(filesHolding(temp.path(), written) + filesHolding(db.dir(), written), QStringList());
        QCOMPARE(contentOf(target), QByteArray("an earlier backup"));
    }

    // A station killed while pg_dump runs leaves no file with the password,
    // and its half-written dump goes with the next backup, unless it is a
    // running station's.
    void aKilledDumpLeavesNoPasswordAndItsCopyGoesWithTheNextBackup()
    {
        TestDatabase db;
        const QString password = QStringLiteral("Kill:Me\\Pw");
        const QByteArray written = "Kill\\:Me\\\\Pw";
        // the worker logs in with it (the test server trusts its user)
        db::ConnectionString login = db::ConnectionString::parse(db.connectionString());
        login.set(QStringLiteral("Password"), password);
        // The worker is a process of its own and gets no login on its command line, only the
        // folder. The password therefore has to be in that folder's settings before the worker
        // starts.
        InstallSettings(db.dir()).setServer(login.toString());
        QTemporaryDir tools;
        QTemporaryDir temp;
        const QString fake = QDir(tools.path()).filePath(QStringLiteral("pg_dump"));
        writeFile(fake, FakePgDump);
        QVERIFY(QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QString target = QDir(db.dir()).filePath(QStringLiteral("b.bak"));

        // These settings go to the worker and from it to the pg_dump it starts. This process keeps
        // its own PATH, so its backup further down runs the real pg_dump.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), tools.path());
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        env.insert(QStringLiteral("KELVO_FAKE_OUT"), tools.path());
        env.insert(QStringLiteral("KELVO_FAKE_SECRET"), QString::fromUtf8(written));
        env.insert(QStringLiteral("KELVO_FAKE_TARGETS"), db.dir());
        // Makes the fake turn into a long sleep by exec, which keeps the process id. The id it
        // wrote to its pid file therefore still names the process to kill.
        env.insert(QStringLiteral("KELVO_FAKE_HANG"), QStringLiteral("1"));
        QProcess worker;
        worker.setProcessEnvironment(env);
        worker.start(QStringLiteral(MAINTENANCE_WORKER), {db.dir(), QStringLiteral("backup"), target});
        QVERIFY(worker.waitForStarted());
        // Read while the worker runs, because QProcess gives 0 once the process has ended.
        const qint64 workerPid = worker.processId();
        const QString out = tools.path() + QLatin1Char('/');
        // "started" is the last report the fake writes before it sleeps, so the pid, passfile and
        // found reports are complete when it appears. The time allowed also covers the worker's
        // start and login.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out + QStringLiteral("started")), 30000);
        worker.kill();
        QVERIFY(worker.waitForFinished());
        const qint64 dumpPid = contentOf(out + QStringLiteral("pid")).trimmed().toLongLong();
        // An empty or missing pid file gives 0, and kill with 0 would signal this test's own
        // process group.
        QVERIFY(dumpPid > 0);
        // the orphaned pg_dump still holds the password file: whatever it
        // holds is in memory, not on disk
        const QStringList onDisk = filesHolding(temp.path(), written) + filesHolding(db.dir(), written);
        ::kill(pid_t(dumpPid), SIGKILL);
        // the password file was there for pg_dump, and nowhere on disk
        QCOMPARE(contentOf(out + QStringLiteral("passfile")), QByteArray("*:*:*:*:") + written + '\n');
        QCOMPARE(contentOf(out + QStringLiteral("found")), QByteArray());
        QCOMPARE(onDisk, QStringList());
        // The id in the name is the worker's, not pg_dump's: for worker 4711 it is
        // b.bak.partial-4711. With it the next backup can tell the copy of a dead run from that of
        // a running station.
        const QString killedCopy = QStringLiteral("b.bak.partial-%1").arg(workerPid);
        QCOMPARE(LeftoverNamesIn(db.dir()), QStringList{killedCopy});

        // the next backup clears what the killed run left, also a password
        // file of an older version, and keeps a running station's copy
        const RunningStation station;
        // mid(0, 1) keeps just the first of the planted paths, and that is the one checked after
        // the backup.
        const QStringList stationCopy = PlantBackupLeftovers(target, station.pid()).mid(0, 1);
        const QStringList olderVersion
            = WriteLeftovers({QDir(temp.path()).filePath(QStringLiteral("kelvo-pgpass-Ab12Cd"))});
        {
            // The older password file was planted in temp, so the backup has to see that folder as
            // the temporary one in order to find and remove it.
            const ScopedEnvironment tempFolder("TMPDIR", temp.path().toUtf8());
            BackupDatabase(ShareDM1->ShareConn, db.dir(), target);
        }
        QVERIFY(IsServerDump(target));
        QCOMPARE(Existing(stationCopy), stationCopy);
        // Tests for this one name instead of an empty list, because the running station's files
        // are rightly still there.
        QVERIFY(!LeftoverNamesIn(db.dir()).contains(killedCopy));
        QCOMPARE(Existing(olderVersion), QStringList());
    }

    // The kind selects how the test prepares its source or its surroundings. The first five rows
    // have an unsuitable file; the last three have a good backup but a server or role that does
    // not allow the restore.
    void refusedRestoresLeaveTheLiveDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a backup of the file") << "file backup"
                                              << "不是数据库服务器的备份";
        QTest::newRow("a text file") << "text"
                                     << "不是数据库服务器的备份";
        QTest::newRow("the dump of an empty database") << "empty dump"
                                                       << "不是本程序的数据库";
        QTest::newRow("a dump without a program table") << "partial dump"
                                                        << "缺少本程序的数据表 xt_log";
        QTest::newRow("a dump cut short") << "cut dump"
                                          << "pg_restore";
        QTest::newRow("another station connected") << "busy"
                                                   << "其他站点正在使用数据库";
        QTest::newRow("a role that may not create databases") << "no createdb"
                                                              << "CREATEDB";
        QTest::newRow("a role that does not own the database") << "not owner"
                                                               << "的所有者";
    }
    void refusedRestoresLeaveTheLiveDatabase()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestDatabase db;
        addBills(db, 1, 2);
        db::ServerAddress address = ShareDM1->ShareConn.serverAddress();
        const QString source = QDir(db.dir()).filePath(QStringLiteral("source.bak"));
        // Left empty when the kind needs no extra database or role. The code further down goes by
        // that to choose the restore call and what to drop.
        QString otherDatabase, role;
        db::Connection otherStation;
        if (kind == QLatin1String("file backup")) {
            db::Connection file;
            // Makes a real backup of the other kind, from an encrypted file with one of the
            // program's tables, so it is refused for its format and not for being damaged.
            file.create(QDir(db.dir()).filePath(QStringLiteral("station.db")), db.password());
            file.executeNative(QStringLiteral("create table aa_staff(staffid integer)"));
            file.backupTo(source);
        } else if (kind == QLatin1String("text"))
            writeFile(source, "不是备份");
        else if (kind == QLatin1String("empty dump") || kind == QLatin1String("partial dump")) {
            otherDatabase = TestDatabase::CreateServerDatabase();
            db::Connection other;
            other.setConnectionString(otherDatabase);
            if (kind == QLatin1String("partial dump")) {
                // the program's tables but one
                BackupDatabase(ShareDM1->ShareConn, db.dir(), source);
                const db::ServerAddress o = addressOf(otherDatabase);
                QProcess restore;
                // Fills the empty database from a backup of the live one, so that afterwards
                // exactly one table can be taken away. With --no-owner the objects belong to the
                // user who logs in here.
                restore.start(QStringLiteral("pg_restore"),
                    {QStringLiteral("--no-owner"), QStringLiteral("--host=") + o.host,
                        QStringLiteral("--port=") + o.port, QStringLiteral("--username=") + o.user,
                        QStringLiteral("--dbname=") + o.database, source});
                QVERIFY(restore.waitForFinished(60000));
                QCOMPARE(restore.exitCode(), 0);
                other.open();
                // cascade also drops whatever depends on the table, which would otherwise stop the
                // statement.
                other.executeNative(QStringLiteral("drop table xt_log cascade"));
                other.close();
            }
            DumpServerDatabase(addressOf(otherDatabase), source);
        } else {
            // The remaining kinds start from a good backup, so the refusal can come only from what
            // is changed next.
            BackupDatabase(ShareDM1->ShareConn, db.dir(), source);
            if (kind == QLatin1String("cut dump")) {
                // The first half still has the beginning of the dump, by which it is recognised;
                // the break shows only when pg_restore reads on.
                const QByteArray whole = contentOf(source);
                writeFile(source, whole.left(whole.size() / 2));
            } else if (kind == QLatin1String("busy")) {
                // Stays open during the restore and so plays the other station.
                otherStation.setConnectionString(db.connectionString());
                otherStation.open();
            } else {
                // The process id keeps test runs on the same server from using one role name. "not
                // owner" may create databases but does not own the live one; the other role may
                // not even create them.
                role = QStringLiteral("kelvo_test_role_%1").arg(QCoreApplication::applicationPid());
                runOnMaintenance(QStringLiteral("create role %1 login %2")
                                     .arg(role, kind == QLatin1String("not owner") ? "createdb" : ""));
                address.user = role;
            }
        }
        QVERIFY(QFile::exists(source));

        bool closed = false;
        // RestoreDatabase takes a folder and no address, so a restore under another role has to go
        // to RestoreServerDatabase directly.
        const RestoreResult result = role.isEmpty()
            ? RestoreDatabase(db.dir(), source, db.password(), ClosingSteps(&closed))
            : RestoreServerDatabase(address, source, ClosingSteps(&closed));
        // The role and the extra database are dropped before the checks, since a failing check
        // would return and leave them on the server.
        if (!role.isEmpty())
            runOnMaintenance(QStringLiteral("drop role %1").arg(role));
        if (!otherDatabase.isEmpty())
            TestDatabase::DropServerDatabase(otherDatabase);
        QCOMPARE(result.outcome, RestoreResult::Refused);
        QVERIFY2(result.reason.contains(reason), qPrintable(result.reason));
        // this station's connections are closed only for a backup that passed its checks
        QCOMPARE(closed, kind == QLatin1String("busy"));
        otherStation.close();
        ReopenConnections();
        QCOMPARE(db.count(QStringLiteral("ss_sale")), 2);
        QCOMPARE(databasesBeside(dbName(db)), QStringList());
    }

    // On the file, a dump of the server is no backup.
    void aDumpIsRefusedOnTheFile()
    {
        QString dump;
        // Declared outside the inner block so that the dump outlives the server database it was
        // made from.
        QTemporaryDir keep;
        {
            TestDatabase server;
            dump = QDir(keep.path()).filePath(QStringLiteral("d.bak"));
            BackupDatabase(ShareDM1->ShareConn, server.dir(), dump);
        }
        // Has to be set before the next TestDatabase is made, which then uses a file. Locals are
        // destroyed in reverse order, so back, declared before file, resets it last, also when a
        // check fails.
        qputenv("KELVO_TEST_BACKEND", "file");
        struct BackOnServer {
            ~BackOnServer() { qputenv("KELVO_TEST_BACKEND", "server"); }
        } back; // after the file's TestDatabase has gone
        TestDatabase file;
        // Makes sure the switch took effect; on the server this dump would be a valid backup and
        // the test would mean nothing.
        QVERIFY(!ShareDM1->ShareConn.onServer());
        file.exec(QStringLiteral("insert into ss_sale(saleid,carno)values(1,'甲')"));
        bool closed = false;
        const RestoreResult result = RestoreDatabase(file.dir(), dump, file.password(), ClosingSteps(&closed));
        QCOMPARE(result.outcome, RestoreResult::Refused);
        QVERIFY2(result.reason.contains(QStringLiteral("数据库服务器的备份")), qPrintable(result.reason));
        QVERIFY(!closed);
        QCOMPARE(file.count(QStringLiteral("ss_sale")), 1);
    }

    void compactionVacuumsAndAnalysesTheServerDatabase()
    {
        TestDatabase db;
        addBills(db, 1, 20);
        db.exec(QStringLiteral("delete from ss_sale where saleid>5"));
        CompactDatabase();
        db::Query q(&ShareDM1->ShareConn);
        // These two times are set by a VACUUM and an ANALYZE that were asked for. The server's
        // automatic runs have columns of their own, so they cannot make this pass. The count is 1
        // only when both times are there.
        q.setSql(QStringLiteral("select count(*) from pg_stat_user_tables where relname='ss_sale' "
                                "and last_vacuum is not null and last_analyze is not null"));
        q.open();
        QCOMPARE(q.field(0).asInteger(), 1);
        q.close();
        QCOMPARE(db.count(QStringLiteral("ss_sale")), 5);
        // inside a transaction the server's vacuum cannot run
        db::Transaction t(ShareDM1->ShareConn);
        QVERIFY_THROWS_EXCEPTION(db::DbError, CompactDatabase());
    }
};

// Needs only a QCoreApplication, as no test here shows a window. The class is declared in this
// .cpp, so its moc output is included below.
QTEST_GUILESS_MAIN(TestServerMaintenance)
#include "test_server_maintenance.moc"
