/*
 * Exports item views to xlsx or csv through ui::ExportListView and checks the file against what
 * the view shows. A test scripts the answer to the save dialog, runs the export, then compares the
 * returned path, the recorded message boxes, the file's content and often the folder's whole
 * listing. Csv files are compared as bytes, workbooks are read back with readWorkbook. The window,
 * the scripted answers and the temporary folder are made anew around each test, so a scripted
 * choice must be set after init and before the export call.
 */
#include "core/FileDialogs.h"
#include "core/ListModel.h"
#include "core/ShareDM.h"
#include "support/TestDatabase.h"
#include "ui/ListExport.h"
#include "ui/ProgressNote.h"

#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMap>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QXmlStreamReader>

namespace {

// Save dialogs for tests: each call takes the next scripted answer
// (nullopt: cancelled) and records what was asked.
const QString Xlsx = QStringLiteral("Excel 工作簿 (*.xlsx)");
// Both filter texts must equal the ones the export offers, in the order Xlsx, Csv;
// xlsxShowsWhatListShows compares them.
const QString Csv = QStringLiteral("CSV 文件 (*.csv)");

} // namespace

// Qt Test calls init and cleanup around each test and around each row of a data-driven one, so
// rows share no files.
class TestListExport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void xlsxShowsWhatListShows();
    void csvBytes_data();
    void csvBytes();
    void tableViewHiddenRows();
    void csvFormulasStayText_data();
    void csvFormulasStayText();
    void cancelledWritesNothing();
    void failedWriteLeavesNothing_data();
    void failedWriteLeavesNothing();
    void replacesExistingFile();
    void workbookLimitReported();
    void aListReadAsNeededIsWrittenWhole();

private:
    void buildList();
    QString path(const QString& name) const { return QDir(dir->path()).filePath(name); }
    // Hidden entries count too, so a leftover temporary file with a dot name would show. The names
    // come sorted, which the comparisons with two entries rely on.
    QStringList filesInDir() const
    {
        return QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QWidget> window;
    // Owned by window; it dangles from cleanup until the next buildList.
    QTreeWidget* list = nullptr;
    std::unique_ptr<ScriptedFileDialogs> dialogs;
    std::unique_ptr<ScriptedMessageBoxes> boxes;
};

void TestListExport::init()
{
    dir = std::make_unique<QTemporaryDir>();
    dialogs = std::make_unique<ScriptedFileDialogs>();
    boxes = std::make_unique<ScriptedMessageBoxes>();
    buildList();
}

// Takes things down in the reverse order of init; the folder goes last and is deleted from disk
// with its contents.
void TestListExport::cleanup()
{
    window.reset();
    boxes.reset();
    dialogs.reset();
    dir.reset();
}

// A bill list: 车号, 磅单编号, 净重 (right-aligned through its header),
// 过磅费 (right-aligned through its cells), a hidden key column and a
// zero-width column. 净重 is dragged in front of 磅单编号, and the rows are
// sorted by 车号 descending, so neither order is the order of the model.
void TestListExport::buildList()
{
    window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("单据查询"));
    list = new QTreeWidget(window.get());
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("车号"), QStringLiteral("磅单编号"), QStringLiteral("净重"),
        QStringLiteral("过磅费"), QStringLiteral("key"), QStringLiteral("宽度为零")});
    // Only the header of column 2 is aligned here, its cells are not; column 3 is the other way
    // round, so both sources of alignment are tested.
    list->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    const int widths[] = {100, 120, 60, 80, 40, 0};
    for (int c = 0; c < 6; ++c)
        list->setColumnWidth(c, widths[c]);
    list->setColumnHidden(4, true);
    // A stretched last section would take up the free space, and the zero-width column would not
    // stay at zero.
    list->header()->setStretchLastSection(false);
    // Moves by visual position: the columns now show in the model order 0, 2, 1, 3, 4, 5.
    list->header()->moveSection(2, 1);

    // The texts are awkward on purpose: leading zeros, a long run of digits, quotes with a comma,
    // a line break, an empty cell and a word in a number column.
    const QList<QStringList> rows = {
        {QStringLiteral("沪A0012"), QStringLiteral("000123"), QStringLiteral("12.50"), QStringLiteral("30"),
            QStringLiteral("1"), QStringLiteral("x")},
        {QStringLiteral("0086"), QStringLiteral("201405200001"), QStringLiteral("abc"), QStringLiteral("007"),
            QStringLiteral("2"), QStringLiteral("y")},
        {QStringLiteral("say \"hi\", ok"), QStringLiteral("line\nbreak"), QStringLiteral("-3"), QString(),
            QStringLiteral("3"), QStringLiteral("z")},
    };
    for (const QStringList& texts : rows) {
        auto* item = new QTreeWidgetItem(list, texts);
        // The check boxes must leave no trace in the export; the expected cells hold the bare
        // text.
        item->setCheckState(0, Qt::Checked);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    list->sortItems(0, Qt::DescendingOrder); // 沪A0012, say "hi", ok, 0086
    window->resize(600, 300);
    window->show();
}

