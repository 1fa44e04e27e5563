// The program's paths at size, as ratios against the engine's bare work on
// the same data: at a small and a large number of realistic bills (filled by
// GenerateBills), in one run. Run on demand, never by the tests:
//
//   ninja -C build kelvo-bench-bills && build/bench/kelvo-bench-bills [large [small]]
//   build/bench/kelvo-bench-bills --server "Server=…;Port=…;Database=…;User=…"
//
// With --server, only the save of a new bill against a bare one-row insert
// transaction, on the bills already in that server database (prepared by
// kelvo-admin init --server, filled by kelvo-admin move-to-server); the
// saves and inserts stay in it.
//
// Every figure says what it is compared with. Times are medians of repeated
// runs where a path is short, one run where it walks everything.
#include "admin/BillGenerator.h"
#include "admin/PreparedDatabase.h"
#include "base/Clock.h"
#include "core/FileDialogs.h"
#include "core/Installation.h"
#include "core/LoggedOperator.h"
#include "core/MessageBoxes.h"
#include "core/ShareDM.h"
#include "core/SqlRoutines.h"
#include "core/Startup.h"
#include "db/Connection.h"
#include "db/JetDialect.h"
#include "printing/PrintBill.h"
#include "printing/ReportPrinter.h"
#include "report/ReportLayout.h"
#include "report/ReportPainter.h"
#include "store/BillNumbering.h"
#include "store/BillStore.h"
#include "ui/ListExport.h"

#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <QAbstractTableModel>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QTextStream out(stdout);
const QDate LastDay(2026, 12, 16);

// Resident memory now, in KiB.
long residentKilobytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

double milliseconds(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

double median(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(milliseconds(work));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QString ms(double value) { return QString::number(value, 'f', value < 10 ? 3 : 1) + QStringLiteral(" ms"); }
QString ratio(double a, double b) { return QString::number(a / b, 'f', 2) + QStringLiteral("×"); }

// The engine alone: the statement (already in the store's dialect) stepped
// to its end, every column read as UTF-8 text. Returns the rows. The file's
// engine: this benchmark prepares and measures a database file of its own.
int engineWalk(const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(ShareDM1->ShareConn.handle(), sql.toUtf8().constData(), -1, &stmt, nullptr);
    int rows = 0;
    qint64 bytes = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            sqlite3_column_text(stmt, i);
            bytes += sqlite3_column_bytes(stmt, i);
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    return bytes >= 0 ? rows : 0;
}

// The engine, and a QString made of every column: the least any caller that
// reads texts as QString pays.
int engineWalkToText(const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(ShareDM1->ShareConn.handle(), sql.toUtf8().constData(), -1, &stmt, nullptr);
    int rows = 0;
    qint64 chars = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            chars += QString::fromUtf8(text, sqlite3_column_bytes(stmt, i)).size();
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    return chars >= 0 ? rows : 0;
}

// The program's cursor, every field read by its position.
int cursorWalkByIndex(const QString& sql)
{
    db::Query q(&ShareDM1->ShareConn);
    q.setSql(sql);
    q.open();
    int rows = 0;
    qint64 chars = 0;
    for (; !q.eof(); q.next(), ++rows)
        for (int i = 0; i < q.fieldCount(); ++i)
            chars += q.field(i).asString().size();
    return chars >= 0 ? rows : 0;
}

// The program's cursor: every field read by name as text, as a list load
// does. Samples the resident memory while walking.
int cursorWalk(const QString& sql, long* peakGrowth = nullptr)
{
    db::Query q(&ShareDM1->ShareConn);
    q.setSql(sql);
    q.open();
    QStringList names;
    for (int i = 0; i < q.fieldCount(); ++i)
        names << q.fieldName(i);
    const long before = residentKilobytes();
    long peak = before;
    int rows = 0;
    qint64 chars = 0;
    for (; !q.eof(); q.next()) {
        for (const QString& name : names)
            chars += q.fieldByName(name).asString().size();
        if (++rows % 50000 == 0)
            peak = std::max(peak, residentKilobytes());
    }
    if (peakGrowth)
        *peakGrowth = std::max(peak, residentKilobytes()) - before;
    return chars >= 0 ? rows : 0;
}

QString nativeSql(const QString& programSql) { return db::translateJet(programSql).sql; }

// The bill list's statement (all its columns, newest first) under a condition.
QString billList(const QString& condition)
{
    return QStringLiteral("select saleid,billcode,printqty,unitname,carno,applyno,deliveryno,totalweight,boxno1,"
                          "boxweight1,boxno2,boxweight2,tareweight,goodsname,goodsqty,netweight,goodssource,"
                          "goodscompanyname,cargoweight,shipname,flightname,totalamt,transportname,adr,billdate,"
                          "billtime,opname from ss_sale where 1=1  and ")
        + condition + QStringLiteral(" order by saleid desc");
}

BillValues typedBill(int i)
{
    BillValues b;
    const char* columns[][2] = {{"unitname", "一号磅站"}, {"carno", "苏E3K512"}, {"applyno", "SQ2026000123"},
        {"deliveryno", "TD12345678"}, {"totalweight", "49.36"}, {"boxno1", "TGHU1234567"}, {"boxweight1", "2.20"},
        {"boxno2", "无"}, {"boxweight2", "0.00"}, {"tareweight", "15.80"}, {"goodsname", "煤炭"}, {"goodsqty", "1车"},
        {"netweight", "31.36"}, {"goodssource", "山西大同"}, {"goodscompanyname", "江苏华远贸易有限公司"},
        {"cargoweight", "31.36"}, {"shipname", "长航货运168"}, {"flightname", "V26123"}, {"totalamt", "20.00"},
        {"transportname", "顺达物流"}, {"adr", "1号码头"}, {"opname", "张伟"}};
    for (const auto& c : columns)
        b.texts.insert(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]));
    b.texts.insert(QStringLiteral("carno"), QStringLiteral("苏E%1").arg(i, 5, 10, QLatin1Char('0')));
    b.billdate = LastDay;
    b.billtime = QTime(12, 0);
    return b;
}

