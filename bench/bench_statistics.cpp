// "统计报表" at size: a month's totals per goods and a year's per day
// (ReadStatistics), each against the engine's own "group by" of the same
// figures over the kept weight columns (SQLCipher's C calls on the file,
// libpq on a server). Run on demand, never by the tests:
//
//   ninja -C build kelvo-bench-statistics && build/bench/kelvo-bench-statistics [bills]
//   build/bench/kelvo-bench-statistics --server "Server=…;Port=…;Database=…;User=…"
//
// On the file it fills a fresh database with GenerateBills (1,000,000 by
// default, ending on 2026-12-31); with --server it uses the bills of that
// server database as they are (kelvo-admin init --server, then
// move-to-server of a folder that kelvo-admin generate filled). The month
// is the one of the day 15 days before the newest bill, the year that
// month's: whole periods.
#include "BenchEngine.h"
#include "admin/BillGenerator.h"
#include "admin/PreparedDatabase.h"
#include "core/InstallSettings.h"
#include "core/Installation.h"
#include "core/ShareDM.h"
#include "core/Startup.h"
#include "core/WeightNumbers.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "store/StatisticsStore.h"

#include <libpq-fe.h>
#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace {

QTextStream out(stdout);

double median(int runs, const std::function<void()>& work)
{
    work(); // warm: the pages in the cache, as for a station that works
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The engine's statement: the same figures ReadStatistics gives, in the
// engine's own SQL, with the period's days as parameters 1 and 2.
QString engineSql(const QString& key)
{
    QStringList columns{
        key, QStringLiteral("count(*)"), QStringLiteral("sum(case when weightproblems<>0 then 1 else 0 end)")};
    for (const MaintainedWeight& w : MaintainedWeights())
        columns << QStringLiteral("count(%1)").arg(w.numberColumn()) << QStringLiteral("sum(%1)").arg(w.numberColumn())
                << QStringLiteral("min(%1)").arg(w.unitColumn()) << QStringLiteral("max(%1)").arg(w.unitColumn());
    return QStringLiteral("select %1 from ss_sale where billdate>=%3 and billdate<=%4 group by %2 order by %2")
        .arg(columns.join(QLatin1Char(',')), key);
}

// The engine's plan of the statement, one line per step.
QString filePlan(const QString& key)
{
    const QByteArray sql
        = (QStringLiteral("explain query plan ") + engineSql(key).arg(QStringLiteral("?1"), QStringLiteral("?2")))
              .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(ShareDM1->ShareConn.handle(), sql.constData(), -1, &stmt, nullptr);
    QStringList steps;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        steps << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
    return steps.join(QStringLiteral("; "));
}

int fileEngine(const QString& key, const DateSpan& days)
{
    sqlite3* db = ShareDM1->ShareConn.handle();
    const QByteArray sql = engineSql(key).arg(QStringLiteral("?1"), QStringLiteral("?2")).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    const QByteArray first = days.first.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    const QByteArray last = days.last.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    sqlite3_bind_text(stmt, 1, first.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, last.constData(), -1, SQLITE_STATIC);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            sqlite3_column_text(stmt, i);
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

int serverEngine(PGconn* conn, const QString& key, const DateSpan& days)
{
    const QByteArray sql = engineSql(key).arg(QStringLiteral("$1"), QStringLiteral("$2")).toUtf8();
    const QByteArray first = days.first.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    const QByteArray last = days.last.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    const char* params[] = {first.constData(), last.constData()};
    PGresult* r = PQexecParams(conn, sql.constData(), 2, nullptr, params, nullptr, nullptr, 0);
    const int rows = PQresultStatus(r) == PGRES_TUPLES_OK ? PQntuples(r) : -1;
    if (rows < 0)
        out << "engine statement failed: " << PQresultErrorMessage(r) << "\n";
    PQclear(r);
    return rows;
}

QString ms(double v) { return QString::number(v, 'f', v < 10 ? 2 : 1) + QStringLiteral(" ms"); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool onServer = argc > 2 && QByteArray(argv[1]) == "--server";
    QTemporaryDir dir;
    installation().programDir = dir.path();
    if (onServer) {
        installation().connectionString = QString::fromLocal8Bit(argv[2]);
        ConnectDatabase();
        if (!ShareDM1->ShareConn.onServer()) {
            out << "--server: the connection string names no server\n";
            return 2;
        }
    } else {
        const int bills = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
        const QString password = QStringLiteral("bench");
        CreatePreparedDatabase(DatabaseFilePath(dir.path()), password, QDate(2026, 12, 31));
        installation().connectionString = BuildConnectionString(dir.path(), password);
        ConnectDatabase();
        QElapsedTimer t;
        t.start();
        GenerateBills(ShareDM1->ShareConn, bills, false, QDate(2026, 12, 31));
        out << "fill (GenerateBills, weights read in one pass at the end): " << ms(double(t.elapsed())) << "\n";
        // What the schema upgrade does to an older database of that size
        // once its columns are added (an instant change of the table):
        // triggers, index and every bill read, in one transaction.
        {
            db::Connection& c = ShareDM1->ShareConn;
            db::Transaction drop(c);
            SuspendWeightNumbers(c);
            c.executeNative(QStringLiteral("drop index ss_sale_weights"));
            c.executeNative(QStringLiteral("update ss_sale set weightproblems=null"));
            drop.commit();
            t.restart();
            db::Transaction upgrade(c);
            CreateWeightNumbers(c);
            upgrade.commit();
            out << "the upgrade's reading of every bill (CreateWeightNumbers, one transaction): "
                << ms(double(t.elapsed())) << "\n";

            // What the triggers add to a save: a one-row insert transaction
            // with the weight texts, with and without them.
            qint64 key = 900000000;
            auto insert = [&] {
                db::Transaction one(c);
                c.execute(QStringLiteral("insert into ss_sale(saleid,carno,totalweight,tareweight,netweight,"
                                         "cargoweight,totalamt,billdate)values(?,'苏A12345','45.20','15.10',"
                                         "'30.10','30.10','15.00','2026-12-31')"),
                    {++key});
                one.commit();
            };
            const double with = median(201, insert);
            {
                db::Transaction off(c);
                SuspendWeightNumbers(c);
                off.commit();
            }
            const double without = median(201, insert);
            {
                db::Transaction on(c);
                CreateWeightNumbers(c);
                on.commit();
            }
            out << "a one-row insert transaction: " << ms(with) << " with the weight triggers, " << ms(without)
                << " without\n";
            c.execute(QStringLiteral("delete from ss_sale where saleid>=900000000"));
        }
    }
    db::Connection& c = ShareDM1->ShareConn;
    db::Query probe(&c);
    probe.setSql(QStringLiteral("select count(*),max(billdate) from ss_sale"));
    probe.open();
    const QString bills = probe.field(0).asString();
    const QDate newest = QDate::fromString(probe.field(1).asString(), QStringLiteral("yyyy-MM-dd"));
    probe.close();
    const QDate inMonth = newest.addDays(-15);
    const DateSpan month = StatisticsPeriodDays(StatisticsPeriod::ThisMonth, inMonth);
    const DateSpan year = StatisticsPeriodDays(StatisticsPeriod::ThisYear, inMonth);

    PGconn* pg = nullptr;
    try {
        if (onServer)
            pg = bench::connectServer(installation().connectionString);
    } catch (const std::runtime_error& e) {
        out << "libpq: " << e.what() << "\n";
        return 2;
    }
    struct Case {
        const char* what;
        DateSpan days;
        StatisticsKey key;
        const char* engineKey;
        double target;
    };
    const Case cases[] = {
        {"a month per goods", month, StatisticsKey::Goods, "coalesce(goodsname,'')", 300},
        {"a year per day", year, StatisticsKey::Day, "billdate", 1000},
    };
    out << (onServer ? "on the database server: " : "on the file: ") << bills << " bills; month "
        << month.first.toString(QStringLiteral("yyyy-MM")) << ", year " << year.first.year() << "\n";
    for (const Case& k : cases) {
        StatisticsQuery q;
        q.days = k.days;
        q.levels = {k.key};
        size_t groups = 0;
        qint64 selected = 0;
        const double store = median(7, [&] {
            const StatisticsResult r = ReadStatistics(c, q);
            groups = r.groups.size();
            selected = r.overall.bills;
        });
        int engineRows = 0;
        const QString key = QLatin1String(k.engineKey);
        const double engine
            = median(7, [&] { engineRows = onServer ? serverEngine(pg, key, k.days) : fileEngine(key, k.days); });
        out << "  " << QLatin1String(k.what) << " (" << selected << " bills, " << groups << " groups; engine "
            << engineRows << " rows): ReadStatistics " << ms(store) << " vs engine " << ms(engine) << " = "
            << QString::number(store / engine, 'f', 2) << "×  (target " << k.target << " ms, 1.5×)\n";
        if (!onServer)
            out << "    plan: " << filePlan(key) << "\n";
    }
    if (pg)
        PQfinish(pg);
    ReleaseDatabase();
    return 0;
}
