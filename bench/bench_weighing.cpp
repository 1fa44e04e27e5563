// The look-ups of two-pass and one-pass weighing at size: the open weighing
// of a plate (FindOpenWeighing) and a vehicle's stored tare (FindVehicle),
// at a million bills and ten thousand vehicles, each against the engine's
// own API doing the same look-up (SQLCipher's sqlite3_* calls on the file,
// libpq's PQexecParams on the server). Run on demand, never by the tests:
//
//   ninja -C build kelvo-bench-weighing && build/bench/kelvo-bench-weighing [bills [vehicles]]
//   build/bench/kelvo-bench-weighing --server "Server=…;Port=…;Database=…;User=…" [bills [vehicles]]
//
// With --server the database named (empty, made with createdb -T template0
// -E UTF8 --locale=C) is prepared as kelvo-admin init --server does, and the
// filled file is moved onto it as kelvo-admin move-to-server does; both
// backends are then measured on the same rows.
#include "BenchEngine.h"
#include "admin/BillGenerator.h"
#include "admin/MoveToServer.h"
#include "admin/PreparedDatabase.h"
#include "base/Clock.h"
#include "base/DateText.h"
#include "core/ShareDM.h"
#include "core/Startup.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "store/VehicleStore.h"
#include "store/WeighingStore.h"

#include <sqlcipher/sqlite3.h>

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

QTextStream out(stdout);
const QDate LastDay(2026, 12, 16);
constexpr int OpenWeighings = 300;
constexpr int Lookups = 2000;

QString plateOf(int i) { return QStringLiteral("苏E%1").arg(i, 5, 10, QLatin1Char('0')); }

struct Times {
    double median = 0, p99 = 0, max = 0;
};

Times timeEach(int runs, const std::function<void(int)>& work)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer e;
        e.start();
        work(i);
        t.push_back(e.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t[t.size() * 99 / 100], t.back()};
}

QString ms(double v) { return QString::number(v, 'f', 3) + QStringLiteral(" ms"); }
QString line(const Times& t)
{
    return QStringLiteral("median %1, p99 %2, max %3").arg(ms(t.median), ms(t.p99), ms(t.max));
}

// The plates looked up: every other one has what is looked for, typed as
// an operator might (lower case, a blank).
QString typedPlate(int i, int of)
{
    const int n = int(QRandomGenerator::global()->bounded(of * 2));
    QString p = plateOf(n);
    if (i % 3 == 0)
        p = p.toLower().insert(3, QLatin1Char(' '));
    return p;
}

void fill(db::Connection& conn, int vehicles)
{
    db::Transaction t(conn);
    for (int i = 0; i < vehicles; ++i)
        conn.execute(QStringLiteral("insert into aa_vehicle(vehicleid,carno,plate,tareweight,taretime,tareunit,"
                                    "goodsname)values(?,?,?,?,?,?,?)"),
            {i + 1, plateOf(i), NormalisePlate(plateOf(i)), QString::number(12000 + i % 5000),
                DateTimeToText(QDateTime(LastDay, QTime(8, 0))), QStringLiteral("一号磅"), QStringLiteral("煤")});
    for (int i = 0; i < OpenWeighings; ++i)
        conn.execute(QStringLiteral("insert into ss_openweighing(openid,carno,plate,unitname,firstweight,firstsource,"
                                    "firsttime,opname,billfields)values(?,?,?,?,?,?,?,?,?)"),
            {i + 1, plateOf(i * 7), NormalisePlate(plateOf(i * 7)), QStringLiteral("一号磅"), QStringLiteral("32000"),
                QStringLiteral("仪表"), DateTimeToText(QDateTime(LastDay, QTime(9, 0))), QStringLiteral("张伟"),
                QStringLiteral("{\"goodsname\":\"煤\"}")});
    t.commit();
}

