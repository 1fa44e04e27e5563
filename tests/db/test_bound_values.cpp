// Values bound to the "?" of the program's SQL, on the file and (as
// test_bound_values_server) on the database server: every kind of value,
// texts that would break a statement written by hand, bound LIKE patterns,
// letter case in text columns, placeholders the dialect must not see, wrong
// numbers of values, and long bound reads that stream.
#include "support/SqlLiteral.h"
#include "core/ShareDM.h"
#include "db/DbError.h"
#include "db/JetDialect.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <QtTest>
#include <limits>

namespace {

db::Connection& conn() { return ShareDM1->ShareConn; }

// A table with a column of each kind, in the store's own terms: texts that
// compare without letter case of A-Z (txt) and exactly (exact).
void createValueTable()
{
    conn().executeNative(TestDatabase::onServer()
            ? QStringLiteral("create table bound (id integer, txt citext, exact text, num double precision, "
                             "whole bigint, blb bytea)")
            : QStringLiteral("create table bound (id integer, txt varchar(200) collate nocase, exact varchar(200), "
                             "num real, whole integer, blb blob)"));
}

db::Field fieldOf(const QString& column, int id)
{
    db::Query q(&conn());
    q.setSql(QStringLiteral("select ") + column + QStringLiteral(" from bound where id=?"), {id});
    q.open();
    if (q.eof())
        throw db::DbError(QStringLiteral("no row %1").arg(id));
    return q.field(0);
}

int countOf(const QString& sql, const QVariantList& values)
{
    db::Query q(&conn());
    q.setSql(sql, values);
    q.open();
    return q.field(0).asInteger();
}

const char* const HostileTexts[] = {
    "O'Brien",
    "'''",
    "a' or '1'='1; --#true#",
    "back\\slash",
    "\\'",
    "\\x41",
    "100%",
    "a_b",
    "?",
    "$1",
    "\"double\" quotes",
    "[bracket]",
    "#2014-05-20#",
    "/* not a comment */ -- nor this",
    "line one\nline two\ttab\r",
    "苏A·12345 称重",
    "emoji 🚚⚖️🙂",
    "𠀀𠀁",
    "Ä ä ß",
    "",
    "   ",
};

} // namespace

