// The bill list at size, as ratios against the engine's own calls stepping
// the same statement in the same process (SQLCipher's C API on the file,
// libpq's single-row mode on a server), run by turns, medians. Run on
// demand, never by the tests:
//
//   ninja -C build kelvo-bench-lists && build/bench/kelvo-bench-lists [rows]
//   build/bench/kelvo-bench-lists --server [rows]     (a cluster of its own)
//   build/bench/kelvo-bench-lists --server "Server=…;Port=…;Database=…;User=…"
//
// Fills a fresh database file with generated bills (--server alone: a
// server cluster of its own, started as the tests start theirs and filled
// by GenerateBills and MoveToServer; with a connection string, the bills
// already in that database), then times, for "全部业务": the engine
// walking the list statement, the list's first screen (first batch), its
// count, reading the whole list, a column-click sort against the engine's
// "order by" of that column, and 全选/反选.
#include "BenchEngine.h"
#include "admin/PreparedDatabase.h"
#include "store/BillListStore.h"
#include "core/InstallSettings.h"
#include "core/ListModel.h"
#include "core/Installation.h"
#include "core/ShareDM.h"
#include "core/Startup.h"
#include "db/Connection.h"
#include "db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

QTextStream out(stdout);

// Bytes the program holds on the heap (small blocks and mapped ones): unlike
// the resident size, it does not hide an allocation in memory the filling
// of the database freed before.
long heapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return long(m.uordblks + m.hblkhd);
}

// The engine stepping the statement (the file's C API on the list
// reader's own handle, or libpq on a connection of its own).
PGconn* serverEngine = nullptr;
double engineWalk(const QString& statement, qint64* characters = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    if (serverEngine)
        bench::serverWalk(serverEngine, bench::serverSql(statement));
    else {
        std::unique_ptr<db::Query> q = NewListQuery();
        bench::fileWalk(q->connection()->handle(), bench::fileSql(statement));
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (characters) {
        // the text the list shows, counted once apart from the timing
        std::unique_ptr<db::Query> q = NewListQuery();
        q->setSql(statement);
        q->open();
        qint64 chars = 0;
        for (; !q->eof(); q->next())
            for (int i = 0; i < q->fieldCount(); ++i)
                chars += q->field(i).asString().size();
        *characters = chars;
    }
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool onServer = args.removeAll(QStringLiteral("--server")) > 0;
    QString given;
    if (onServer && !args.isEmpty() && args.first().contains(QLatin1Char('=')))
        given = args.takeFirst();
    int rows = !args.isEmpty() ? args.first().toInt() : 1000000;
    QTemporaryDir dir;
    installation().programDir = dir.path();
    std::optional<bench::OwnCluster> cluster;
    if (onServer) {
        if (given.isEmpty()) {
            cluster.emplace();
            cluster->fill(rows, QDate(2014, 5, 20));
            given = cluster->connectionString();
        }
        installation().connectionString = given;
        ConnectDatabase();
        serverEngine = bench::connectServer(given);
        db::Query count(&ShareDM1->ShareConn);
        count.setSql(QStringLiteral("select count(*) from ss_sale"));
        count.open();
        rows = count.field(0).asString().toInt();
        out << "on the database server: ";
    } else {
        const QString password = QStringLiteral("bench");
        CreatePreparedDatabase(DatabaseFilePath(dir.path()), password, QDate(2014, 5, 20));
        installation().connectionString = BuildConnectionString(dir.path(), password);
        ConnectDatabase();
        ShareDM1->ShareConn.execute(QStringLiteral(
            "with recursive k(i) as (select 1 union all select i+1 from k where i<%1) "
            "insert into ss_sale(saleid,unitname,carno,applyno,deliveryno,billcode,totalweight,boxno1,"
            "boxweight1,boxno2,boxweight2,tareweight,goodsname,goodsqty,netweight,goodssource,"
            "goodscompanyname,cargoweight,shipname,flightname,totalamt,transportname,adr,billdate,billtime,"
            "opname,printqty) select i,'一号磅站','苏A'||(10000+i%90000),'SQ'||i,'TD'||i,'B'||printf('%08d',i),"
            "(i%500)/10.0,'TGHU'||i,'2.3','TGHU'||(i+7),'2.2','12.5','钢材','10件',(i%977)/10.0,'上海',"
            "'某某有限公司','22.7','远洋号','V'||(i%300),'50','某某运输','外高桥二号门',"
            "date('2014-05-20','-'||(i%3000)||' days'),'08:30:05','张三',i%2 from k")
                                        .arg(rows));
    }
    out << rows << " bills (medians of 3 interleaved runs)\n";

    const BillListLayout layout = LoadBillListLayout(ProgramConnection());
    const QString condition = BillPeriodCondition(BillPeriod::All, QDate(2014, 5, 20));
    const QString statement = BillListStatement(layout.selectList, condition);
    qint64 shownChars = 0;
    engineWalk(statement, &shownChars); // warm the cache

    std::vector<double> engine, first, counting, whole, memory;
    std::unique_ptr<ListModel> model;
    int total = 0;
    for (int run = 0; run < 3; ++run) {
        engine.push_back(engineWalk(statement));
        model.reset();
        const long before = heapBytes();
        model = std::make_unique<ListModel>();
        model->setCheckable(true);
        model->setColumns(layout.columns, BillListHiddenFields());
        QElapsedTimer timer;
        timer.start();
        model->load(statement, BillCountStatement(condition));
        first.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        total = model->totalCount();
        counting.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        model->fetchAll();
        whole.push_back(double(timer.nsecsElapsed()) / 1e6 + first.back());
        memory.push_back(double(heapBytes() - before));
    }
    const double scan = bench::median(engine);
    out << "engine stepping the list statement, every column as text: " << scan << " ms\n";
    out << "first screen: " << bench::median(first) << " ms (" << bench::median(first) / scan << " x)\n";
    out << "the count of " << total << " right after it: " << bench::median(counting) << " ms ("
        << bench::median(counting) / scan << " x)\n";
    out << "whole list (first screen and every other row): " << bench::median(whole) << " ms ("
        << bench::median(whole) / scan << " x); memory " << bench::median(memory) / 1048576 << " MiB for "
        << shownChars * 2 / 1048576 << " MiB of text read (UTF-16): " << bench::median(memory) / double(shownChars * 2)
        << " x\n";

    QElapsedTimer timer;
    timer.restart();
    model->checkAll();
    model->invertChecks();
    out << "全选 + 反选: " << timer.elapsed() << " ms\n";

    const int car = 1; // 车号, a text column
    const QString ordered = QStringLiteral("select ") + layout.selectList
        + QStringLiteral(" from ss_sale where 1=1  and ") + condition + QStringLiteral(" order by carno asc");
    const double engineSort = engineWalk(ordered);
    timer.restart();
    model->sortByColumn(car, true);
    const double sort = double(timer.nsecsElapsed()) / 1e6;
    out << "sort by 车号: " << sort << " ms (engine order by: " << engineSort << " ms, " << sort / engineSort
        << " x)\n";
    out.flush();
    model.reset();
    if (serverEngine)
        PQfinish(serverEngine);
    ReleaseDatabase();
    return 0;
}
