// The program's SQL (the old Jet dialect) run on a real database: every
// statement shape the windows use, with the results read back.
#include "base/Clock.h"
#include "core/ShareDM.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <QtTest>
#include <memory>

namespace {

// All rows, columns joined with "|", rows with ",".
QString rowsOf(const QString& sql)
{
    // A DbError from open() or from a step is not caught here, and rejected() relies on that. Null
    // reads as empty text, so one row with a single null and no rows at all both give an empty
    // string.
    db::Query q(&ShareDM1->ShareConn);
    q.setSql(sql);
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) {
        QStringList cols;
        for (int i = 0; i < q.fieldCount(); ++i)
            cols << q.field(i).asString();
        rows << cols.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(','));
}

} // namespace

// The tests share one database, filled once in initTestCase(). The expected results depend on
// exactly these rows, so a test that changes one has to put it back.
class TestJetDialect : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<FixedClock> clock_;
    // This refers to *clock_, so it must go first. Members are destroyed in reverse order of
    // declaration, which is why it stands after clock_.
    std::unique_ptr<ScopedClock> scopedClock_;

private slots:
    void initTestCase()
    {
        // Now is fixed in May 2016, a year that none of the ss_sale rows falls in. A month
        // comparison can therefore only match by the month itself.
        clock_ = std::make_unique<FixedClock>(QDateTime(QDate(2016, 5, 10), QTime(12, 0, 0)));
        scopedClock_ = std::make_unique<ScopedClock>(*clock_);
        db_ = std::make_unique<TestDatabase>();
        // The three sales write their dates in different ways: a # literal, plain quoted text and
        // a # literal without leading zeros. All have to end up in one stored form, or comparisons
        // and sorting would go wrong.
        db_->exec("insert into ss_sale(saleid,unitname,carno,billcode,billdate,billtime)"
                  "values(1,'ABC站','苏A12345','JL20140520-0001',#2014-05-20#,'08:05:09')");
        db_->exec("insert into ss_sale(saleid,unitname,carno,billcode,billdate,billtime)"
                  "values(2,'二号站','O''Brien','20150503-0012','2015-05-03','23:59:59')");
        // This car number holds a # and the word true, which the translation must leave alone
        // inside quotes.
        db_->exec("insert into ss_sale(saleid,unitname,carno,billcode,billdate,billtime)"
                  "values(3,'三号站','abc#true','X-0009',#2014-6-1#,'00:00:00')");
        db_->exec("insert into xt_log(logid,opname,opdate,opcontent,billcode,billid,logflag)"
                  "values(1,'甲','2014-05-20 08:05:09','【新增】单据','JL20140520-0001',1,1)");
        db_->exec("insert into xt_log(logid,opname,opdate,opcontent,billcode,billid,logflag)"
                  "values(2,'乙',#2014-05-21 0:00:00#,'【打印】单据','JL20140520-0001',1,1)");
        db_->exec("insert into aa_unit(unitid,name,namecode)values(1,'ABC站','ABCZ')");
        // Neither style gives a RecID. They follow the two styles already in the table and become
        // numbers 3 and 4.
        db_->exec("insert into pr_printcfg(stylename,defaultstyle,DefaultName,MydefineName,PrintFile,curno)"
                  "values('乙样式',false,'计量单','','ss_sale2.fr3',2)");
        db_->exec("insert into pr_printcfg(stylename,defaultstyle,DefaultName,MydefineName,PrintFile,curno)"
                  "values('丙样式',true,'计量单','','ss_sale3.fr3',3)");
    }

    void cleanupTestCase()
    {
        // The database is closed while the fixed clock is still in place. Left to the destructor
        // the order would be the other way round, as db_ is declared first.
        db_.reset();
        scopedClock_.reset();
    }

    void statements_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("rows");
        QTest::newRow("date literal") << "select saleid from ss_sale where billdate=#2014-05-20#"
                                      << "1";
        // The short literal must be padded to 2014-05-01. Compared as text, 2014-05-20 sorts
        // before 2014-5-1, and sale 1 would drop out of the range.
        QTest::newRow("date range, short literal")
            << "select saleid from ss_sale where billdate>=#2014-5-1# and billdate<=#2014-06-01# order by saleid"
            << "1,3";
        QTest::newRow("stored date texts") << "select billdate,billtime from ss_sale where saleid=3"
                                           << "2014-06-01|00:00:00";
        // Sales 1 and 2 are from May 2014 and May 2015, so both match a clock in May 2016. Sale 3
        // is from June.
        QTest::newRow("month of now, across years")
            << "select saleid from ss_sale where 1=1 and Month(billdate)=Month(Now()) order by saleid"
            << "1,2";
        QTest::newRow("month of now, lower case")
            << "select saleid from ss_sale where saleid>0 and Month(billdate)=Month(now()) order by saleid desc"
            << "2,1";
        // format() cuts the time off 2014-05-20 08:05:09, and only then is it equal to the date
        // literal.
        QTest::newRow("format of a date-time against a date")
            << "select logid from xt_log where 1=1 and format(opdate,'yyyy-mm-dd')=#2014-05-20#"
            << "1";
        QTest::newRow("date-time literal stored") << "select opdate from xt_log where logid=2"
                                                  << "2014-05-21 00:00:00";
        // The same mm means the month in the date picture and the minutes after hh, here 05 both
        // times. The result starts with a bar because opname was never filled in and reads as
        // empty.
        QTest::newRow("format pictures with chinese aliases")
            << "select opname as 开单人,printqty as 打印次数,format(billdate,'yyyy-mm-dd') as 日期,"
               "format(billtime,'hh:mm:ss') as 时间 from ss_sale where saleid=1"
            << "|0|2014-05-20|08:05:09";
        // The endings are 0001, 0012 and 0009, and the largest as text is 0012.
        QTest::newRow("max of Right") << "select max(Right(billcode,4)) as maxbillcode from ss_sale"
                                      << "0012";
        // JL20140520-0001 has 15 characters, so Right() takes 15-10=5 of them, and the dash comes
        // along.
        QTest::newRow("Right and Len with a like prefix")
            << "select max(Right(billcode,Len(billcode)-10)) as maxbillcode from ss_sale where billcode like "
               "'%JL20140520%'"
            << "-0001";
        // An aggregate over no rows still returns one row, whose value is null. Callers that look
        // for the next number depend on reading it as empty.
        QTest::newRow("max of nothing is null") << "select max(billcode) as maxbillcode from ss_sale where saleid>9"
                                                << "";
        // The three Chinese characters take nine bytes in UTF-8, so counting bytes would give 9
        // and cut a character apart.
        QTest::newRow("Len and Right count characters") << "select Len('一号站'),Right('一号站AB',3)"
                                                        << "3|站AB";
        // Left is a function at the start and a join keyword later on. The translation must tell
        // them apart in one statement.
        QTest::newRow("Left, and a left join")
            << "select Left(s.billcode,2) from ss_sale s left join aa_unit u on u.name=s.unitname where s.saleid=1"
            << "JL";
        // True is stored as -1 and sorts before 0, so ascending order puts the default styles
        // first. RecID then decides: 1 and 4, followed by 2 and 3.
        QTest::newRow("default style first") << "select stylename from pr_printcfg order by defaultstyle asc,RecID asc"
                                             << "计量单,丙样式,计量单241连续纸,乙样式";
        QTest::newRow("top 1") << "select top 1 loginflag from aa_staff"
                               << "-1";
        QTest::newRow("top with order") << "select top 2 saleid from ss_sale order by saleid desc"
                                        << "3,2";
        // The limit has to stay inside the brackets. Sale 1 is the one row that the inner select
        // passes on.
        QTest::newRow("top in a sub-select")
            << "select saleid from ss_sale where saleid in (select top 1 saleid from ss_sale order by saleid asc)"
            << "1";
        // SQLite takes true as 1, but the table holds -1, so the word has to be translated before
        // the comparison.
        QTest::newRow("true in a condition") << "select count(staffid) from aa_staff where 1=1  and loginflag=true"
                                             << "1";
        QTest::newRow("like with a quote inside")
            << "select saleid from ss_sale where 1=1 and  carno like '%O''Bri%' and saleid>0"
            << "2";
        QTest::newRow("# and true inside a literal") << "select saleid from ss_sale where carno='abc#true'"
                                                     << "3";
        // SQLite's = tells upper from lower case unless told otherwise, while Jet's does not. The
        // same rule lets the duplicate check below find ABC站 for abc站.
        QTest::newRow("= ignores letter case") << "select saleid from ss_sale where carno='ABC#TRUE'"
                                               << "3";
        QTest::newRow("like ignores letter case") << "select saleid from ss_sale where unitname like '%abc%'"
                                                  << "1";
        QTest::newRow("duplicate check ignores letter case")
            << "select count(unitid) as iCnt from aa_unit where name='abc站'"
            << "1";
        QTest::newRow("underscore is a wildcard") << "select saleid from ss_sale where billcode like 'X_0009'"
                                                  << "3";
        // Jet takes double quotes as text, where SQLite first looks for a column of that name. The
        // single quote inside must survive the change.
        QTest::newRow("double-quoted literal") << "select saleid from ss_sale where carno=\"O'Brien\""
                                               << "2";
        QTest::newRow("Now from the program clock") << "select Now() from xt_userloginpwd"
                                                    << "2016-05-10 12:00:00";
        // In SQLite two dashes start a comment, which would leave just 5. As arithmetic it is
        // 5-(-3)=8.
        QTest::newRow("minus minus stays arithmetic") << "select 5--3 from xt_userloginpwd"
                                                      << "8";
        QTest::newRow("select star reads g_config in order")
            << "select colname from g_config where gridname='单据查询主表' and colwidth>0 and colno<=3 "
               "order by colno asc,recid asc"
            << "unitname,carno,applyno";
    }
    void statements()
    {
        QFETCH(QString, sql);
        QFETCH(QString, rows);
        QCOMPARE(rowsOf(sql), rows);
    }

    void fieldsByNameIgnoreCase()
    {
        db::Query q(&ShareDM1->ShareConn);
        q.setSql("select * from pr_printcfg where RecID=1");
        q.open();
        QCOMPARE(q.fieldByName("recid").asInteger(), 1);
        QCOMPARE(q.fieldByName("PRINTFILE").asString(), QStringLiteral("ss_sale1.fr3"));
        QVERIFY(q.fieldByName("DefaultStyle").asBoolean());
        QVERIFY_THROWS_EXCEPTION(db::DbError, q.fieldByName("nosuchfield"));
    }

    void booleansAreStoredAsJetDoes()
    {
        // In RecID order these are the two styles that were already there, -1 and 0, followed by
        // the two from initTestCase(), false as 0 and true as -1.
        QCOMPARE(rowsOf("select defaultstyle from pr_printcfg order by RecID asc"), QStringLiteral("-1,0,0,-1"));
    }

    void rejected_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("unterminated text") << "select saleid from ss_sale where carno='abc";
        QTest::newRow("unterminated date") << "select saleid from ss_sale where billdate=#2014-05-20";
        // The literal has the right form but February has no 30th day, so checking the digits
        // alone is not enough.
        QTest::newRow("no such day") << "select saleid from ss_sale where billdate=#2014-02-30#";
        // If the second statement ran, it would empty the table, and the row count in rejected()
        // would show it.
        QTest::newRow("a second statement") << "select saleid from ss_sale; delete from ss_sale";
        // This must be refused and not read as top 10, which would quietly return a different
        // number of rows.
        QTest::newRow("top percent") << "select top 10 percent saleid from ss_sale";
        QTest::newRow("month of a text") << "select Month(carno) from ss_sale";
    }
    void rejected()
    {
        QFETCH(QString, sql);
        QVERIFY_THROWS_EXCEPTION(db::DbError, rowsOf(sql));
        // After each refused statement the three sales must still be there.
        QCOMPARE(db_->count("ss_sale"), 3);
    }

    void writesGoThroughTheSameTranslation()
    {
        // The update holds a # date and a # inside quotes. The first must become a date and the
        // second must stay as it is.
        ShareDM1->ShareConn.execute("update ss_sale set billdate=#2014-07-04#,carno='x#y' where saleid=3");
        QCOMPARE(rowsOf("select billdate,carno from ss_sale where saleid=3"), QStringLiteral("2014-07-04|x#y"));
        // Sale 3 gets its old values back, because the other tests count on them.
        ShareDM1->ShareConn.execute("update ss_sale set billdate=#2014-06-01#,carno='abc#true' where saleid=3");
    }
};

QTEST_GUILESS_MAIN(TestJetDialect)
#include "test_jet_dialect.moc"