void TestListExport::xlsxShowsWhatListShows()
{
    const QString file = path(QStringLiteral("bills.xlsx"));
    dialogs->setNextChoice(FileChoice{file, Xlsx});

    QCOMPARE(ui::ExportListView(list), file);

    QCOMPARE(dialogs->requests.size(), 1);
    // The suggested name comes from the title of the list's window.
    QVERIFY(dialogs->requests[0].fileName.endsWith(QStringLiteral("单据查询.xlsx")));
    QCOMPARE(dialogs->requests[0].filters, (QStringList{Xlsx, Csv}));
    QCOMPARE(boxes->texts().size(), 1);
    QVERIFY2(boxes->texts()[0].contains(QDir::toNativeSeparators(file)), qPrintable(boxes->texts()[0]));

    const Workbook book = readWorkbook(file);
    const QStringList captions
        = {QStringLiteral("车号"), QStringLiteral("净重"), QStringLiteral("磅单编号"), QStringLiteral("过磅费")};
    // Texts as shown, and which cells are numbers: right-aligned plain decimals only.
    const QList<QStringList> texts = {
        {QStringLiteral("沪A0012"), QStringLiteral("12.5"), QStringLiteral("000123"), QStringLiteral("30")},
        {QStringLiteral("say \"hi\", ok"), QStringLiteral("-3"), QStringLiteral("line\nbreak"), QString()},
        {QStringLiteral("0086"), QStringLiteral("abc"), QStringLiteral("201405200001"), QStringLiteral("007")},
    };
    // Given in shown column order. 12.50 is right-aligned and becomes a number, read back as 12.5;
    // 000123 is not right-aligned and stays text; 007 is right-aligned, but its leading zeros keep
    // it text. readWorkbook takes a cell without a type for a number, so the empty 过磅费 cell must
    // be absent or typed.
    const QList<QList<bool>> numbers
        = {{false, true, false, true}, {false, true, false, false}, {false, false, false, false}};

    // Four widths: the hidden key column and the zero-width column are left out.
    QCOMPARE(book.widths.size(), captions.size());
    for (int c = 0; c < captions.size(); ++c) {
        const Cell head = book.cells.value(cellRef(0, c));
        QCOMPARE(head.text, captions[c]);
        QVERIFY(head.bold);
        QVERIFY(!head.number);
        // Back in pixels, close to the list's column.
        const int shown = list->header()->sectionSize(list->header()->logicalIndex(c));
        // A width of 10 characters gives 75 pixels, which would still pass for the 80-pixel
        // column.
        const double pixels = book.widths[c] * 7 + 5;
        QVERIFY2(
            qAbs(pixels - shown) <= 8, qPrintable(QStringLiteral("column %1: %2 vs %3").arg(c).arg(pixels).arg(shown)));
    }
    for (int r = 0; r < texts.size(); ++r) {
        for (int c = 0; c < captions.size(); ++c) {
            // Row 0 is the caption row, so list row 0 is read from A2. A missing cell yields a
            // default Cell: empty text, no number, not bold.
            const Cell cell = book.cells.value(cellRef(r + 1, c));
            QCOMPARE(cell.text, texts[r][c]);
            QCOMPARE(cell.number, numbers[r][c]);
            QVERIFY(!cell.bold);
        }
    }
    // The captions and three rows fill A1 to A4, so A5 must not exist; likewise E1 on the next
    // line.
    QVERIFY(!book.cells.contains(cellRef(4, 0))); // three rows, no more
    QVERIFY(!book.cells.contains(cellRef(0, 4))); // four columns, no more
    QCOMPARE(filesInDir(), QStringList{QStringLiteral("bills.xlsx")});
}