// The same look-up through the file's engine: one prepared statement,
// bound and stepped, every column read.
Times engineFile(sqlite3* db, const char* sql, int of)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    const Times t = timeEach(Lookups, [&](int i) {
        const QByteArray plate = NormalisePlate(typedPlate(i, of)).toUtf8();
        sqlite3_bind_text(stmt, 1, plate.constData(), int(plate.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                sqlite3_column_text(stmt, c);
        sqlite3_reset(stmt);
    });
    sqlite3_finalize(stmt);
    return t;
}

Times engineServer(PGconn* pg, const char* sql, int of)
{
    return timeEach(Lookups, [&](int i) {
        const QByteArray plate = NormalisePlate(typedPlate(i, of)).toUtf8();
        const char* values[] = {plate.constData()};
        PGresult* r = PQexecParams(pg, sql, 1, nullptr, values, nullptr, nullptr, 0);
        for (int row = 0; row < PQntuples(r); ++row)
            for (int c = 0; c < PQnfields(r); ++c)
                PQgetvalue(r, row, c);
        PQclear(r);
    });
}

void report(
    const QString& backend, db::Connection& conn, const Times& engineOpen, const Times& engineTare, int vehicles)
{
    const Times open = timeEach(Lookups, [&](int i) { FindOpenWeighing(conn, typedPlate(i, OpenWeighings * 7)); });
    const Times tare = timeEach(Lookups, [&](int i) { FindVehicle(conn, typedPlate(i, vehicles)); });
    out << backend << ":\n";
    out << "  FindOpenWeighing (" << OpenWeighings << " open, half the plates found): " << line(open) << "\n";
    out << "      engine, same look-up:                          " << line(engineOpen) << "\n";
    out << "  FindVehicle (" << vehicles << " vehicles, half found):          " << line(tare) << "\n";
    out << "      engine, same look-up:                          " << line(engineTare) << "\n";
    out.flush();
}

const char* OpenSql = "select * from ss_openweighing where plate=?";
const char* TareSql = "select * from aa_vehicle where plate=?";

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString server;
    if (args.size() > 1 && args[0] == QLatin1String("--server")) {
        server = args[1];
        args = args.mid(2);
    }
    const int bills = args.size() > 0 ? args[0].toInt() : 1000000;
    const int vehicles = args.size() > 1 ? args[1].toInt() : 10000;

    QTemporaryDir dir;
    CreatePreparedDatabase(
        dir.filePath(QStringLiteral("kelvodata15.0.db")), QStringLiteral("wobnerq"), LastDay.addYears(-10));
    PrepareSession(dir.path());
    ConnectDatabase();
    db::Connection& file = ShareDM1->ShareConn;
    QElapsedTimer filling;
    filling.start();
    GenerateBills(file, bills, false, LastDay);
    fill(file, vehicles);
    out << "kelvo-bench-weighing: " << bills << " bills, " << vehicles << " vehicles, " << OpenWeighings
        << " open weighings (filled in " << filling.elapsed() / 1000 << " s); " << Lookups << " look-ups each\n\n";
    // the same pages in the cache for everyone
    FindOpenWeighing(file, plateOf(0));
    FindVehicle(file, plateOf(0));
    report(QStringLiteral("file"), file, engineFile(file.handle(), OpenSql, OpenWeighings * 7),
        engineFile(file.handle(), TareSql, vehicles), vehicles);

    if (!server.isEmpty()) {
        QElapsedTimer moving;
        moving.start();
        CreatePreparedServerDatabase(server, LastDay.addYears(-10));
        MoveToServer(file, server);
        ReleaseDatabase();
        out << "\n(moved onto the server in " << moving.elapsed() / 1000 << " s)\n";
        db::Connection conn;
        conn.setConnectionString(server);
        conn.open();
        PGconn* pg = nullptr;
        try {
            pg = bench::connectServer(server);
        } catch (const std::runtime_error& e) {
            out << "libpq: " << e.what() << "\n";
            return 1;
        }
        PQclear(PQexec(pg, "analyze"));
        const QByteArray openSql = QByteArray(OpenSql).replace('?', "$1");
        const QByteArray tareSql = QByteArray(TareSql).replace('?', "$1");
        report(QStringLiteral("server"), conn, engineServer(pg, openSql.constData(), OpenWeighings * 7),
            engineServer(pg, tareSql.constData(), vehicles), vehicles);
        PQfinish(pg);
    }
    return 0;
}
