// Reading rows through db::Query: the first row (copied) and the later ones
// (read from the engine's row) give the same values, of every kind.
#include "core/ShareDM.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <QtTest>

// Fills small tables with known values and steps through them with db::Query, comparing what the
// accessors return with arrays of expected results. The first test covers text, number, blob and
// null; the second covers the conversion of texts to integers and booleans. In both, the row
// counter picks the expected entry, so the insert order, the order by id and the expected arrays
// have to stay in step.
class TestQueryRead : public QObject {
    Q_OBJECT
private slots:
    void everyKindOnEveryRow()
    {
        TestDatabase db;
        db::Connection& c = ShareDM1->ShareConn;
        c.executeNative("create table t (id integer primary key, txt text, num, blb blob)");
        // the same values on rows 1, 2 and 3, so that the copied first row and
        // the rows read in place are compared
        for (int id = 1; id <= 3; ++id) {
            // num has no declared type, so it can hold 7, -3.5 and the text '12' in turn.
            c.executeNative(QStringLiteral("insert into t values(%1,'称重 Ä 𠀀',7,x'00ff')").arg(id * 10 + 1));
            c.executeNative(QStringLiteral("insert into t values(%1,'',-3.5,null)").arg(id * 10 + 2));
            c.executeNative(QStringLiteral("insert into t values(%1,null,'12',x'')").arg(id * 10 + 3));
        }
        struct Expected {
            QString txt;
            bool txtNull;
            QString num;
            QByteArray blb;
            bool blbNull;
        };
        // Empty and null compare equal as QString and as QByteArray, so the two flags carry the
        // difference. The explicit length 2 keeps the blob from ending at its zero byte.
        const Expected rows[]
            = {{QStringLiteral("称重 Ä 𠀀"), false, QStringLiteral("7"), QByteArray("\x00\xff", 2), false},
                {QString(), false, QStringLiteral("-3.5"), QByteArray(), true},
                {QString(), true, QStringLiteral("12"), QByteArray(), false}};
        db::Query q(&c);
        q.setSql("select id, txt, num, blb, txt as TXT from t order by id");
        q.open();
        int n = 0;
        db::Field kept;
        for (; !q.eof(); q.next(), ++n) {
            const Expected& e = rows[n % 3];
            const QString where = QStringLiteral("row %1").arg(n + 1);
            // For n = 4 this is (1 + 1) * 10 + 1 + 1 = 22, the second kind of row in the second
            // round.
            QCOMPARE(q.fieldByName("id").asInteger(), (n / 3 + 1) * 10 + n % 3 + 1);
            QCOMPARE(q.fieldByName("txt").asString(), e.txt);
            QVERIFY2(q.fieldByName("TXT").isNull() == e.txtNull, qPrintable(where));
            QCOMPARE(q.fieldByName("Txt").name(), QStringLiteral("txt")); // the first of equal names
            QCOMPARE(q.field(1).value().isNull(), e.txtNull);
            QCOMPARE(q.fieldByName("num").asString(), e.num);
            QCOMPARE(q.field(3).isNull(), e.blbNull);
            QCOMPARE(q.field(3).value().toByteArray(), e.blb);
            // the packing path gives the same text as the field
            for (int i = 0; i < q.fieldCount(); ++i) {
                // The leading bar shows that appendUtf8 adds to the buffer instead of replacing
                // it: 7 gives |7.
                QByteArray packed("|");
                q.appendUtf8(i, packed);
                QCOMPARE(QString::fromUtf8(packed), QLatin1Char('|') + q.field(i).asString());
            }
            if (n == 4)
                kept = q.fieldByName("num"); // outlives its row
        }
        QCOMPARE(n, 9);
        QCOMPARE(kept.asFloat(), -3.5);
        QCOMPARE(kept.value().toDouble(), -3.5);
        // After the last row even an existing column name throws.
        QVERIFY_THROWS_EXCEPTION(db::DbError, q.fieldByName("txt"));
        q.next(); // past the end stays at the end
        QVERIFY(q.eof());
    }

    void textsConvertLikeBefore()
    {
        TestDatabase db;
        db::Connection& c = ShareDM1->ShareConn;
        c.executeNative("create table t (id integer primary key, v text)");
        const char* values[] = {"1", " 42 ", "-1", "true", "0", ""};
        for (int i = 0; i < 6; ++i)
            for (int copy = 0; copy < 2; ++copy)
                c.executeNative(QStringLiteral("insert into t(v) values('%1')").arg(QString::fromUtf8(values[i])));
        db::Query q(&c);
        q.setSql("select v from t order by id");
        q.open();
        // The entry at index 3 is not read, because "true" is handled apart below. Spaces around
        // 42 are ignored and an empty text counts as 0.
        const int integers[] = {1, 42, -1, -1, 0, 0};
        const bool booleans[] = {true, false, true, true, false, false};
        for (int row = 0; !q.eof(); q.next(), ++row) {
            const db::Field f = q.field(0);
            // Each text fills two consecutive rows, so rows 6 and 7 hold "true", which has a
            // boolean value but throws as an integer.
            if (row / 2 == 3) {
                QVERIFY_THROWS_EXCEPTION(db::DbError, f.asInteger());
                QVERIFY(f.asBoolean());
                continue;
            }
            QCOMPARE(f.asInteger(), integers[row / 2]);
            if (row / 2 != 1)
                QCOMPARE(f.asBoolean(), booleans[row / 2]);
            QCOMPARE(f.value().toString(), QString::fromUtf8(values[row / 2]));
        }
    }
};

QTEST_GUILESS_MAIN(TestQueryRead)
#include "test_query_read.moc"