class TestBoundValues : public QObject {
    Q_OBJECT
private slots:
    void placeholdersInTheDialect_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("onServer");
        QTest::newRow("in order") << "select a from t where b=? and c<>?" << 2
                                  << "select a from t where b=$1 and c<>$2";
        QTest::newRow("in a literal") << "select a from t where b='?' and c=?" << 1
                                      << "select a from t where b='?' and c=$1";
        QTest::newRow("in a double-quoted literal")
            << "select a from t where b=\"?\"" << 0 << "select a from t where b='?'";
        QTest::newRow("in a name") << "select [a?] from t where b=?" << 1 << "select \"a?\" from t where b=$1";
        QTest::newRow("in a date") << "select a from t where d=#2014-05-20# and b=?" << 1
                                   << "select a from t where d='2014-05-20' and b=$1";
        QTest::newRow("bound pattern") << "select a from t where b like ? or c like '%x%'" << 1
                                       << "select a from t where b like $1 escape '' or c like '%x%' escape ''";
        QTest::newRow("pattern with its escape")
            << "select a from t where b like ? escape '!'" << 1 << "select a from t where b like $1 escape '!'";
        QTest::newRow("no comment") << "select a-- ?\nfrom t" << 1 << "select a- - $1\nfrom t";
        QTest::newRow("values") << "insert into t(a,b)values(?,?)" << 2 << "insert into t(a,b)values($1,$2)";
    }
    // The server numbers the placeholders; literals, names and dates keep
    // a "?" as text. The file takes the "?" as they stand.
    void placeholdersInTheDialect()
    {
        QFETCH(QString, sql);
        QFETCH(int, count);
        QFETCH(QString, onServer);
        const db::TranslatedStatement server = db::translateJet(sql, db::Dialect::Server);
        QCOMPARE(server.sql, onServer);
        QCOMPARE(server.placeholders, count);
        const db::TranslatedStatement file = db::translateJet(sql, db::Dialect::File);
        QCOMPARE(file.placeholders, count);
        QCOMPARE(file.sql.count(QLatin1Char('$')), 0);
    }

    void eachKindRoundTrips()
    {
        TestDatabase db;
        createValueTable();
        const qint64 big = std::numeric_limits<qint64>::max();
        const QByteArray bytes("\x00\x01\xff'\\x", 6);
        conn().execute("insert into bound(id,txt,exact,num,whole,blb)values(?,?,?,?,?,?)",
            {1, QStringLiteral("称重 ✓"), QString(), 0.1, big, bytes});
        conn().execute("insert into bound(id,txt,exact,num,whole,blb)values(?,?,?,?,?,?)",
            {2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        db::Query insert(&conn());
        insert.setSql("insert into bound(id,num,whole,blb)values(?,?,?,?)", {3, -2.5e-300, true, QByteArray()});
        QCOMPARE(insert.execSql(), 1);
        insert.setSql("insert into bound(id,num,whole)values(?,?,?)", {4, 1e300, false});
        insert.execSql();

        QCOMPARE(fieldOf("txt", 1).value(), QVariant(QStringLiteral("称重 ✓")));
        // a null QString is the empty text, as '' in a statement was
        QVERIFY(!fieldOf("exact", 1).isNull());
        QCOMPARE(fieldOf("exact", 1).asString(), QString());
        QCOMPARE(fieldOf("num", 1).value().toDouble(), 0.1);
        QCOMPARE(fieldOf("whole", 1).value().toLongLong(), big);
        QCOMPARE(fieldOf("blb", 1).value().toByteArray(), bytes);
        for (const char* column : {"txt", "exact", "num", "whole", "blb"})
            QVERIFY2(fieldOf(column, 2).isNull(), column);
        QCOMPARE(fieldOf("num", 3).value().toDouble(), -2.5e-300);
        QCOMPARE(fieldOf("whole", 3).asInteger(), -1); // true, as the program's SQL writes it
        QVERIFY(fieldOf("whole", 3).asBoolean());
        QVERIFY(!fieldOf("blb", 3).isNull());
        QCOMPARE(fieldOf("blb", 3).value().toByteArray(), QByteArray());
        QCOMPARE(fieldOf("num", 4).value().toDouble(), 1e300);
        QCOMPARE(fieldOf("whole", 4).asInteger(), 0);
        // values in conditions find their rows
        QCOMPARE(countOf("select count(*) from bound where whole=? and num<?", {big, 1}), 1);
        QCOMPARE(countOf("select count(*) from bound where blb=?", {bytes}), 1);
        // and a bound value is never null by accident: null compares as null
        QCOMPARE(countOf("select count(*) from bound where txt=?", {QVariant()}), 0);
    }

    void otherTypesAreRefused()
    {
        TestDatabase db;
        const QString message = DbErrorMessage(
            [] { conn().execute("update aa_staff set name=? where staffid=1", {QDate(2014, 5, 20)}); });
        QVERIFY2(message.contains(QStringLiteral("第 1 个参数")), qPrintable(message));
        QVERIFY(!DbErrorMessage([] {
            conn().execute("update aa_staff set name=? where staffid=1", {QString::fromUtf8("a\0b", 3)});
        }).isEmpty());
        QVERIFY(!DbErrorMessage([] {
            conn().execute("update aa_staff set name=? where staffid=1", {QString(QChar(0xd800))});
        }).isEmpty());
        QCOMPARE(db.scalar("select name from aa_staff where staffid=1"), QStringLiteral("系统管理员"));
    }

    void hostileTextsRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        for (const char* text : HostileTexts)
            QTest::newRow(text) << QString::fromUtf8(text);
    }
    // Each text stored bound and stored as a literal of a statement's text
    // (the way the program wrote it before) reads back as it was, in both
    // kinds of text column, and a bound comparison finds both rows.
    void hostileTextsRoundTrip()
    {
        QFETCH(QString, text);
        TestDatabase db;
        createValueTable();
        conn().execute("insert into bound(id,txt,exact)values(?,?,?)", {1, text, text});
        conn().execute("insert into bound(id,txt,exact)values(2," + QuotedSql(text) + "," + QuotedSql(text) + ")");
        for (int id : {1, 2}) {
            QCOMPARE(fieldOf("txt", id).asString(), text);
            QCOMPARE(fieldOf("exact", id).asString(), text);
        }
        QCOMPARE(countOf("select count(*) from bound where txt=? and exact=?", {text, text}), 2);
        QCOMPARE(countOf("select count(*) from bound where exact=" + QuotedSql(text), {}), 2);
    }

    void boundPatternKeepsItsMeaning_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("matches");
        QTest::newRow("percent is any text") << "100%"
                                             << "100%,1000,100 kg";
        QTest::newRow("underscore is one character") << "a_b"
                                                     << "a_b,axb,A_B,a\\b,a称b";
        QTest::newRow("backslash is no escape") << "a\\b"
                                                << "a\\b";
        QTest::newRow("backslash before a wildcard") << "%\\%"
                                                     << "a\\b";
        QTest::newRow("A-Z without letter case") << "A%"
                                                 << "a_b,axb,A_B,a\\b,a称b";
        QTest::newRow("other letters with their case") << "ä%"
                                                       << "ä";
        QTest::newRow("quotes") << "%'%"
                                << "it's";
        QTest::newRow("everything") << "%"
                                    << "100%,1000,100 kg,a_b,axb,A_B,a\\b,a称b,it's,Ä,ä";
    }
    // A bound pattern finds what the same pattern written into the
    // statement finds: % and _ are wildcards, a backslash is a character.
    void boundPatternKeepsItsMeaning()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, matches);
        TestDatabase db;
        const QStringList names = QStringLiteral("100%,1000,100 kg,a_b,axb,A_B,a\\b,a称b,it's,Ä,ä").split(',');
        for (int i = 0; i < names.size(); ++i)
            conn().execute("insert into aa_unit(unitid,name)values(?,?)", {i + 1, names.at(i)});
        auto matching = [](const QString& sql, const QVariantList& values) {
            db::Query q(&conn());
            q.setSql(sql, values);
            q.open();
            QStringList found;
            for (; !q.eof(); q.next())
                found << q.field(0).asString();
            return found.join(',');
        };
        const QString bound = matching("select name from aa_unit where name like ? order by unitid", {pattern});
        QCOMPARE(bound, matches);
        QCOMPARE(matching("select name from aa_unit where name like " + QuotedSql(pattern) + " order by unitid", {}),
            matches);
    }

    // Text columns compare bound texts as they compare literals: A-Z without
    // letter case, every other letter with it; password columns exactly.
    void boundTextComparesAsTheColumnDoes()
    {
        TestDatabase db;
        conn().execute("update aa_staff set name=?, loginpwd=? where staffid=?", {"Äbc System", "Secret", 1});
        const struct {
            const char* condition;
            QVariantList values;
            int count;
        } cases[] = {
            {"name=?", {"äbc SYSTEM"}, 0},
            {"name=?", {"Äbc SYSTEM"}, 1},
            {"name<>?", {"ÄBC system"}, 0},
            {"name like ?", {"Ä%tem"}, 1},
            {"name like ?", {"ä%"}, 0},
            {"name in (?,?)", {"x", "ÄBC SYSTEM"}, 1},
            {"loginpwd=?", {"secret"}, 0},
            {"loginpwd=?", {"Secret"}, 1},
            {"name=? and loginpwd=? and staffid=?", {"äBC system", "Secret", 1}, 0},
            {"name=? and loginpwd=? and staffid=?", {"ÄBC system", "Secret", 1}, 1},
        };
        for (const auto& c : cases) {
            const int found = countOf(QStringLiteral("select count(*) from aa_staff where ") + c.condition, c.values);
            QVERIFY2(found == c.count, qPrintable(QStringLiteral("%1: %2 rows").arg(c.condition).arg(found)));
        }
    }

    void questionMarkInALiteralIsText()
    {
        TestDatabase db;
        conn().execute("insert into aa_unit(unitid,name,namecode)values(?,'?',\"??\")", {5});
        QCOMPARE(db.scalar("select name||namecode from aa_unit where unitid=5"), QStringLiteral("???"));
        QCOMPARE(countOf("select count(*) from aa_unit where name='?' and unitid=?", {5}), 1);
        QCOMPARE(countOf("select count(*) from aa_unit where name='?'", {}), 1);
    }

    void wrongNumberOfValuesIsRefused_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("values");
        QTest::newRow("none given") << "idlemin=?" << 0;
        QTest::newRow("one too many") << "idlemin=? or staffid=?" << 3;
        QTest::newRow("no placeholder") << "staffid=1" << 1;
        QTest::newRow("only in a literal") << "name<>'?'" << 1;
        QTest::newRow("a numbered placeholder") << "staffid=?1" << 1;
    }
    // Refused before anything runs, as a write, as a read and as a kept
    // statement run again; the message says what is wrong.
    void wrongNumberOfValuesIsRefused()
    {
        QFETCH(QString, condition);
        QFETCH(int, values);
        TestDatabase db;
        QVariantList list;
        for (int i = 0; i < values; ++i)
            list << 1;
        const QString write
            = DbErrorMessage([&] { conn().execute("update aa_staff set name='x' where " + condition, list); });
        QVERIFY2(write.contains(QStringLiteral("参数")), qPrintable(write));
        db::Query q(&conn());
        q.setSql("select staffid from aa_staff where " + condition, list);
        const QString read = DbErrorMessage([&] { q.open(); });
        QVERIFY2(read.contains(QStringLiteral("参数")), qPrintable(read));
        QCOMPARE(db.scalar("select name from aa_staff where staffid=1"), QStringLiteral("系统管理员"));
        // a statement that ran with its values is refused with too few later
        conn().execute("update aa_staff set idlemin=? where staffid=?", {3, 1});
        QVERIFY(
            !DbErrorMessage([] { conn().execute("update aa_staff set idlemin=? where staffid=?", {4}); }).isEmpty());
        conn().execute("update aa_staff set idlemin=? where staffid=?", {5, 1});
        QCOMPARE(db.scalar("select idlemin from aa_staff where staffid=1"), QStringLiteral("5"));
    }

    // A statement run again with other values writes them, also after it
    // failed and after the connection was opened again; a kept statement
    // does not keep the connection on a view of the data.
    void statementsRunAgainWithOtherValues()
    {
        TestDatabase db;
        const QString insert = QStringLiteral("insert into aa_unit(unitid,name)values(?,?)");
        {
            db::Transaction t(conn());
            for (int i = 1; i <= 100; ++i)
                conn().execute(insert, {i, QStringLiteral("站%1").arg(i)});
            t.commit();
        }
        QVERIFY(!conn().reading());
        QVERIFY(!DbErrorMessage([&] { conn().execute(insert, {1, "twice"}); }).isEmpty()); // key taken
        QCOMPARE(conn().execute(insert, {101, "站101"}), 1);
        conn().close();
        conn().open();
        QCOMPARE(conn().execute(insert, {102, "站102"}), 1);
        QCOMPARE(db.count("aa_unit"), 102);
        QCOMPARE(db.scalar("select name from aa_unit where unitid=57"), QStringLiteral("站57"));
        QCOMPARE(db.count("aa_unit", "name='twice'"), 0);
        // the same text once with values and once without
        QCOMPARE(conn().execute("delete from aa_unit where unitid>?", {100}), 2);
        QCOMPARE(db.count("aa_unit"), 100);
    }

    // A long read with a bound value comes row by row (on the server in
    // single-row mode), and a bound write on the same connection while it is
    // walked leaves its rows whole.
    void longBoundReadStreams()
    {
        TestDatabase db;
        const int rows = 3000;
        {
            db::Transaction t(conn());
            for (int i = 1; i <= rows; ++i)
                conn().execute("insert into aa_unit(unitid,name)values(?,?)", {i, QStringLiteral("u%1").arg(i)});
            t.commit();
        }
        db::Query list(&conn());
        list.setSql("select unitid,name from aa_unit where name like ? and unitid>? order by unitid", {"U%", 0});
        list.open();
        int walked = 0;
        for (; walked < 10; ++walked)
            list.next();
        QVERIFY(conn().reading());
        {
            db::Transaction t(conn());
            conn().execute("update aa_unit set namecode=? where unitid=?", {"x", 1});
            t.commit();
        }
        int expected = walked + 1;
        for (; !list.eof(); list.next(), ++walked)
            QCOMPARE(list.field(0).asInteger(), expected++);
        QCOMPARE(walked, rows);
        QVERIFY(!conn().reading());
    }
};

QTEST_GUILESS_MAIN(TestBoundValues)
#include "test_bound_values.moc"
