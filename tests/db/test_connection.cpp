// The connection itself: opening, the password, cursors, transactions.
#include "admin/PreparedDatabase.h"
#include "core/ShareDM.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FileSystem.h"
#include "db/Query.h"
#include "support/LockWaits.h"
#include "support/TestDatabase.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>
#include <chrono>
#include <thread>

namespace {

// An empty result means the open succeeded, and otherwise the text is the DbError's message. The
// connection is local, so it is gone again before the caller looks at the result. Other exception
// types pass through to the test.
QString openError(const QString& file, const QString& password)
{
    db::Connection c;
    try {
        c.open(file, password);
    } catch (const db::DbError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

// Apart from the check for a missing file and a text file, the tests each build their own
// TestDatabase, so they can damage or lock it freely. ShareDM1->ShareConn plays this station and a
// separate db::Connection plays another one. Where a test needs the file closed, it calls
// ReleaseDatabase() first.
class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void wrongPasswordFailsClearly()
    {
        TestDatabase db(QStringLiteral("right-password"));
        const QString message = openError(db.file(), QStringLiteral("wrong-password"));
        QVERIFY2(message.contains(QStringLiteral("数据库密码不正确")), qPrintable(message));
        // The password that was typed must not leak into a message that may end up on screen or in
        // a log.
        QVERIFY(!message.contains(QStringLiteral("wrong-password")));
        // The same file opens with the right password, so the failure above came from the password
        // and not from the file.
        QVERIFY(openError(db.file(), QStringLiteral("right-password")).isEmpty());
    }

    void missingFileAndNonDatabaseFailClearly()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("kelvodata15.0.db"));
        QVERIFY(openError(missing, QStringLiteral("x")).contains(QStringLiteral("找不到数据库文件")));
        QVERIFY(!QFile::exists(missing)); // opening never creates the file

        const QString text = dir.filePath(QStringLiteral("notes.txt"));
        // QFile buffers its writes, so the file has to be closed before openError() reads it, or
        // the open could meet a shorter file than intended.
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
        f.close();
        QVERIFY(openError(text, QStringLiteral("wobnerq")).contains(QStringLiteral("不是本程序的数据库")));
    }

    void connectionStringOpens()
    {
        // The password holds the three characters that mean something in a connection string: the
        // semicolon, the double quote and the equals sign.
        TestDatabase db(QStringLiteral("pa;ss\"word="));
        db::Connection c;
        // The value stands in double quotes and a quote inside it is doubled, so "pa;ss""word="
        // has to be read back as pa;ss"word=. A parser that split at each semicolon would stop at
        // pa and the open would fail.
        c.setConnectionString(QStringLiteral("Data Source=%1;Password=\"pa;ss\"\"word=\"").arg(db.file()));
        c.open();
        QVERIFY(c.connected());
    }

    void plainEngineCannotReadTheFile()
    {
        // findExecutable() returns an empty string when the tool is not on the search path, and
        // then the test is skipped rather than failed.
        const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (sqlite3.isEmpty())
            QSKIP("the sqlite3 tool is not installed");
        TestDatabase db;
        ReleaseDatabase(); // closed, so the file is complete on its own
        QProcess p;
        p.start(sqlite3, {db.file(), QStringLiteral("select name from sqlite_master;")});
        QVERIFY(p.waitForFinished(10000));
        // Both streams are joined, so that the table name is looked for in the error text as well
        // as in the listing.
        const QString output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        QVERIFY2(p.exitCode() != 0, qPrintable(output));
        QVERIFY(!output.contains(QStringLiteral("ss_sale")));
        // and nothing readable is in the bytes either
        QFile f(db.file());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // An unencrypted SQLite file starts with this text, so finding it would mean that the
        // header was written in the clear.
        QVERIFY(!bytes.contains("SQLite format 3"));
        QVERIFY(!bytes.contains("ss_sale"));
        // The Chinese text is searched for as UTF-8, because the comparison is on raw bytes.
        QVERIFY(!bytes.contains(QStringLiteral("系统管理员").toUtf8()));
    }