// Keeps what a preview would show instead of showing it.
class KeepingPrinter : public ReportPrinter {
public:
    void preview(const report::PreparedReport& prepared, const QString&) override { last = prepared; }
    bool print(const report::PreparedReport& prepared, const QString&) override
    {
        last = prepared;
        return true;
    }
    void design(report::Report&, const QString&, const QString&) override { }
    report::PreparedReport last;
};

class ChosenFile : public FileDialogs {
public:
    std::optional<FileChoice> saveFile(QWidget*, const FileRequest& request) override
    {
        return FileChoice{fileName, request.filters.value(fileName.endsWith(QStringLiteral(".csv")) ? 1 : 0)};
    }
    std::optional<FileChoice> openFile(QWidget*, const FileRequest&) override { return std::nullopt; }
    QString fileName;
};

class SilentBoxes : public MessageBoxes {
public:
    MessageButton show(QWidget*, const MessageRequest&) override { return MessageButton::Ok; }
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
};

QImage pageImage(const report::PreparedPage& page)
{
    QImage image(page.sizePx().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

struct Figures {
    int bills = 0;
    int logRows = 0;
    double generate = 0;
    double firstCode = 0, code = 0, codeStatement = 0;
    double save = 0, bareInsert = 0;
    double walk = 0, engine = 0, engineText = 0, walkByIndex = 0;
    long walkMemory = 0;
    double today = 0, todayEngine = 0;
    double logToday = 0, logTodayEngine = 0;
    int logTodayRows = 0;
    double preview = 0, bareDrawing = 0;
    double pdf100 = 0, pdf1000 = 0;
    double csv10k = 0, csv1m = 0, xlsx10k = 0, xlsx1m = 0;
    long csvMemory10k = 0, csvMemory1m = 0, xlsxMemory10k = 0, xlsxMemory1m = 0;
};

// Printing: one bill previewed (prepared by PrintBill and painted as the
// preview paints it) against drawing the same texts in the same places;
// bills to one PDF.
void measurePrinting(Figures& f, const QString& appDir)
{
    QDir().mkpath(appDir + QStringLiteral("/Print"));
    for (const char* name : {"ss_sale1.fr3", "ss_sale2.fr3"})
        QFile::copy(QStringLiteral(KELVO_SOURCE_DIR "/print/Print/") + QLatin1String(name),
            appDir + QStringLiteral("/Print/") + QLatin1String(name));
    KeepingPrinter printer;
    printing::setReportPrinter(&printer);
    loggedOperator().printPreview = true;
    const int bill = 1;
    f.preview = median(21, [&] {
        printing::PrintBill(false, bill, QString(), 1);
        QImage image = pageImage(printer.last.pages.front());
        QPainter painter(&image);
        report::paintPage(painter, printer.last.pages.front());
    });
    const report::PreparedPage page = printer.last.pages.front();
    f.bareDrawing = median(21, [&] {
        QImage image = pageImage(page);
        QPainter painter(&image);
        for (const report::PreparedItem& item : page.items)
            painter.drawText(item.rect, item.text);
    });
    auto pdf = [&](int bills) {
        return milliseconds([&] {
            report::PreparedReport all;
            for (int id = 1; id <= bills; ++id) {
                printing::PrintBill(false, id, QString(), 1);
                for (const report::PreparedPage& p : printer.last.pages)
                    all.pages.push_back(p);
            }
            QString error;
            report::exportPdf(all, appDir + QStringLiteral("/bills.pdf"), &error);
        });
    };
    f.pdf100 = pdf(100);
    f.pdf1000 = pdf(1000);
    printing::setReportPrinter(nullptr);
}

// A list of bills whose cells are made when asked for (texts like a bill's,
// with the row number in them), so that the memory measured is the
// export's own and not that of a million rows held by the list.
class MadeList : public QAbstractTableModel {
public:
    explicit MadeList(int rows) : rows_(rows) { }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 27; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        static const char* const samples[27] = {"一号磅站", "苏E3K", "SQ2026", "TD1234", "20261216", "49.36", "TGHU12",
            "2.20", "无", "0.00", "15.80", "煤炭", "1车", "31.36", "山西大同", "江苏华远贸易有限公司", "31.36",
            "长航货运168", "V26", "20.00", "顺达物流", "1号码头", "2026-12-16", "12:00:00", "张伟", "1", "-"};
        return QString::fromUtf8(samples[index.column()]) + QString::number(index.row() % 10000);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QStringLiteral("列%1").arg(section + 1);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    int rows_;
};

// Peak resident memory above the level at the start, sampled while <work> runs.
long peakGrowth(const std::function<void()>& work)
{
    const long before = residentKilobytes();
    std::atomic<bool> done{false};
    std::atomic<long> peak{before};
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), residentKilobytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    work();
    done = true;
    sampler.join();
    return std::max(peak.load(), residentKilobytes()) - before;
}

// The bill list exported (ExportListView), at 10,000 and at a million rows.
void measureExport(Figures& f, const QString& appDir)
{
    ChosenFile chosen;
    SilentBoxes boxes;
    setFileDialogs(&chosen);
    setMessageBoxes(&boxes);
    auto run = [&](int rows, const QString& file, long* memory) {
        MadeList model(rows);
        QTableView view;
        view.setModel(&model);
        chosen.fileName = appDir + QLatin1Char('/') + file;
        double time = 0;
        *memory = peakGrowth([&] { time = milliseconds([&] { ui::ExportListView(&view); }); });
        QFile::remove(chosen.fileName);
        return time;
    };
    f.csv10k = run(10000, QStringLiteral("list10k.csv"), &f.csvMemory10k);
    f.csv1m = run(1000000, QStringLiteral("list1m.csv"), &f.csvMemory1m);
    f.xlsx10k = run(10000, QStringLiteral("list10k.xlsx"), &f.xlsxMemory10k);
    f.xlsx1m = run(1000000, QStringLiteral("list1m.xlsx"), &f.xlsxMemory1m);
    setFileDialogs(nullptr);
    setMessageBoxes(nullptr);
}

// A bare one-row insert transaction of the 26 columns a save writes: the
// median of 41. The keys follow <key>.
double bareInsertMedian(db::Connection& conn, qint64 key = 900000000)
{
    return median(41, [&] {
        db::Transaction t(conn);
        conn.execute(
            QStringLiteral("insert into ss_sale(saleid,unitname,carno,applyno,deliveryno,billcode,"
                           "totalweight,boxno1,boxno2,boxweight1,boxweight2,tareweight,goodsname,goodsqty,"
                           "netweight,goodssource,goodscompanyname,cargoweight,shipname,flightname,totalamt,"
                           "transportname,adr,billdate,billtime,opname,printqty)values(%1,'一号磅站','苏E3K512',"
                           "'SQ2026000123','TD12345678','X%1','49.36','TGHU1234567','无','2.20','0.00',"
                           "'15.80','煤炭','1车','31.36','山西大同','江苏华远贸易有限公司','31.36',"
                           "'长航货运168','V26123','20.00','顺达物流','1号码头','2026-12-16','12:00:00',"
                           "'张伟',0)")
                .arg(++key));
        t.commit();
    });
}

Figures measure(int bills)
{
    Figures f;
    QTemporaryDir dir;
    CreatePreparedDatabase(
        dir.filePath(QStringLiteral("kelvodata15.0.db")), QStringLiteral("wobnerq"), LastDay.addYears(-10));
    PrepareSession(dir.path());
    ConnectDatabase();
    db::Connection& conn = ShareDM1->ShareConn;
    f.generate = milliseconds([&] { f.logRows = GenerateBills(conn, bills, false, LastDay).logRows; });
    f.bills = bills;
    FixedClock clock(QDateTime(LastDay, QTime(23, 30)));
    ScopedClock use(clock);

    // Numbering: the day's first call inside a save searches once; later
    // calls read the kept maximum. Compared with the numbering statement.
    f.firstCode = milliseconds([&] {
        db::Transaction t(conn);
        NewBillCode(ProgramConnection(), 2);
        t.commit();
    });
    f.code = median(201, [] { NewBillCode(ProgramConnection(), 2); });
    const QString statement = QStringLiteral("select max(Right(billcode,Len(billcode)-8)) as maxbillcode from ss_sale "
                                             "where billcode like '%20261216%'");
    f.codeStatement = median(5, [&] { engineWalk(nativeSql(statement)); });

    // A save with the number box emptied, against a bare one-row insert
    // transaction of the same 26 columns.
    int n = 0;
    f.save = median(41, [&] { SaveNewBill(ProgramConnection(), typedBill(++n)); });
    f.bareInsert = bareInsertMedian(conn);

    // Every row of the bill list through the cursor, every field as text,
    // against the engine stepping the same statement.
    const QString all = billList(QStringLiteral("saleid>0"));
    engineWalk(nativeSql(all)); // the same pages in the cache for everyone
    f.engine = milliseconds([&] { engineWalk(nativeSql(all)); });
    f.walk = milliseconds([&] { cursorWalk(all, &f.walkMemory); });
    f.engineText = milliseconds([&] { engineWalkToText(nativeSql(all)); });
    f.walkByIndex = milliseconds([&] { cursorWalkByIndex(all); });

    // Today's bills.
    const QString today = billList(QStringLiteral("billdate=#2026-12-16#"));
    f.today = median(21, [&] { cursorWalk(today); });
    f.todayEngine = median(21, [&] { engineWalk(nativeSql(today)); });

    // The system log's "今日日志" as its window writes it, against the
    // engine on a range the index serves.
    const QString logToday
        = QStringLiteral("select * from xt_log where 1=1  and format(opdate,'yyyy-mm-dd')=#2026-12-16# "
                         "order by logid desc");
    f.logToday = median(5, [&] { f.logTodayRows = cursorWalk(logToday); });
    f.logTodayEngine = median(5, [&] {
        engineWalk(QStringLiteral("select * from xt_log where opdate>='2026-12-16' and opdate<'2026-12-17' "
                                  "order by logid desc"));
    });
    if (bills >= 100000) {
        measurePrinting(f, dir.path());
        measureExport(f, dir.path());
    }
    ReleaseDatabase();
    return f;
}

// On a server database as filled: the day's first numbering inside a save,
// then the save of a new bill against a bare one-row insert transaction.
int measureServer(const QString& connectionString)
{
    QTemporaryDir dir;
    installation().programDir = dir.path();
    installation().connectionString = connectionString;
    ConnectDatabase();
    db::Connection& conn = ShareDM1->ShareConn;
    if (!conn.onServer()) {
        out << "--server: the connection string names no server\n";
        return 2;
    }
    auto scalar = [&](const QString& sql) {
        db::Query q(&conn);
        q.setSql(sql);
        q.open();
        return q.field(0).asString();
    };
    const QString bills = scalar(QStringLiteral("select count(*) from ss_sale")),
                  logRows = scalar(QStringLiteral("select count(*) from xt_log"));
    FixedClock clock(QDateTime(LastDay, QTime(23, 30)));
    ScopedClock use(clock);
    const double firstCode = milliseconds([&] {
        db::Transaction t(conn);
        NewBillCode(ProgramConnection(), 2);
        t.commit();
    });
    const double code = median(201, [] { NewBillCode(ProgramConnection(), 2); });
    int n = 0;
    const double save = median(41, [&] { SaveNewBill(ProgramConnection(), typedBill(++n)); });
    // keys after those of earlier runs on the same database
    const double bareInsert = bareInsertMedian(
        conn, std::max<qint64>(900000000, scalar(QStringLiteral("select max(saleid) from ss_sale")).toLongLong()));
    ReleaseDatabase();

    out << "kelvo-bench-bills on the database server: " << bills << " bills, " << logRows << " log rows\n\n";
    out << "save a new bill, number box emptied (SaveNewBill) vs a bare one-row insert transaction:\n";
    out << "  " << (bills + QStringLiteral(" bills")).leftJustified(10) << ms(save).rightJustified(12)
        << "  vs bare insert " << ms(bareInsert).rightJustified(11) << "  = " << ratio(save, bareInsert) << "\n";
    out << "NewBillCode(ProgramConnection(), 2), a later call of the day (kept maximum): " << ms(code) << "\n";
    out << "NewBillCode(ProgramConnection(), 2), the day's first call inside a save (searches once and keeps it): "
        << ms(firstCode) << "\n";
    out.flush();
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--server")
        return measureServer(QString::fromLocal8Bit(argv[2]));
    const int large = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int small = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;

    const Figures s = measure(small);
    const Figures l = measure(large);
    const QString S = QString::number(s.bills), L = QString::number(l.bills);

    out << "kelvo-bench-bills: " << S << " and " << L << " realistic bills (GenerateBills, about 500 a day)\n\n";
    out << "fill " << L << " bills with " << l.logRows << " log rows (kelvo-admin generate): " << ms(l.generate)
        << "\n\n";

    auto line = [](const QString& what, const Figures& f, double a, double b, const QString& against) {
        out << "  " << what.leftJustified(10) << ms(a).rightJustified(12) << "  vs " << against << " "
            << ms(b).rightJustified(11) << "  = " << ratio(a, b) << "\n";
        Q_UNUSED(f);
    };
    for (const Figures* f : {&s, &l}) {
        const QString n = QString::number(f->bills) + QStringLiteral(" bills");
        out << "save a new bill, number box emptied (SaveNewBill) vs a bare one-row insert transaction:\n";
        line(n, *f, f->save, f->bareInsert, QStringLiteral("bare insert"));
    }
    out << "\nNewBillCode(2), a later call of the day (kept maximum) vs the numbering statement itself:\n";
    for (const Figures* f : {&s, &l})
        line(QString::number(f->bills), *f, f->code, f->codeStatement, QStringLiteral("statement"));
    out << "NewBillCode(ProgramConnection(), 2), the day's first call inside a save (searches once and keeps it):\n";
    for (const Figures* f : {&s, &l})
        out << "  " << QString::number(f->bills).leftJustified(10) << ms(f->firstCode).rightJustified(12) << "\n";

    out << "\nwalk every row of the bill list's statement through db::Query, every field as text,\n"
           "vs the engine stepping the same statement and reading every column as text:\n";
    for (const Figures* f : {&s, &l})
        line(QString::number(f->bills), *f, f->walk, f->engine, QStringLiteral("engine"));
    out << "  the same walk reading fields by position (db::Query::field):\n";
    for (const Figures* f : {&s, &l})
        line(QString::number(f->bills), *f, f->walkByIndex, f->engine, QStringLiteral("engine"));
    out << "  the engine making a QString of every column (the least a caller of texts pays):\n";
    for (const Figures* f : {&s, &l})
        line(QString::number(f->bills), *f, f->engineText, f->engine, QStringLiteral("engine"));
    out << "  resident memory growth while walking " << L << " rows: " << l.walkMemory / 1024.0 << " MiB\n";

    out << "\ntoday's bills (billdate=#…#) through db::Query, at " << L << " vs at " << S << ":\n";
    out << "  " << ms(l.today) << " vs " << ms(s.today) << " = " << ratio(l.today, s.today)
        << "   (engine alone: " << ms(l.todayEngine) << " vs " << ms(s.todayEngine) << ")\n";

    out << "\nsystem log \"今日日志\" at " << l.logRows << " log rows (" << l.logTodayRows
        << " today), the window's statement through db::Query vs the engine on a date range:\n";
    out << "  " << ms(l.logToday) << " vs " << ms(l.logTodayEngine) << " = " << ratio(l.logToday, l.logTodayEngine)
        << "   (at " << s.logRows << " log rows: " << ms(s.logToday) << ")\n";

    out << "\nbill list window, first screen and full load: see kelvo-bench-lists.\n";

    out << "\npreview of one bill (PrintBill preparing it, the page painted as the preview paints it) vs drawing "
           "the same texts at the same places on the same image:\n";
    out << "  " << ms(l.preview) << " vs " << ms(l.bareDrawing) << " = " << ratio(l.preview, l.bareDrawing) << "\n";
    out << "bills to one PDF (PrintBill for each, then exportPdf): 100 bills " << ms(l.pdf100) << ", 1000 bills "
        << ms(l.pdf1000) << " (1000 vs 100: " << ratio(l.pdf1000, l.pdf100) << ", 10× is linear)\n";

    auto mib = [](long kilobytes) { return QString::number(kilobytes / 1024.0, 'f', 1) + QStringLiteral(" MiB"); };
    out << "\nexport of a list of 27 columns (ExportListView; the list makes its cells when asked, so the memory "
           "is the export's own), time and peak memory growth:\n"
        << "  CSV     10,000 rows " << ms(l.csv10k).rightJustified(11) << ", " << mib(l.csvMemory10k) << "\n"
        << "  CSV  1,000,000 rows " << ms(l.csv1m).rightJustified(11) << ", " << mib(l.csvMemory1m) << "\n"
        << "  xlsx    10,000 rows " << ms(l.xlsx10k).rightJustified(11) << ", " << mib(l.xlsxMemory10k) << "\n"
        << "  xlsx 1,000,000 rows " << ms(l.xlsx1m).rightJustified(11) << ", " << mib(l.xlsxMemory1m) << "\n";
    out.flush();
    return 0;
}
