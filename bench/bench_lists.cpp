// The bill list at size, as ratios against the engine's own work on the
// same statement. Run on demand, never by the tests:
//
//   ninja -C build kelvo-bench-lists && build/bench/kelvo-bench-lists [rows]
//   build/bench/kelvo-bench-lists --server "Server=…;Port=…;Database=…;User=…"
//
// Fills a fresh database file with generated bills (or, with --server, uses
// the bills already in that server database, prepared by kelvo-admin init
// --server and filled by kelvo-admin move-to-server), then times, for "全部业务":
// the engine walking the list statement, the list's first screen (first
// batch, then its count), reading the whole list, a column-click sort
// against the engine's "order by" of that column, and 全选/反选.
#include "admin/PreparedDatabase.h"
#include "core/InstallSettings.h"
#include "core/Installation.h"
#include "core/ListModel.h"
#include "core/ShareDM.h"
#include "core/Startup.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "store/BillListStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>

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

qint64 walk(const QString& statement, qint64* characters = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<db::Query> q = NewListQuery();
    q->setSql(statement);
    q->open();
    qint64 chars = 0;
    for (; !q->eof(); q->next())
        for (int i = 0; i < q->fieldCount(); ++i)
            chars += q->field(i).asString().size();
    if (characters)
        *characters = chars;
    return timer.elapsed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool onServer = argc > 2 && QByteArray(argv[1]) == "--server";
    int rows = !onServer && argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    installation().programDir = dir.path();
    if (onServer) {
        // The server database as it is: its bills are not changed.
        installation().connectionString = QString::fromLocal8Bit(argv[2]);
        ConnectDatabase();
        if (!ShareDM1->ShareConn.onServer()) {
            out << "--server: the connection string names no server\n";
            return 2;
        }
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
    out << rows << " bills\n";

    const BillListLayout layout = LoadBillListLayout(ProgramConnection());
    const QString condition = BillPeriodCondition(BillPeriod::All, QDate(2014, 5, 20));
    const QString statement = BillListStatement(layout.selectList, condition);
    qint64 shownChars = 0;
    walk(statement); // warm the cache
    const qint64 scan = walk(statement, &shownChars);
    out << "engine walk of the list statement: " << scan << " ms\n";

    const long before = heapBytes();
    ListModel model;
    model.setCheckable(true);
    model.setColumns(layout.columns, BillListHiddenFields());
    QElapsedTimer timer;
    timer.start();
    model.load(statement, BillCountStatement(condition));
    const qint64 firstScreen = timer.elapsed();
    const int total = model.totalCount();
    const qint64 counted = timer.elapsed();
    out << "first screen: " << firstScreen << " ms (" << double(firstScreen) / scan << " x), with the count of "
        << total << ": " << counted << " ms (" << double(counted) / scan << " x)\n";
    timer.restart();
    model.fetchAll();
    const qint64 whole = timer.elapsed() + firstScreen;
    const long after = heapBytes();
    out << "whole list: " << whole << " ms (" << double(whole) / scan << " x); memory " << (after - before) / 1048576
        << " MiB for " << shownChars * 2 / 1048576
        << " MiB of text read (UTF-16): " << double(after - before) / double(shownChars * 2) << " x\n";

    timer.restart();
    model.checkAll();
    model.invertChecks();
    out << "全选 + 反选: " << timer.elapsed() << " ms\n";

    const int car = 1; // 车号, a text column
    const QString ordered = QStringLiteral("select ") + layout.selectList
        + QStringLiteral(" from ss_sale where 1=1  and ") + condition + QStringLiteral(" order by carno asc");
    const qint64 engineSort = walk(ordered);
    timer.restart();
    model.sortByColumn(car, true);
    out << "sort by 车号: " << timer.elapsed() << " ms (engine order by: " << engineSort << " ms, "
        << double(timer.elapsed()) / engineSort << " x)\n";
    ReleaseDatabase();
    return 0;
}
