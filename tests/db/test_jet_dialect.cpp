// The program's SQL (the old Jet dialect) run on a real database: every
// statement shape the windows use, with the results read back.
#include "base/Clock.h"
#include "core/ShareDM.h"
#include "db/DbError.h"
#include "db/JetDialect.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <sqlcipher/sqlite3.h>

#include <QtTest>
#include <memory>

namespace {

// All rows, columns joined with "|", rows with ",".
QString rowsOf(const QString& sql)
{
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

// Rows of a statement in the store's own SQL, run by the engine as it stands.
QString nativeRowsOf(const QString& sql, int column = 0)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(ShareDM1->ShareConn.handle(), sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(ShareDM1->ShareConn.handle()));
    QStringList rows;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
    sqlite3_finalize(stmt);
    return rows.join(QLatin1Char(','));
}

} // namespace

class TestJetDialect : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<FixedClock> clock_;
    std::unique_ptr<ScopedClock> scopedClock_;

private slots:
    void initTestCase()
    {
        clock_ = std::make_unique<FixedClock>(QDateTime(QDate(2016, 5, 10), QTime(12, 0, 0)));
        scopedClock_ = std::make_unique<ScopedClock>(*clock_);
        db_ = std::make_unique<TestDatabase>();
        db_->exec("insert into ss_sale(saleid,unitname,carno,billcode,billdate,billtime)"
                  "values(1,'ABC站','苏A12345','JL20140520-0001',#2014-05-20#,'08:05:09')");
        db_->exec("insert into ss_sale(saleid,unitname,carno,billcode,billdate,billtime)"
                  "values(2,'二号站','O''Brien','20150503-0012','2015-05-03','23:59:59')");
        db_->exec("insert into ss_sale(saleid,unitname,carno,billcode,billdate,billtime)"
                  "values(3,'三号站','abc#true','X-0009',#2014-6-1#,'00:00:00')");
        db_->exec("insert into xt_log(logid,opname,opdate,opcontent,billcode,billid,logflag)"
                  "values(1,'甲','2014-05-20 08:05:09','【新增】单据','JL20140520-0001',1,1)");
        db_->exec("insert into xt_log(logid,opname,opdate,opcontent,billcode,billid,logflag)"
                  "values(2,'乙',#2014-05-21 0:00:00#,'【打印】单据','JL20140520-0001',1,1)");
        db_->exec("insert into aa_unit(unitid,name,namecode)values(1,'ABC站','ABCZ')");
        db_->exec("insert into pr_printcfg(stylename,defaultstyle,DefaultName,MydefineName,PrintFile,curno)"
                  "values('乙样式',false,'计量单','','ss_sale2.fr3',2)");
        db_->exec("insert into pr_printcfg(stylename,defaultstyle,DefaultName,MydefineName,PrintFile,curno)"
                  "values('丙样式',true,'计量单','','ss_sale3.fr3',3)");
    }

    void cleanupTestCase()
    {
        db_.reset();
        scopedClock_.reset();
    }

    void statements_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("rows");
        QTest::newRow("date literal") << "select saleid from ss_sale where billdate=#2014-05-20#"
                                      << "1";
        QTest::newRow("date range, short literal")
            << "select saleid from ss_sale where billdate>=#2014-5-1# and billdate<=#2014-06-01# order by saleid"
            << "1,3";
        QTest::newRow("stored date texts") << "select billdate,billtime from ss_sale where saleid=3"
                                           << "2014-06-01|00:00:00";
        QTest::newRow("month of now, across years")
            << "select saleid from ss_sale where 1=1 and Month(billdate)=Month(Now()) order by saleid"
            << "1,2";
        QTest::newRow("month of now, lower case")
            << "select saleid from ss_sale where saleid>0 and Month(billdate)=Month(now()) order by saleid desc"
            << "2,1";
        QTest::newRow("format of a date-time against a date")
            << "select logid from xt_log where 1=1 and format(opdate,'yyyy-mm-dd')=#2014-05-20#"
            << "1";
        QTest::newRow("date-time literal stored") << "select opdate from xt_log where logid=2"
                                                  << "2014-05-21 00:00:00";
        QTest::newRow("format pictures with chinese aliases")
            << "select opname as 开单人,printqty as 打印次数,format(billdate,'yyyy-mm-dd') as 日期,"
               "format(billtime,'hh:mm:ss') as 时间 from ss_sale where saleid=1"
            << "|0|2014-05-20|08:05:09";
        QTest::newRow("max of Right") << "select max(Right(billcode,4)) as maxbillcode from ss_sale"
                                      << "0012";
        QTest::newRow("Right and Len with a like prefix")
            << "select max(Right(billcode,Len(billcode)-10)) as maxbillcode from ss_sale where billcode like "
               "'%JL20140520%'"
            << "-0001";
        QTest::newRow("max of nothing is null") << "select max(billcode) as maxbillcode from ss_sale where saleid>9"
                                                << "";
        QTest::newRow("Len and Right count characters") << "select Len('一号站'),Right('一号站AB',3)"
                                                        << "3|站AB";
        QTest::newRow("Left, and a left join")
            << "select Left(s.billcode,2) from ss_sale s left join aa_unit u on u.name=s.unitname where s.saleid=1"
            << "JL";
        QTest::newRow("default style first") << "select stylename from pr_printcfg order by defaultstyle asc,RecID asc"
                                             << "计量单,丙样式,计量单241连续纸,乙样式";
        QTest::newRow("top 1") << "select top 1 loginflag from aa_staff"
                               << "-1";
        QTest::newRow("top with order") << "select top 2 saleid from ss_sale order by saleid desc"
                                        << "3,2";
        QTest::newRow("top in a sub-select")
            << "select saleid from ss_sale where saleid in (select top 1 saleid from ss_sale order by saleid asc)"
            << "1";
        QTest::newRow("true in a condition") << "select count(staffid) from aa_staff where 1=1  and loginflag=true"
                                             << "1";
        QTest::newRow("like with a quote inside")
            << "select saleid from ss_sale where 1=1 and  carno like '%O''Bri%' and saleid>0"
            << "2";
        QTest::newRow("# and true inside a literal") << "select saleid from ss_sale where carno='abc#true'"
                                                     << "3";
        QTest::newRow("= ignores letter case") << "select saleid from ss_sale where carno='ABC#TRUE'"
                                               << "3";
        QTest::newRow("like ignores letter case") << "select saleid from ss_sale where unitname like '%abc%'"
                                                  << "1";
        QTest::newRow("duplicate check ignores letter case")
            << "select count(unitid) as iCnt from aa_unit where name='abc站'"
            << "1";
        QTest::newRow("underscore is a wildcard") << "select saleid from ss_sale where billcode like 'X_0009'"
                                                  << "3";
        QTest::newRow("double-quoted literal") << "select saleid from ss_sale where carno=\"O'Brien\""
                                               << "2";
        QTest::newRow("Now from the program clock") << "select Now() from xt_userloginpwd"
                                                    << "2016-05-10 12:00:00";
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

    // The day condition of the system log finds the same rows through the
    // index on opdate, for values of every shape Format reads as that day
    // or as a neighbour.
    void dayConditionSameRowsThroughTheIndex_data()
    {
        QTest::addColumn<QString>("day");
        QTest::newRow("two-digit month and day") << "2014-12-16";
        QTest::newRow("one-digit month and day") << "2014-05-06";
        QTest::newRow("one-digit day") << "2014-11-07";
        QTest::newRow("end of a month") << "2014-05-31";
        QTest::newRow("day ending in 9") << "2014-05-19";
        QTest::newRow("no such rows") << "2030-01-01";
    }
    void dayConditionSameRowsThroughTheIndex()
    {
        QFETCH(QString, day);
        TestDatabase& db = *db_; // the class's database; these rows go again at the end
        const QStringList values{"2014-12-16 08:00:00", "2014-12-16", "2014-12-16T08:00", " 2014-12-16 08:00:00",
            "\t2014-12-16", "2014-12-15 23:59:59", "2014-12-17 00:00:00", "2014-12-160", "2014-12-16x",
            "2014-12-16 25:00", "2014-05-06 10:00:00", "2014-5-6 10:00:00", "2014-05-6", "2014-5-06", "2014-5-16",
            "2014-05-05 23:59:59", "2014-11-07 00:00:00", "2014-11-7", "2014-11-070", "2014-05-31 12:00:00",
            "2014-06-01 00:00:00", "2014-05-19 12:00:00", "2014-05-1", "2014-05-1 9:00", "10:00:00", "",
            "　"
            "2014-12-16"};
        int id = 1000;
        for (const QString& v : values) {
            QString text = v;
            text.replace(QLatin1String("\\t"), QLatin1String("\t"));
            db.exec(QStringLiteral("insert into xt_log(logid,opdate)values(%1,'%2')").arg(++id).arg(text));
        }
        db.exec(QStringLiteral("insert into xt_log(logid,opdate)values(%1,null)").arg(++id));
        ShareDM1->ShareConn.executeNative(
            QStringLiteral("insert into xt_log(logid,opdate)values(%1,20141216)").arg(++id));
        ShareDM1->ShareConn.executeNative(
            QStringLiteral("insert into xt_log(logid,opdate)values(%1,cast('%2' as blob))").arg(++id).arg(day));

        const QString condition = "format(opdate,'yyyy-mm-dd')=#" + day + "#";
        const QString program = "select logid from xt_log where 1=1 and " + condition + " order by logid";
        const QString literal
            = "select logid from xt_log where format(opdate,'yyyy-mm-dd')='" + day + "' order by logid";
        const QString expected = nativeRowsOf(literal);
        QCOMPARE(rowsOf(program), expected);
        db.exec("delete from xt_log where logid>1000");
        if (day != QStringLiteral("2030-01-01"))
            QVERIFY(!expected.isEmpty());

        // Served by the index, not by reading every row.
        const QString plan = nativeRowsOf(QStringLiteral("explain query plan ") + db::translateJet(program).sql, 3);
        QVERIFY2(plan.contains(QStringLiteral("xt_log_opdate")), qPrintable(plan));
        QVERIFY2(!plan.contains(QStringLiteral("SCAN")), qPrintable(plan));
    }

    // Only the comparison standing alone is changed; shapes where something
    // else reaches into it are left as written.
    void dayConditionShapes_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("changed");
        QTest::newRow("as the log window writes it") << "1=1 and format(opdate,'yyyy-mm-dd')=#2014-12-16#" << true;
        QTest::newRow("with a keyword before it")
            << "(billcode like '%a%' or opname like '%a%') and format(opdate,'yyyy-mm-dd')=#2014-12-16# " << true;
        QTest::newRow("quoted date, spaces") << "format ( opdate , 'yyyy-mm-dd' ) = '2014-12-16'" << true;
        QTest::newRow("negated") << "not format(opdate,'yyyy-mm-dd')=#2014-12-16#" << true;
        QTest::newRow("other picture") << "format(opdate,'yyyy-mm')=#2014-12-16#" << false;
        QTest::newRow("date-time on the right") << "format(opdate,'yyyy-mm-dd')=#2014-12-16 10:00:00#" << false;
        QTest::newRow("concatenated on the right") << "format(opdate,'yyyy-mm-dd')='2014-12-16' || ''" << false;
        QTest::newRow("concatenated on the left") << "'' || format(opdate,'yyyy-mm-dd')='2014-12-16'" << false;
        QTest::newRow("the zero date") << "format(opdate,'yyyy-mm-dd')=#1899-12-30#" << false;
        QTest::newRow("two tables")
            << "logid in (select logid from xt_log, aa_unit) and format(opdate,'yyyy-mm-dd')=#2014-12-16#" << true;
    }
    void dayConditionShapes()
    {
        QFETCH(QString, condition);
        QFETCH(bool, changed);
        const QString sql = "select logid from xt_log l where " + condition;
        const QString translated = db::translateJet(sql).sql;
        QCOMPARE(translated.contains(QStringLiteral("rowid in")), changed);
        // whatever the shape, the rows are those of the comparison alone
        db_->exec("insert or replace into xt_log(logid,opdate)values(90,'2014-12-16 09:00:00')");
        db_->exec("insert or replace into xt_log(logid,opdate)values(91,'1899-12-30 09:00:00')");
        QCOMPARE(rowsOf(sql + " order by logid"), nativeRowsOf(QString(sql).replace("#", "'") + " order by logid"));
        db_->exec("delete from xt_log where logid>=90");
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
        QCOMPARE(rowsOf("select defaultstyle from pr_printcfg order by RecID asc"), QStringLiteral("-1,0,0,-1"));
    }

    void rejected_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("unterminated text") << "select saleid from ss_sale where carno='abc";
        QTest::newRow("unterminated date") << "select saleid from ss_sale where billdate=#2014-05-20";
        QTest::newRow("no such day") << "select saleid from ss_sale where billdate=#2014-02-30#";
        QTest::newRow("a second statement") << "select saleid from ss_sale; delete from ss_sale";
        QTest::newRow("top percent") << "select top 10 percent saleid from ss_sale";
        QTest::newRow("month of a text") << "select Month(carno) from ss_sale";
    }
    void rejected()
    {
        QFETCH(QString, sql);
        QVERIFY_THROWS_EXCEPTION(db::DbError, rowsOf(sql));
        QCOMPARE(db_->count("ss_sale"), 3);
    }

    void writesGoThroughTheSameTranslation()
    {
        ShareDM1->ShareConn.execute("update ss_sale set billdate=#2014-07-04#,carno='x#y' where saleid=3");
        QCOMPARE(rowsOf("select billdate,carno from ss_sale where saleid=3"), QStringLiteral("2014-07-04|x#y"));
        ShareDM1->ShareConn.execute("update ss_sale set billdate=#2014-06-01#,carno='abc#true' where saleid=3");
    }
};

QTEST_GUILESS_MAIN(TestJetDialect)
#include "test_jet_dialect.moc"