    void cursorWalksForwardAndNullsReadEmpty()
    {
        TestDatabase db;
        db.exec("insert into ss_sale(saleid,carno)values(1,'A')");
        db.exec("insert into ss_sale(saleid,carno)values(2,'B')");
        db::Query q(&ShareDM1->ShareConn);
        // The inserts name only saleid and carno. The other three columns are there to show what a
        // column without a given value reads as: an empty string, 0 or false, and no exception.
        q.setSql("select saleid,carno,applyno,billdate,printqty from ss_sale order by saleid");
        q.open();
        QVERIFY(!q.eof());
        QCOMPARE(q.fieldByName("saleid").asInteger(), 1);
        QCOMPARE(q.fieldByName("applyno").asString(), QString());
        QCOMPARE(q.fieldByName("applyno").asInteger(), 0);
        QCOMPARE(q.fieldByName("billdate").asBoolean(), false);
        QCOMPARE(q.fieldByName("printqty").asInteger(), 0);
        q.next();
        QCOMPARE(q.fieldByName("carno").asString(), QStringLiteral("B"));
        // With two rows, the first next() reached row 2 and this one steps past it, so eof() turns
        // true only now.
        q.next();
        QVERIFY(q.eof());
        // Past the end there is no row, so a field access must throw and not hand back the values
        // of the last row.
        QVERIFY_THROWS_EXCEPTION(db::DbError, q.fieldByName("carno"));
        q.next(); // past the end stays at the end
        QVERIFY(q.eof());
        QCOMPARE(q.fieldCount(), 5); // column names stay readable
    }

    void textThatIsNoNumberIsAnError()
    {
        TestDatabase db;
        // The text starts with digits on purpose. SQLite's own cast would turn '12A' into 12, and
        // a wrong number would pass unnoticed, so asInteger() has to throw instead.
        db.exec("insert into ss_sale(saleid,carno)values(1,'12A')");
        db::Query q(&ShareDM1->ShareConn);
        q.setSql("select carno from ss_sale");
        q.open();
        QVERIFY_THROWS_EXCEPTION(db::DbError, q.fieldByName("carno").asInteger());
    }

    void openCursorDoesNotBlockAnotherStation()
    {
        TestDatabase db;
        // Several rows are needed so that the cursor is still in the middle of its walk when the
        // other station writes.
        for (int i = 1; i <= 3; ++i)
            db.exec(QStringLiteral("insert into ss_sale(saleid,carno)values(%1,'A')").arg(i));
        db::Query reader(&ShareDM1->ShareConn);
        reader.setSql("select saleid from ss_sale order by saleid");
        reader.open(); // left standing on its first row

        db::Connection other;
        other.open(db.file(), db.password());
        sqlite3_busy_timeout(other.handle(), 200); // it must not need to wait at all
        db::Transaction t(other);
        other.execute("insert into ss_sale(saleid,carno)values(4,'B')");
        t.commit();
        // The commit of the other station must not disturb the walk: the reader is still on row 1
        // and then moves on to row 2.
        QCOMPARE(reader.fieldByName("saleid").asInteger(), 1);
        reader.next();
        QCOMPARE(reader.fieldByName("saleid").asInteger(), 2);
    }

    void oneRowReadLetsGoOfItsSnapshot()
    {
        TestDatabase db;
        db.exec("insert into ss_sale(saleid,carno)values(1,'A')");
        // The where clause yields a single row. Unlike a cursor with more rows to come, such a
        // lookup must not keep the connection on an old view, even though nobody has closed it.
        db::Query lookup(&ShareDM1->ShareConn);
        lookup.setSql("select carno from ss_sale where saleid=1");
        lookup.open(); // still open, standing on its only row

        db::Connection other;
        other.open(db.file(), db.password());
        other.execute("insert into ss_sale(saleid,carno)values(2,'B')");

        // this connection sees the other station's row and can write after it
        QCOMPARE(db.count("ss_sale"), 2);
        // If the lookup still held its view from before the other station's insert, this begin
        // would be refused, as in writeOnTopOfAStaleCursorIsRefusedClearly().
        ShareDM1->ShareConn.beginTrans();
        ShareDM1->ShareConn.execute("insert into ss_sale(saleid,carno)values(3,'C')");
        ShareDM1->ShareConn.commitTrans();
        // The value already read stays available after the connection has moved on and written.
        QCOMPARE(lookup.fieldByName("carno").asString(), QStringLiteral("A"));
        QCOMPARE(db.count("ss_sale"), 3);
    }