void TestListExport::csvBytes_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");

    // The typed extension wins over the chosen type. The next row has no extension and gets the
    // one of its type, and the last shows that case does not matter and that the name is kept as
    // typed.
    QTest::newRow("typed extension") << QStringLiteral("bills.csv") << Xlsx << QStringLiteral("bills.csv");
    QTest::newRow("chosen type") << QStringLiteral("bills") << Csv << QStringLiteral("bills.csv");
    QTest::newRow("upper-case extension") << QStringLiteral("BILLS.CSV") << Xlsx << QStringLiteral("BILLS.CSV");
}

void TestListExport::csvBytes()
{
    QFETCH(QString, chosen);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    dialogs->setNextChoice(FileChoice{path(chosen), filter});

    QCOMPARE(ui::ExportListView(list), path(written));

    QFile file(path(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark and ends its rows with CRLF, while the line
    // break inside a cell stays a bare LF in quotes. Quotes are doubled, and the empty last cell
    // leaves its comma. Unlike in the workbook, 12.50 keeps its zero.
    const QByteArray expected = "\xEF\xBB\xBF"
                                "车号,净重,磅单编号,过磅费\r\n"
                                "沪A0012,12.50,000123,30\r\n"
                                "\"say \"\"hi\"\", ok\",-3,\"line\nbreak\",\r\n"
                                "0086,abc,201405200001,007\r\n";
    QCOMPARE(file.readAll(), expected);
    QCOMPARE(filesInDir(), QStringList{written});
}

// Any item view with a header: a table with a hidden row, a hidden column
// and a moved column.
void TestListExport::tableViewHiddenRows()
{
    QStandardItemModel model(3, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("姓名"), QStringLiteral("编号"), QStringLiteral("备注")});
    const char* cells[3][3] = {{"张三", "YG0001", " lead"}, {"李四", "YG0002", "hidden"}, {"王五", "YG0003", ""}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            model.setItem(r, c, new QStandardItem(QString::fromUtf8(cells[r][c])));
    // Declared after the model, so it is destroyed first. It is not shown: the export works on a
    // view that was never on screen.
    QTableView table;
    table.setModel(&model);
    table.setRowHidden(1, true);
    // The order becomes 备注, 姓名, 编号. The next line hides by model column, so it still means 编号,
    // wherever that has moved.
    table.horizontalHeader()->moveSection(2, 0);
    table.setColumnHidden(1, true);
    dialogs->setNextChoice(FileChoice{path(QStringLiteral("staff.csv")), Csv});

    QVERIFY(!ui::ExportListView(&table).isEmpty());

    QFile file(path(QStringLiteral("staff.csv")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A leading space is reason enough for quotes, and an empty first cell leaves a leading comma.
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF备注,姓名\r\n\" lead\",张三\r\n,王五\r\n"));
}

// Cells a spreadsheet would run as formulas are written as text; plain
// numbers and texts with such signs further in are left as typed.
void TestListExport::csvFormulasStayText_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QByteArray>("written");
    // The apostrophe in front is what makes the cell text.
    QTest::newRow("=") << QStringLiteral("=1+2") << QByteArray("'=1+2");
    QTest::newRow("+") << QStringLiteral("+SUM(A1:A9)") << QByteArray("'+SUM(A1:A9)");
    // A leading minus alone does not decide: -2+3 is no plain number and gets the apostrophe,
    // while -3 further down does not.
    QTest::newRow("-") << QStringLiteral("-2+3") << QByteArray("'-2+3");
    QTest::newRow("@") << QStringLiteral("@SUM(A1)") << QByteArray("'@SUM(A1)");
    // The tab does not hide the formula; the apostrophe goes in front of the tab.
    QTest::newRow("tab before =") << QStringLiteral("\t=1+2") << QByteArray("'\t=1+2");
    // The apostrophe is added before the csv quoting, so it ends up inside the quotes.
    QTest::newRow("with a comma") << QStringLiteral("=HYPERLINK(\"x\",\"y\")")
                                  << QByteArray("\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\"");
    QTest::newRow("negative number") << QStringLiteral("-3") << QByteArray("-3");
    QTest::newRow("signed decimal") << QStringLiteral("+12.50") << QByteArray("+12.50");
    QTest::newRow("sign further in") << QStringLiteral("A-1=2") << QByteArray("A-1=2");
    QTest::newRow("car number") << QStringLiteral("苏E-3K512") << QByteArray("苏E-3K512");
}

void TestListExport::csvFormulasStayText()
{
    QFETCH(QString, cell);
    QFETCH(QByteArray, written);
    QStandardItemModel model(1, 1);
    model.setHorizontalHeaderLabels({QStringLiteral("备注")});
    model.setItem(0, 0, new QStandardItem(cell));
    QTableView table;
    table.setModel(&model);
    dialogs->setNextChoice(FileChoice{path(QStringLiteral("cells.csv")), Csv});

    QVERIFY(!ui::ExportListView(&table).isEmpty());

    QFile file(path(QStringLiteral("cells.csv")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF备注\r\n") + written + "\r\n");
}

void TestListExport::cancelledWritesNothing()
{
    // nullopt stands for a cancelled dialog.
    dialogs->setNextChoice(std::nullopt);

    QCOMPARE(ui::ExportListView(list), QString());

    QCOMPARE(dialogs->requests.size(), 1);
    // Cancelling is no error: the dialog was asked for once, and no message follows.
    QVERIFY(boxes->shown().isEmpty());
    QVERIFY(filesInDir().isEmpty());
}

void TestListExport::failedWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("chosen");
    // Two ways to fail for each format: the parent folder does not exist, or a folder already has
    // the file's name.
    QTest::newRow("xlsx, missing folder") << QStringLiteral("missing/bills.xlsx");
    QTest::newRow("csv, missing folder") << QStringLiteral("missing/bills.csv");
    QTest::newRow("xlsx, a folder of that name") << QStringLiteral("taken.xlsx");
    QTest::newRow("csv, a folder of that name") << QStringLiteral("taken.csv");
}

void TestListExport::failedWriteLeavesNothing()
{
    QFETCH(QString, chosen);
    // Both folders are made for each row, so the listing expected below is the same for all four.
    QDir(dir->path()).mkdir(QStringLiteral("taken.xlsx"));
    QDir(dir->path()).mkdir(QStringLiteral("taken.csv"));
    // The type stays Xlsx for the csv rows too, since their typed extension decides.
    dialogs->setNextChoice(FileChoice{path(chosen), Xlsx});

    QCOMPARE(ui::ExportListView(list), QString());

    QCOMPARE(boxes->texts().size(), 1);
    QVERIFY2(boxes->texts()[0].startsWith(QStringLiteral("导出失败：")), qPrintable(boxes->texts()[0]));
    // The reason stands after the first line break of the message.
    QVERIFY(!boxes->texts()[0].section(QLatin1Char('\n'), 1).trimmed().isEmpty()); // says why
    // Neither a partial file nor the missing folder may have been created.
    QCOMPARE(filesInDir(), (QStringList{QStringLiteral("taken.csv"), QStringLiteral("taken.xlsx")}));
    QVERIFY(QDir(path(QStringLiteral("taken.xlsx"))).isEmpty());
    QVERIFY(QDir(path(QStringLiteral("taken.csv"))).isEmpty());
}

void TestListExport::replacesExistingFile()
{
    const QString file = path(QStringLiteral("bills.csv"));
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Longer than the new file, so a tail left by writing over it in place would still contain an
    // x.
    old.write(QByteArray(4096, 'x'));
    old.close();
    dialogs->setNextChoice(FileChoice{file, Csv});

    QCOMPARE(ui::ExportListView(list), file);

    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray bytes = old.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF车号,"));
    // The list does hold an x, but in the zero-width column, which is not exported.
    QVERIFY(!bytes.contains('x'));
    QCOMPARE(filesInDir(), QStringList{QStringLiteral("bills.csv")});
}

// A cell longer than a workbook cell may hold fails the export as a whole.
void TestListExport::workbookLimitReported()
{
    // After the sort, item 1 is the second row shown. 40000 characters exceed the 32767 that Excel
    // allows in a cell.
    list->topLevelItem(1)->setText(1, QString(40000, QLatin1Char('9')));
    dialogs->setNextChoice(FileChoice{path(QStringLiteral("bills.xlsx")), Xlsx});

    QCOMPARE(ui::ExportListView(list), QString());

    QCOMPARE(boxes->texts().size(), 1);
    QVERIFY(boxes->texts()[0].startsWith(QStringLiteral("导出失败：")));
    QVERIFY(filesInDir().isEmpty());
}

// The test defined below still runs: it is declared as a slot in the class, and main finds the
// slots through the meta-object.
QTEST_MAIN(TestListExport)
#include "test_list_export.moc"

// A list that reads its rows as the view scrolls is written whole: every
// row of its statement, in its order, not only the rows read so far.
void TestListExport::aListReadAsNeededIsWrittenWhole()
{
    TestDatabase db;
    // Counts i from 1 to 6000 and stores it as key, as weight and in the car number, so each
    // exported line tells which row it came from.
    db.exec(QStringLiteral("with recursive k(i) as (select 1 union all select i+1 from k where i<6000) "
                           "insert into ss_sale(saleid,carno,netweight) select i,'车'||i,i from k"));
    ListModel model;
    model.setBatchSize(50);
    model.setColumns({{QStringLiteral("carno"), QStringLiteral("车号"), 100, false},
                         {QStringLiteral("netweight"), QStringLiteral("净重"), 60, true}},
        {QStringLiteral("saleid")});
    QTableView table;
    table.setModel(&model);
    // Descending, the opposite of the order of insertion, so the file must follow the statement.
    QVERIFY(model.load(
        QStringLiteral("select * from ss_sale order by saleid desc"), QStringLiteral("select count(*) from ss_sale")));
    // Without unread rows at this point the test would prove nothing.
    QVERIFY(model.rowCount() < 6000);
    dialogs->setNextChoice(FileChoice{path(QStringLiteral("bills.csv")), Csv});
    // the progress note moves while rows are written and is gone before the closing message
    struct NoteWatchingBoxes : ScriptedMessageBoxes {
        // Starts as true, so the check below also fails if no message came.
        bool noteShownAtMessage = true;
        MessageButton show(QWidget* parent, const MessageRequest& request) override
        {
            noteShownAtMessage = TheProgressNote->isVisible();
            return ScriptedMessageBoxes::show(parent, request);
        }
    };
    // Leaves watching as the one set of boxes alive during the export; the later reset in cleanup
    // then finds an empty pointer.
    boxes.reset();
    NoteWatchingBoxes watching;
    const std::unique_ptr<ProgressNote> note(TheProgressNote = new ProgressNote);
    // Declared after note and so run before it is deleted: the global pointer is cleared while the
    // object still exists, also when a check returns early.
    const auto forget = qScopeGuard([] { TheProgressNote = nullptr; });

    QVERIFY(!ui::ExportListView(&table).isEmpty());

    QCOMPARE(watching.texts().size(), 1);
    QVERIFY(!watching.noteShownAtMessage);
    // The bar keeps its last value after the note is hidden, which shows that it got past the
    // middle.
    QVERIFY(note->progressBar->value() > 100); // of 200 steps

    QFile file(path(QStringLiteral("bills.csv")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 6002); // header, 6000 rows, the empty rest after the last line break
    QCOMPARE(lines[1], QByteArray("车6000,6000\r"));
    QCOMPARE(lines[6000], QByteArray("车1,1\r"));
}
