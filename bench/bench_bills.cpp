// Times the bill table at size: filling it, walking every row through the
// shared read query, and numbering the next bill. Prints the peak memory so
// that the cursor can be seen not to hold the rows.
#include "admin/PreparedDatabase.h"
#include "base/Clock.h"
#include "core/Session.h"
#include "core/ShareDM.h"
#include "core/SqlRoutines.h"
#include "core/Startup.h"
#include "printing/BillNumbering.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <sys/resource.h>

namespace {

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTextStream out(stdout);
    QTemporaryDir dir;
    CreatePreparedDatabase(
        dir.filePath(QStringLiteral("kelvodata15.0.db")), QStringLiteral("wobnerq"), QDate(2014, 5, 20));
    PrepareSession(dir.path());
    ConnectDatabase();
    db::Connection& conn = ShareDM1->ShareConn;

    QElapsedTimer timer;
    timer.start();
    conn.beginTrans();
    for (int i = 1; i <= rows; ++i) {
        const QDate day = QDate(2014, 1, 1).addDays(i / 500);
        conn.execute(QStringLiteral("insert into ss_sale(saleid,unitname,carno,billcode,totalweight,netweight,"
                                    "billdate,billtime,opname)values(%1,'一号站','苏A%2','%3%4','35.20','20.10',"
                                    "#%5#,'08:00:00','张三')")
                         .arg(i)
                         .arg(i, 5, 10, QLatin1Char('0'))
                         .arg(day.toString(QStringLiteral("yyyyMMdd")))
                         .arg(i % 500 + 1, 4, 10, QLatin1Char('0'))
                         .arg(day.toString(QStringLiteral("yyyy-MM-dd"))));
    }
    conn.commitTrans();
    out << "fill " << rows << " bills: " << timer.elapsed() << " ms, peak " << peakKilobytes() / 1024 << " MiB\n";
    out.flush();

    timer.restart();
    qint64 chars = 0;
    int seen = 0;
    if (OpenTable(QStringLiteral("ss_sale"), QStringLiteral("*"), QStringLiteral("saleid desc"),
            QStringLiteral(" and saleid>0"))) {
        for (db::Query& q = ShareDM1->ShareQuery1; !q.eof(); q.next()) {
            chars += q.fieldByName(QStringLiteral("carno")).asString().size();
            chars += q.fieldByName(QStringLiteral("billdate")).asString().size();
            ++seen;
        }
    }
    out << "walk " << seen << " bills (select *): " << timer.elapsed() << " ms, peak " << peakKilobytes() / 1024
        << " MiB (" << chars << " characters read)\n";
    out.flush();

    FixedClock clock(QDateTime(QDate(2014, 1, 1).addDays(rows / 500), QTime(9, 0)));
    ScopedClock use(clock);
    timer.restart();
    const QString code = NewBillCode(2);
    out << "NewBillCode on " << rows << " bills: " << timer.elapsed() << " ms (" << code << ")\n";
    ReleaseDatabase();
    return 0;
}