    void writeOnTopOfAStaleCursorIsRefusedClearly()
    {
        TestDatabase db;
        for (int i = 1; i <= 3; ++i)
            db.exec(QStringLiteral("insert into ss_sale(saleid,carno)values(%1,'A')").arg(i));
        db::Query reader(&ShareDM1->ShareConn);
        reader.setSql("select saleid from ss_sale order by saleid");
        reader.open(); // being walked: the connection keeps its view
        db::Connection other;
        other.open(db.file(), db.password());
        // This commit makes the reader's view out of date. A transaction started on that view
        // would write without having seen row 4.
        other.execute("insert into ss_sale(saleid,carno)values(4,'B')");

        db::Connection& c = ShareDM1->ShareConn;
        try {
            c.beginTrans();
            QFAIL("a write on top of an old view must not start");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("请刷新后重试")), qPrintable(e.message()));
        }
        // A refused begin must not count as a level, otherwise the next beginTrans() would be
        // taken for a nested one.
        QVERIFY(!c.inTransaction());
        // Closing the cursor gives up the old view, and the same begin that was just refused now
        // works.
        reader.close();
        c.beginTrans();
        c.execute("insert into ss_sale(saleid,carno)values(5,'C')");
        c.commitTrans();
        // Three rows from the loop, one from the other station and one from here.
        QCOMPARE(db.count("ss_sale"), 5);
    }

    void transactionsNestAndRollBack()
    {
        TestDatabase db;
        db::Connection& c = ShareDM1->ShareConn;
        c.beginTrans();
        c.execute("insert into aa_unit(unitid,name)values(1,'外')");
        // A begin inside a transaction opens a further level that can be undone by itself, so the
        // level goes from 1 to 2.
        c.beginTrans();
        QCOMPARE(c.transactionLevel(), 2);
        c.execute("insert into aa_unit(unitid,name)values(2,'内')");
        c.rollbackTrans(); // only the inner level
        QVERIFY(c.inTransaction());
        // This commits the outer level. Unit 1 stays and unit 2 went with the inner rollback,
        // which leaves one row.
        c.commitTrans();
        QVERIFY(!c.inTransaction());
        QCOMPARE(db.scalar("select name from aa_unit"), QStringLiteral("外"));
        QCOMPARE(db.count("aa_unit"), 1);

        {
            db::Transaction t(c);
            c.execute("delete from aa_unit");
            // leaving without commit rolls back
        }
        QCOMPARE(db.count("aa_unit"), 1);
        // No level is open here, and a commit without a begin must be an error and not a silent
        // no-op.
        QVERIFY_THROWS_EXCEPTION(db::DbError, c.commitTrans());
    }

    // A full disk makes the engine roll back the whole transaction. What the
    // work does after that must fail, also when an inner level swallowed
    // the failure, until the caller has rolled back; nothing may commit on
    // its own in between.
    void transactionCancelledByTheEngineStaysLost()
    {
        TestDatabase db;
        db::Connection& c = ShareDM1->ShareConn;
        c.beginTrans(); // the caller
        c.execute("insert into aa_unit(unitid,name)values(1,'外')");
        // The level is noted before the inner begin, so it is 1. rollbackTo() takes this number
        // and undoes whatever was opened above it.
        const int inner = c.transactionLevel();
        c.beginTrans(); // a piece of work that swallows its failure
        // The limit is set to the size the database has now, so it cannot grow by a single page.
        // The 20000 characters of the next insert do not fit, and the engine reports a full disk
        // without the real disk being full.
        c.executeNative(QStringLiteral("PRAGMA max_page_count = ") + db.scalar("PRAGMA page_count"));
        QVERIFY_THROWS_EXCEPTION(
            db::DbError, c.execute("insert into xt_log(logid,opname)values(1,'" + QString(20000, 'x') + "')"));
        c.rollbackTo(inner);
        QCOMPARE(c.transactionLevel(), 1);
        // Going back to level 1 does not bring the engine's transaction back. The connection has
        // to remember the loss, because unit 1 is already gone while the caller still believes it
        // is inside its transaction.
        QVERIFY(c.transactionLost());

        QString message;
        try {
            // The engine has no transaction open any more, so if this insert were passed on it
            // would be committed at once by itself.
            c.execute("insert into aa_unit(unitid,name)values(2,'内')");
        } catch (const db::DbError& e) {
            message = e.message();
        }
        // The message must name both the cancelled transaction and its first cause, the full disk.
        QVERIFY2(message.contains(QStringLiteral("取消")) && message.contains(QStringLiteral("磁盘已满")),
            qPrintable(message));
        // Reads, a further begin and the commit are refused as well. The refused begin and commit
        // leave the level at 1, so the caller's own rollback still matches its begin.
        db::Query read(&c);
        read.setSql("select count(*) from aa_unit");
        QVERIFY_THROWS_EXCEPTION(db::DbError, read.open());
        QVERIFY_THROWS_EXCEPTION(db::DbError, c.beginTrans());
        QVERIFY_THROWS_EXCEPTION(db::DbError, c.commitTrans());
        QCOMPARE(c.transactionLevel(), 1);

        // Only rolling back to level 0 clears the lost state. The rollback to level 1 above did
        // not.
        c.rollbackTo(0);
        QVERIFY(!c.inTransaction());
        QVERIFY(!c.transactionLost());
        // The page limit belongs to the open connection and outlasts the rollback, so it is raised
        // again before the next insert.
        c.executeNative(QStringLiteral("PRAGMA max_page_count = 1000000"));
        QCOMPARE(db.count("aa_unit"), 0); // neither the row before nor the one after
        {
            // The connection must be fully usable again without being reopened.
            db::Transaction t(c);
            c.execute("insert into aa_unit(unitid,name)values(3,'新')");
            t.commit();
        }
        QCOMPARE(db.count("aa_unit"), 1);
    }

    // The first read of an open waits for a station that holds the file
    // for itself a moment (as one does while it closes).
    void openWaitsForAStationThatHoldsTheFile()
    {
        TestDatabase db;
        ReleaseDatabase(); // no other station has the file open
        // The holder lives on the heap because it is the other thread that closes it, by deleting
        // it. This thread does not touch it once the other has started.
        auto* holder = new db::Connection;
        holder->openAlone(db.file(), db.password());
        std::thread release([holder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            delete holder;
        });
        // The open starts while the file is still held, so it has to keep waiting through those
        // 400 ms and must not report an error at the first refusal.
        const QString error = openError(db.file(), db.password());
        // The join comes before the check, because a failing QVERIFY2 leaves the function, and
        // destroying a thread that was not joined ends the whole program.
        release.join();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Work that needs the file alone is refused while another station has
    // it open, and gets it once that station has closed.
    void openAloneRefusesWhileAnotherStationHasTheFile()
    {
        TestDatabase db;
        db::Connection alone;
        // The shared connection of the TestDatabase is the other station here. The error is a
        // DbBusyError, a type of its own, so a caller can tell a file in use from one that cannot
        // be opened.
        QVERIFY_THROWS_EXCEPTION(db::DbBusyError, alone.openAlone(db.file(), db.password()));
        // After the refusal the object is not connected, which lets the same object try again
        // below.
        QVERIFY(!alone.connected());
        ReleaseDatabase();
        alone.openAlone(db.file(), db.password());
        QVERIFY(alone.connected());
    }

    // Files that are no usable database get a message in Chinese that says
    // what to do, never the engine's English.
    void brokenFilesGetClearMessages_data()
    {
        // The kind selects how brokenFilesGetClearMessages() builds the file, and expected is a
        // part that the message must contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty file") << "empty"
                                    << "kelvo-admin init";
        QTest::newRow("database of another program") << "foreign"
                                                     << "不是本程序的数据库";
        QTest::newRow("empty password") << "no password"
                                        << "密码是空的";
        QTest::newRow("truncated file") << "truncated"
                                        << "已损坏";
    }
    void brokenFilesGetClearMessages()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        TestDatabase db;
        ReleaseDatabase(); // everything in the file itself
        // The broken file gets its own name, so the good database beside it remains available as
        // the source for the copies.
        const QString file = db.dir() + "/broken.db";
        QString password = db.password();
        if (kind == "empty") {
            // Opening for writing creates the file, and since nothing is written it stays at zero
            // bytes.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == "foreign") {
            // The file is created with the same password, so it can be decrypted. What gives it
            // away is its content, a single table that is not the program's. The connection ends
            // with this block, before openError() looks at the file.
            db::Connection other;
            other.create(file, password);
            other.executeNative("create table notes(x)");
        } else if (kind == "no password") {
            // The copy is intact, so the password is the only thing wrong in this case.
            QVERIFY(QFile::copy(db.file(), file));
            password.clear();
        } else {
            QFile source(db.file());
            QVERIFY(source.open(QIODevice::ReadOnly));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(source.read(4096 * 2)); // the schema survives, the tables do not
        }
        QString message = openError(file, password);
        if (message.isEmpty()) { // the damage shows at the first read
            // For a file cut short, open() may succeed, as the pages it needs are still there.
            // Walking every row of ss_sale then forces a read of the pages that are gone.
            db::Connection c;
            c.open(file, password);
            db::Query q(&c);
            q.setSql("select * from ss_sale");
            try {
                q.open();
                for (; !q.eof(); q.next()) { }
            } catch (const db::DbError& e) {
                message = e.message();
            }
        }
        QVERIFY2(message.contains(expected), qPrintable(message));
        // The path, the command and the settings file may be in Latin letters, so they are taken
        // out before the check.
        message.remove(file).remove("kelvo-admin init").remove("kelvo.ini");
        // Any remaining run of four or more Latin letters counts as engine text: "file is not a
        // database" would fail at "file", while a short form such as "SQL" passes.
        QVERIFY2(!message.contains(QRegularExpression("[A-Za-z]{4,}")), qPrintable(message));
    }

    // A file on a network share is refused before anything touches it.
    void networkShareIsRefused()
    {
        // The name lookup works on the bare type number, so it can be checked without a share. An
        // empty name means that the file system is accepted.
        QCOMPARE(db::NetworkFileSystemName(0x6969), QStringLiteral("NFS"));
        QCOMPARE(db::NetworkFileSystemName(0x517B), QStringLiteral("SMB"));
        QCOMPARE(db::NetworkFileSystemName(0xFE534D42), QStringLiteral("SMB"));
        QCOMPARE(db::NetworkFileSystemName(0xFF534D42), QStringLiteral("CIFS"));
        QCOMPARE(db::NetworkFileSystemName(0xEF53), QString()); // ext4
        QCOMPARE(db::NetworkFileSystemName(0x01021994), QString()); // tmpfs
        QCOMPARE(db::NetworkFileSystemOf(QDir::tempPath()), QString());

        TestDatabase db;
        ReleaseDatabase();
        // The probe now reports CIFS for every path, which lets a local file stand in for one on a
        // share.
        db::setFileSystemTypeProbe([](const QString&) -> unsigned long { return 0xFF534D42; });
        const QString message = openError(db.file(), db.password());
        db::Connection c;
        QVERIFY_THROWS_EXCEPTION(db::DbError, c.create(db.dir() + "/new.db", "x"));
        // The probe is put back before the checks that follow, since a failing one leaves the
        // function and later tests would then find each path on a share.
        db::setFileSystemTypeProbe(nullptr);
        QVERIFY2(message.contains(QStringLiteral("网络共享（CIFS）")) && message.contains(QStringLiteral("一台电脑"))
                && message.contains(QStringLiteral("数据库服务器")),
            qPrintable(message));
        // The refusal has to come before the engine runs, otherwise create() would leave an empty
        // file behind.
        QVERIFY(!QFile::exists(db.dir() + "/new.db"));
        // The same file opens with the normal probe, so nothing but the file system type caused
        // the refusal.
        QVERIFY(openError(db.file(), db.password()).isEmpty());
    }

    void secondWriterWaitsForTheLock()
    {
        // A second begin waits for the lock; with the holder never letting go
        // it fails instead of both writing at once.
        TestDatabase db;
        db::Connection other;
        other.open(db.file(), db.password());
        CheckLockWaits(ShareDM1->ShareConn, other);
        // Unit 77 is not written in this test, so it comes from CheckLockWaits(). Finding it shows
        // that the waiting write did arrive.
        QCOMPARE(db.scalar("select name from aa_unit where unitid=77"), QStringLiteral("等到了"));
    }

    void createRefusesAnExistingFile()
    {
        TestDatabase db;
        // The lambda closes its file handle before the attempts below, and keeps every byte for
        // the comparison.
        const QByteArray before = [&] {
            QFile f(db.file());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // Both ways to create a database are tried, the prepared one and the bare connection, and
        // each must refuse by itself.
        QVERIFY_THROWS_EXCEPTION(
            db::DbError, CreatePreparedDatabase(db.file(), QStringLiteral("x"), QDate::currentDate()));
        db::Connection c;
        QVERIFY_THROWS_EXCEPTION(db::DbError, c.create(db.file(), QStringLiteral("x")));
        QFile f(db.file());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The comparison is byte for byte, so even a changed header in the existing file would
        // show.
        QCOMPARE(f.readAll(), before);
    }
};

// The guiless main sets up a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestConnection)
#include "test_connection.moc"
