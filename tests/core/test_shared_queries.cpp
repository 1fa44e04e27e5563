// Long-lived readers on the list connection: their cursors belong to them,
// and walking one never keeps this station from saving.
#include "core/ShareDM.h"
#include "core/SqlRoutines.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <QtTest>

class TestSharedQueries : public QObject {
    Q_OBJECT

    // Ten bills, and a second station on the same file.
    void fill(TestDatabase& db)
    {
        for (int i = 1; i <= 10; ++i)
            db.exec(QStringLiteral("insert into ss_sale(saleid,carno)values(%1,'车%1')").arg(i));
    }

private slots:
    void aListBeingReadDoesNotStopASave()
    {
        TestDatabase db;
        fill(db);
        std::unique_ptr<db::Query> list = NewListQuery();
        list->setSql(QStringLiteral("select saleid from ss_sale order by saleid"));
        list->open();
        list->next(); // the user scrolled a little; the cursor stays open

        db::Connection other; // another station saves meanwhile
        other.setConnectionString(db.connectionString());
        other.open();
        other.execute(QStringLiteral("insert into ss_sale(saleid,carno)values(11,'他站')"));
        other.close();

        QVERIFY(UpdateWhere(
            ProgramConnection(), QStringLiteral("ss_sale"), QStringLiteral("carno='改'"), QStringLiteral("saleid=1")));
        QVERIFY(InsertRecord(ProgramConnection(), QStringLiteral("aa_unit"), QStringLiteral("name,unitid"),
                    QStringLiteral("'站'"))
            > 0);

        // the list goes on from where it stood, on its own view
        int rows = 1;
        for (; !list->eof(); list->next())
            ++rows;
        QCOMPARE(rows, 10);
    }

    void theSameReadOnTheSharedConnectionWouldStopIt()
    {
        // Why lists read on their own connection: a cursor left open on the
        // connection that writes keeps it on an old view of the file.
        if (TestDatabase::onServer())
            QSKIP("the file's views: on the server a read part way is fetched whole before another statement");
        TestDatabase db;
        fill(db);
        db::Query pinned(&ShareDM1->ShareConn);
        pinned.setSql(QStringLiteral("select saleid from ss_sale order by saleid"));
        pinned.open();
        pinned.next();
        db::Connection other;
        other.open(db.file(), db.password());
        other.execute(QStringLiteral("insert into ss_sale(saleid,carno)values(11,'他站')"));
        other.close();
        QVERIFY(!UpdateWhere(
            ProgramConnection(), QStringLiteral("ss_sale"), QStringLiteral("carno='改'"), QStringLiteral("saleid=1")));
    }

    void routinesNeverCloseAListsCursor()
    {
        TestDatabase db;
        fill(db);
        std::unique_ptr<db::Query> list = NewListQuery();
        list->setSql(QStringLiteral("select saleid from ss_sale order by saleid"));
        list->open();
        QStringList keys;
        for (; !list->eof(); list->next()) {
            keys << list->field(0).asString();
            db::Query lookUp(&ShareDM1->ShareConn);
            QVERIFY(OpenTable(
                lookUp, QStringLiteral("aa_staff"), QStringLiteral("*"), QStringLiteral("staffid"), QString()));
        }
        QCOMPARE(keys.size(), 10);
        QCOMPARE(keys.last(), QStringLiteral("10"));
    }

    // A list part way through its rows reads the file as it was when it
    // started; a reader asked for afterwards (a row refreshed after a
    // change, another window's list) sees what was saved since.
    void aReaderAskedForLaterSeesWhatWasSavedMeanwhile()
    {
        TestDatabase db;
        db.exec(QStringLiteral("with recursive k(i) as (select 2 union all select i+1 from k where i<20) "
                               "insert into aa_staff(staffid,name) select i,'员工'||i from k"));
        std::unique_ptr<db::Query> longList = NewListQuery();
        longList->setSql(QStringLiteral("select staffid from aa_staff order by staffid"));
        longList->open();
        longList->next(); // part way through

        db.exec(QStringLiteral("insert into aa_staff(staffid,name) values(21,'新员工')"));

        for (int i = 0; i < 2; ++i) { // a second time on the reader kept from the first
            std::unique_ptr<db::Query> later = NewListQuery();
            later->setSql(QStringLiteral("select count(*) from aa_staff"));
            later->open();
            QCOMPARE(later->field(0).asInteger(), 21);
        }
        int seen = 0;
        for (; !longList->eof(); longList->next())
            ++seen;
        QCOMPARE(seen, 19); // the long list keeps its own view: rows 2..20 after the first
    }

    void theListConnectionOnlyReads()
    {
        TestDatabase db;
        std::unique_ptr<db::Query> list = NewListQuery();
        list->setSql(QStringLiteral("delete from aa_staff"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, list->execSql());
        QCOMPARE(db.count(QStringLiteral("aa_staff")), 1);
    }
};

QTEST_MAIN(TestSharedQueries)
#include "test_shared_queries.moc"
