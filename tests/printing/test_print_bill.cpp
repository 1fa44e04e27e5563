#include "base/Clock.h"
#include "core/Company.h"
#include "core/LoggedOperator.h"
#include "core/ShareDM.h"
#include "printing/PrintBill.h"
#include "printing/ReportPrinter.h"
#include "report/Report.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QtTest>

namespace {

// Fields, Values and the column list in insertBill are parallel lists of 26 entries matched by
// index. A new field has to go into all three at the same position; index 1, for example, is 车号,
// 沪A12345 and carno.
const QStringList Fields{"计量站", "车号", "申请号", "提单号", "磅单编号", "总重", "箱号1", "箱重1", "箱号2", "箱重2",
    "皮重", "货物名称", "数量", "净重", "货物来源", "货主单位", "货重", "船名", "航次", "过磅费", "运输单位",
    "卸货地址", "开单人", "打印次数", "日期", "时间"};

// What the bill row holds, field by field (打印次数 is set by the test).
const QStringList Values{"一号磅", "沪A12345", "SQ001", "TD002", "20140520-0001", "35.2", "TGHU1234567", "2.3",
    "TGHU7654321", "2.2", "12.5", "钢材", "10件", "20.1", "上海", "某某公司", "22.7", "远洋号", "V001", "50",
    "某某运输", "外高桥二号门", "张三", "", "2014-05-20", "08:30:05"};

// A template with one memo per field (named F_<field>) and the two memos
// the program fills.
QByteArray fixtureTemplate(bool withTitleAndMyinfo = true)
{
    // The memo text refers to its field in double quotes, written as &#34; because a bare quote
    // would end the XML attribute. Once parsed, the text for 车号 reads [frxDBDataset1."车号"].
    QString memos;
    // Memo i starts at 20 * i, so the last one, index 25, starts at 500 and ends at 520. That fits
    // the band height of 540; more than one further field would need a taller band, and the second
    // band starts at 700.
    for (int i = 0; i < Fields.size(); ++i)
        memos += QStringLiteral(
            R"(<TfrxMemoView Name="F_%1" Left="0" Top="%2" Width="300" Height="20" Text="[frxDBDataset1.&#34;%1&#34;]"/>)")
                     .arg(Fields[i])
                     .arg(i * 20);
    // Myinfo starts with a text of its own, so a test that finds the company details there knows
    // that the old text was replaced and not added to.
    const QString title = withTitleAndMyinfo
        ? QStringLiteral(
            R"(<TfrxMemoView Name="Title" Width="600" Height="30" Text=""/><TfrxMemoView Name="Myinfo" Top="30" Width="600" Height="20" Text="原文"/>)")
        : QString();
    // Both values go into one arg call, which fills the places in a single pass. A percent sign
    // followed by a digit inside the title part would therefore not be taken for a place to fill.
    return QStringLiteral(R"(<TfrxReport><TfrxReportPage Name="Page1">
<TfrxReportTitle Name="T" Height="60">%1<TfrxMemoView Name="Fixed" Top="50" Width="100" Height="10" Text="固定"/></TfrxReportTitle>
<TfrxMasterData Name="M" Top="80" Height="540" DataSetName="frxDBDataset1">%2</TfrxMasterData>
<TfrxMasterData Name="M2" Top="700" Height="20" DataSetName="frxDBDataset2"><TfrxMemoView Name="Second" Width="100" Height="20" Text="第二"/></TfrxMasterData>
</TfrxReportPage></TfrxReport>)")
        .arg(title, memos)
        .toUtf8();
}

// Takes the place of the real printer for as long as it lives: the constructor registers it and
// the destructor clears the registration. It keeps what it is given and reads the bill's print
// count at the moment of the call, which lets a test tell whether the count was raised before or
// after the output.
class RecordingPrinter : public ReportPrinter {
public:
    RecordingPrinter() { printing::setReportPrinter(this); }
    ~RecordingPrinter() override { printing::setReportPrinter(nullptr); }
    void preview(const report::PreparedReport& prepared, const PrintJob& job) override
    {
        previews.append(prepared);
        jobs.append(job);
        countWhenShown = countNow();
    }
    bool print(const report::PreparedReport& prepared, const PrintJob& job) override
    {
        // Read before the printerWorks check, so that a refused print still leaves a mark. A test
        // can then tell a printer that was tried from one that was never called.
        countWhenShown = countNow();
        if (!printerWorks)
            return false; // as a printer that is missing or broken
        prints.append(prepared);
        jobs.append(job);
        return true;
    }
    void design(report::Report& report, const QString& fileName, const QString&) override
    {
        designed = fileName;
        // Looking for the Title memo shows that the report handed to the designer already has the
        // template loaded.
        designedObjects = report.hasObject(QStringLiteral("Title"));
    }
    // Prefers a direct print over a preview when both exist. At least one output must have been
    // recorded, since last() on an empty list is not allowed.
    const report::PreparedReport& last() const { return prints.isEmpty() ? previews.last() : prints.last(); }
    // Counts pages that were shown or accepted. A refused print and a design call do not add to
    // it.
    int outputs() const { return int(previews.size() + prints.size()); }

    QList<report::PreparedReport> previews;
    QList<report::PreparedReport> prints;
    QList<PrintJob> jobs; // of the previews and prints, in turn
    QString designed;
    bool designedObjects = false;
    // Replaced in init() by a query on bill 7. Until then it gives -1, the same value
    // countWhenShown starts with, which no bill in these tests has as its count.
    std::function<int()> countNow = [] { return -1; };
    int countWhenShown = -1;
    bool printerWorks = true;
};

// Gives the text of a memo that must occur exactly once. Otherwise it returns a marker such as <0
// texts> or <2 texts>, so the failed comparison shows how many were found.
QString single(const report::PreparedReport& prepared, const QString& name)
{
    const QStringList texts = prepared.textsOf(name);
    return texts.size() == 1 ? texts.first() : QStringLiteral("<%1 texts>").arg(texts.size());
}

} // namespace

// Qt Test runs the private slots as tests, except init() and cleanup(), which it calls around each
// test and each data row, and the slots ending in _data, which supply those rows. State changed by
// one row therefore has to be set again in init().
class TestPrintBill : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<ScriptedMessageBoxes> boxes;
    std::unique_ptr<RecordingPrinter> printer;
    // One day later than the bill's own date, so a log row stamped 2014-05-21 09:00:00 proves that
    // the time came from the clock and not from the bill. Members are destroyed in reverse order,
    // so this clock outlives the ScopedClock made from it.
    FixedClock clock{QDateTime(QDate(2014, 5, 21), QTime(9, 0, 0))};
    std::unique_ptr<ScopedClock> scopedClock;

    // Opening with WriteOnly alone empties an existing file, so a shorter template leaves no tail
    // of the one before. The data is on disk on return, because the QFile closes when it goes out
    // of scope.
    void writeTemplate(const QString& name, const QByteArray& data)
    {
        QDir(db->dir()).mkpath(QStringLiteral("Print"));
        QFile file(db->dir() + QStringLiteral("/Print/") + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // Values are put between single quotes without escaping, so an entry of Values must not
    // contain one. The count is the exception: it goes in as a bare number from the parameter, and
    // the empty entry in Values is not used.
    void insertBill(int saleid, int printqty)
    {
        // the columns behind Fields, in the same order
        const QStringList columns{"unitname", "carno", "applyno", "deliveryno", "billcode", "totalweight", "boxno1",
            "boxweight1", "boxno2", "boxweight2", "tareweight", "goodsname", "goodsqty", "netweight", "goodssource",
            "goodscompanyname", "cargoweight", "shipname", "flightname", "totalamt", "transportname", "adr", "opname",
            "printqty", "billdate", "billtime"};
        QStringList values;
        for (int i = 0; i < Values.size(); ++i)
            values << (columns[i] == QLatin1String("printqty") ? QString::number(printqty)
                                                               : QLatin1Char('\'') + Values[i] + QLatin1Char('\''));
        db->exec(QStringLiteral("insert into ss_sale(saleid,") + columns.join(',') + QStringLiteral(")values(")
            + QString::number(saleid) + QLatin1Char(',') + values.join(',') + QLatin1Char(')'));
    }

    // Queries the table anew on each call, so the result is the stored count and not a number
    // remembered from the insert.
    int printCount(int saleid)
    {
        return db->scalar(QStringLiteral("select printqty from ss_sale where saleid=") + QString::number(saleid))
            .toInt();
    }

private slots:
    void init()
    {
        // Set before anything else is created, so that whatever asks for the time during the setup
        // already gets the fixed one.
        scopedClock = std::make_unique<ScopedClock>(clock);
        db = std::make_unique<TestDatabase>();
        boxes = std::make_unique<ScriptedMessageBoxes>();
        printer = std::make_unique<RecordingPrinter>();
        // The query needs db, so the printer must not be called once db is gone; cleanup() drops
        // the printer first for that reason.
        printer->countNow = [this] { return printCount(7); };
        // The operator and company are shared by all tests and changed by several, so each field
        // the tests rely on is assigned here again.
        loggedOperator().name = QStringLiteral("李四");
        loggedOperator().printPreview = true;
        company().name = QStringLiteral("某某码头公司");
        company().phone = QStringLiteral("021-1234");
        company().fax = QStringLiteral("021-5678");
        company().zip = QStringLiteral("200000");
        company().address = QStringLiteral("上海市某路1号");
        writeTemplate(QStringLiteral("ss_sale1.fr3"), fixtureTemplate());
        // The starting count of 2 is what the later numbers build on: 3 after one counted print, 4
        // after two, and still 2 where a print must not count.
        insertBill(7, 2);
    }

    void cleanup()
    {
        // Runs in the reverse order of init(): the printer's callback reads the database, and the
        // clock was there before all the others.
        printer.reset();
        boxes.reset();
        db.reset();
        scopedClock.reset();
    }

    void everyFieldOfTheBillPrints()
    {
        printing::PrintBill(false, 7, QStringLiteral("20140520-0001"), 1);
        QCOMPARE(printer->previews.size(), 1);
        const report::PreparedReport& prepared = printer->last();
        for (int i = 0; i < Fields.size(); ++i) {
            // The sheet shows the count as it stood before this print, so the expected text is the
            // 2 that init() stored.
            const QString expected = Fields[i] == QStringLiteral("打印次数") ? QStringLiteral("2") : Values[i];
            QCOMPARE(single(prepared, QStringLiteral("F_") + Fields[i]), expected);
        }
        // the second data set never has rows
        QCOMPARE(prepared.textsOf(QStringLiteral("Second")).size(), 0);
        QVERIFY(boxes->shown().isEmpty());
    }

    // A bill of a two-pass weighing prints its weighing record: the times
    // of both weighings and where each weight came from.
    void theWeighingRecordPrints()
    {
        const QStringList record{"总重时间", "皮重时间", "总重来源", "皮重来源"};
        QString memos;
        for (int i = 0; i < record.size(); ++i)
            memos += QStringLiteral("<TfrxMemoView Name=\"R%1\" Left=\"0\" Top=\"%2\" Width=\"300\" Height=\"20\" "
                                    "Text=\"[frxDBDataset1.&#34;%3&#34;]\"/>")
                         .arg(i)
                         .arg(i * 20)
                         .arg(record[i]);
        // Replaces the template from init() with one that holds just the four record fields, named
        // R0 to R3. They end at 80, within the band height of 100.
        writeTemplate(QStringLiteral("ss_sale1.fr3"),
            QStringLiteral("<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"M\" Height=\"100\" "
                           "DataSetName=\"frxDBDataset1\">%1</TfrxMasterData></TfrxReportPage></TfrxReport>")
                .arg(memos)
                .toUtf8());
        // insertBill leaves these four columns out, so they are filled in here on the row that
        // init() made.
        db->exec("update ss_sale set grosstime='2014-05-20 08:30:05',taretime='2014-05-20 10:02:41',"
                 "grosssource='仪表',taresource='存皮' where saleid=7");
        printing::PrintBill(false, 7, QStringLiteral("20140520-0001"), 1);
        QCOMPARE(printer->previews.size(), 1);
        const QStringList expected{"2014-05-20 08:30:05", "2014-05-20 10:02:41", "仪表", "存皮"};
        for (int i = 0; i < record.size(); ++i)
            QCOMPARE(single(printer->last(), QStringLiteral("R") + QString::number(i)), expected[i]);
    }

    void printIsLoggedAndCounted_data()
    {
        QTest::addColumn<bool>("previewFlag");
        QTest::addColumn<int>("countWhenShown");
        // a preview counts when it opens, closed without printing or not;
        // a direct print once the printer has taken the pages
        QTest::newRow("preview") << true << 3;
        QTest::newRow("direct") << false << 2;
    }

    void printIsLoggedAndCounted()
    {
        QFETCH(bool, previewFlag);
        QFETCH(int, countWhenShown);
        loggedOperator().printPreview = previewFlag;
        QVERIFY(printing::PrintBill(false, 7, QStringLiteral("20140520-0001"), 1));
        QCOMPARE(printer->outputs(), 1);
        QCOMPARE(printCount(7), 3);
        // The stored count ends at 3 in both modes; what differs is the count seen during the
        // call. A preview already sees 3, while a direct print still sees 2 because the count
        // follows once the pages are accepted.
        QCOMPARE(printer->countWhenShown, countWhenShown);
        // Even in a preview, where the stored count is already 3 when the pages appear, the sheet
        // carries the 2 from before.
        QCOMPARE(single(printer->last(), QStringLiteral("F_打印次数")), QStringLiteral("2"));
        QCOMPARE(db->count(QStringLiteral("xt_log"),
                     QStringLiteral("opcontent='【打印】单据' and billcode='20140520-0001' and billid=7 and "
                                    "logflag=1 and opname='李四' and opdate='2014-05-21 09:00:00'")),
            1);
        // No transaction may stay open on the shared connection, or later writes would become part
        // of it.
        QCOMPARE(ShareDM1->ShareConn.transactionLevel(), 0);

        // The second print takes the stored count from 3 to 4 and shows 3 on the sheet, so the row
        // is read again for each print. It passes an empty bill code, which is why the log rows
        // are counted by opcontent alone below.
        QVERIFY(printing::PrintBill(false, 7, QString(), 1));
        QCOMPARE(printCount(7), 4);
        QCOMPARE(single(printer->last(), QStringLiteral("F_打印次数")), QStringLiteral("3"));
        QCOMPARE(db->count(QStringLiteral("xt_log"), QStringLiteral("opcontent='【打印】单据'")), 2);
        QVERIFY(boxes->shown().isEmpty());
    }

    // A direct print that the printer did not take (none there, or one that
    // fails) is neither counted nor logged: the bill does not look printed.
    void aPrintThePrinterDidNotTakeIsNotCounted()
    {
        loggedOperator().printPreview = false;
        printer->printerWorks = false;
        QVERIFY(!printing::PrintBill(false, 7, QStringLiteral("X1"), 1));
        QCOMPARE(printer->countWhenShown, 2); // it was tried
        QCOMPARE(printCount(7), 2);
        QCOMPARE(db->count(QStringLiteral("xt_log")), 0);
    }

    // The count and the log row that cannot be written: a preview is not
    // shown (it would be a print that never counts), a direct print says
    // that its pages went out uncounted.
    void aPrintThatCannotBeCountedSaysSo_data()
    {
        QTest::addColumn<bool>("previewFlag");
        QTest::addColumn<QString>("message"); // its first line; the reason follows
        QTest::addColumn<int>("outputs");
        // Streaming a char literal into a test row stores it as a QString, so it matches the type
        // of the message column.
        QTest::newRow("preview") << true << "打印失败！" << 0;
        QTest::newRow("direct") << false << "单据已打印，但这次打印没有记入打印次数和操作日志：" << 1;
    }

    void aPrintThatCannotBeCountedSaysSo()
    {
        QFETCH(bool, previewFlag);
        QFETCH(QString, message);
        QFETCH(int, outputs);
        loggedOperator().printPreview = previewFlag;
        // The failure is aimed at the update of ss_sale. Finding no row in xt_log afterwards shows
        // that no log entry is kept for a count that could not be written.
        db->refuseWrites(QStringLiteral("update"), QStringLiteral("ss_sale"));
        QVERIFY(!printing::PrintBill(false, 7, QStringLiteral("X1"), 1));
        QCOMPARE(boxes->texts().size(), 1);
        const QStringList lines = boxes->texts().first().split('\n');
        QCOMPARE(lines.first(), message);
        // The last line of the message must carry the database's own reason, here the text of the
        // forced error, so that the user sees more than the general sentence.
        QVERIFY2(lines.last().contains(QStringLiteral("forced")), qPrintable(lines.last()));
        QCOMPARE(printer->outputs(), outputs);
        QCOMPARE(printCount(7), 2);
        QCOMPARE(db->count(QStringLiteral("xt_log")), 0);
        QCOMPARE(ShareDM1->ShareConn.transactionLevel(), 0);
    }

    void previewOrDirectPrint_data()
    {
        QTest::addColumn<bool>("previewFlag");
        QTest::newRow("preview") << true;
        QTest::newRow("direct") << false;
    }

    void previewOrDirectPrint()
    {
        QFETCH(bool, previewFlag);
        loggedOperator().printPreview = previewFlag;
        printing::PrintBill(false, 7, QString(), 1);
        // Both lists are checked, so a print that went out in both ways would fail as well.
        QCOMPARE(printer->previews.size(), previewFlag ? 1 : 0);
        QCOMPARE(printer->prints.size(), previewFlag ? 0 : 1);
    }

    void titleAndMyinfo_data()
    {
        QTest::addColumn<bool>("companyGiven");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("myinfo");
        QTest::newRow("company details") << true << "某某码头公司计量单"
                                         << "联系电话：021-1234传真：021-5678邮编：200000地址：上海市某路1号";
        // The labels stay when the values are empty: the line is built from fixed parts, and an
        // empty company name leaves just 计量单 as the title.
        QTest::newRow("no company details") << false << "计量单"
                                            << "联系电话：传真：邮编：地址：";
    }

    void titleAndMyinfo()
    {
        QFETCH(bool, companyGiven);
        QFETCH(QString, title);
        QFETCH(QString, myinfo);
        if (!companyGiven) {
            company().name.clear();
            company().phone.clear();
            company().fax.clear();
            company().zip.clear();
            company().address.clear();
        }
        printing::PrintBill(false, 7, QString(), 1);
        QCOMPARE(single(printer->last(), QStringLiteral("Title")), title);
        QCOMPARE(single(printer->last(), QStringLiteral("Myinfo")), myinfo);
    }

    void templateWithoutTitleAndMyinfoPrintsUnchanged()
    {
        writeTemplate(QStringLiteral("ss_sale1.fr3"), fixtureTemplate(false));
        printing::PrintBill(false, 7, QString(), 1);
        QCOMPARE(single(printer->last(), QStringLiteral("Fixed")), QStringLiteral("固定"));
        QCOMPARE(printer->last().textsOf(QStringLiteral("Title")).size(), 0);
        QCOMPARE(single(printer->last(), QStringLiteral("F_车号")), QStringLiteral("沪A12345"));
    }

    void nothingToPrint_data()
    {
        QTest::addColumn<bool>("previewFlag");
        QTest::addColumn<int>("styleId");
        QTest::addColumn<QByteArray>("templateData"); // "-": the file is removed
        QTest::addColumn<QString>("message");
        // Each case runs in both modes, which makes six rows. addRow formats the row name in
        // printf style, so the mode appears in the test output.
        for (const bool preview : {true, false}) {
            const char* mode = preview ? "preview" : "direct";
            QTest::addRow("%s, missing template", mode)
                << preview << 1 << QByteArray("-") << printing::MissingTemplateMessage();
            // Style 99 does not exist and the empty template data leaves the file from init() in
            // place, so the message comes from the style and not from a lost file.
            QTest::addRow("%s, style with no row", mode)
                << preview << 99 << QByteArray() << printing::MissingTemplateMessage();
            // Well-formed XML with the right root but no page in it, so it differs from the broken
            // template tested further down.
            QTest::addRow("%s, template without pages", mode)
                << preview << 1 << QByteArray("<TfrxReport/>") << printing::NoPagesMessage();
        }
    }

    // Nothing would be printed: said, and neither shown, printed, logged nor
    // counted.
    void nothingToPrint()
    {
        QFETCH(bool, previewFlag);
        QFETCH(int, styleId);
        QFETCH(QByteArray, templateData);
        QFETCH(QString, message);
        loggedOperator().printPreview = previewFlag;
        // Three cases: a dash removes the file, empty data keeps the one from init(), and anything
        // else overwrites it.
        if (templateData == "-")
            QVERIFY(QFile::remove(db->dir() + QStringLiteral("/Print/ss_sale1.fr3")));
        else if (!templateData.isEmpty())
            writeTemplate(QStringLiteral("ss_sale1.fr3"), templateData);
        QVERIFY(!printing::PrintBill(false, 7, QStringLiteral("X1"), styleId));
        QCOMPARE(boxes->texts(), QStringList{message});
        QCOMPARE(printer->outputs(), 0);
        QCOMPARE(printer->countWhenShown, -1); // the printer was not even asked
        QCOMPARE(printCount(7), 2);
        QCOMPARE(db->count(QStringLiteral("xt_log")), 0);
    }

    // A bill deleted meanwhile: the template prints without the bill's band,
    // as the report engine runs it on no rows.
    void billWithNoRowPrintsTheTemplate()
    {
        QVERIFY(printing::PrintBill(false, 99, QStringLiteral("X1"), 1));
        QVERIFY(boxes->shown().isEmpty());
        QCOMPARE(printer->outputs(), 1);
        QCOMPARE(int(printer->last().pages.size()), 1);
        QCOMPARE(printer->last().textsOf(QStringLiteral("F_车号")).size(), 0);
        QCOMPARE(single(printer->last(), QStringLiteral("Title")), QStringLiteral("某某码头公司计量单"));
        // The print is logged under the number that was asked for, although no bill has it. The
        // check on bill 7 that follows shows that its count was not raised instead.
        QCOMPARE(db->count(QStringLiteral("xt_log"), QStringLiteral("billid=99")), 1);
        QCOMPARE(printCount(7), 2);
    }

    void brokenTemplateIsReportedAndNotPrinted()
    {
        QByteArray broken = fixtureTemplate();
        // Half of the file leaves the XML elements unclosed, so it cannot be parsed. The message
        // has to name the file so that the user knows which template to repair.
        broken.truncate(broken.size() / 2);
        writeTemplate(QStringLiteral("ss_sale1.fr3"), broken);
        printing::PrintBill(false, 7, QStringLiteral("X1"), 1);
        QCOMPARE(boxes->shown().size(), 1);
        QVERIFY(boxes->texts().first().contains(QStringLiteral("ss_sale1.fr3")));
        QCOMPARE(printer->outputs(), 0);
        QCOMPARE(printCount(7), 2);
        QCOMPARE(db->count(QStringLiteral("xt_log")), 0);
    }

    // The layout fails (a band repeated without end): a message, and the
    // print is neither logged nor counted.
    void runawayTemplateIsNeitherLoggedNorCounted()
    {
        // The band asks for 100000 rows of height 900, 90 million units in all, so the layout has
        // to stop at a limit of its own. The message is recognised by its opening words.
        writeTemplate(QStringLiteral("ss_sale1.fr3"),
            "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"M\" Height=\"900\" RowCount=\"100000\">"
            "<TfrxMemoView Name=\"A\" Width=\"10\" Height=\"10\" "
            "Text=\"x\"/></TfrxMasterData></TfrxReportPage></TfrxReport>");
        printing::PrintBill(false, 7, QStringLiteral("X1"), 1);
        QCOMPARE(boxes->shown().size(), 1);
        QVERIFY(boxes->texts().first().contains(QStringLiteral("报表超过")));
        QCOMPARE(printer->outputs(), 0);
        QCOMPARE(printCount(7), 2);
        QCOMPARE(db->count(QStringLiteral("xt_log")), 0);
    }

    // What a template loses is shown with the first print of the file and
    // logged for the administrator, once; an edited file says it again.
    void templateWarningsAreShownAndLoggedOnce()
    {
        QByteArray data = fixtureTemplate();
        // The template still loads and prints with the unknown expression [Foo]; it gives a
        // warning and does not stop the print.
        data.replace("Text=\"固定\"", "Text=\"固定[Foo]\"");
        writeTemplate(QStringLiteral("ss_sale1.fr3"), data);
        printing::PrintBill(false, 7, QStringLiteral("X1"), 1);
        printing::PrintBill(false, 7, QStringLiteral("X1"), 1);
        QCOMPARE(printer->previews.size(), 2);
        QVERIFY(printer->previews[0].warnings.join('\n').contains(QStringLiteral("[Foo]")));
        QVERIFY(printer->previews[1].warnings.isEmpty());
        // A warning row is told apart from a print row by logflag 0 and billid 0, and its billcode
        // holds the template's file name. After two prints there is still one such row.
        QCOMPARE(db->count(QStringLiteral("xt_log"),
                     QStringLiteral("opcontent like '【报表提示】%[Foo]%' and billcode='ss_sale1.fr3' and logflag=0 "
                                    "and billid=0")),
            1);
        QCOMPARE(db->count(QStringLiteral("xt_log"), QStringLiteral("logflag=0")), 1);

        data.replace("[Foo]", "[Foo] [Bar]");
        writeTemplate(QStringLiteral("ss_sale1.fr3"), data);
        printing::PrintBill(false, 7, QStringLiteral("X1"), 1);
        QCOMPARE(printer->previews[2].warnings.size(), 2);
        // The edited file gives two warnings, [Foo] again and the new [Bar], so the one row from
        // before becomes three. The three prints are logged apart from them with logflag 1.
        QCOMPARE(db->count(QStringLiteral("xt_log"), QStringLiteral("logflag=0")), 3);
        QCOMPARE(db->count(QStringLiteral("xt_log"), QStringLiteral("logflag=1")), 3); // the prints themselves
    }

    void designModeNeitherLogsNorCounts()
    {
        // Design mode is called with bill number 0 and no bill code, so it has to work without a
        // bill.
        printing::PrintBill(true, 0, QString(), 1);
        QCOMPARE(printer->designed, QDir::cleanPath(db->dir() + QStringLiteral("/Print/ss_sale1.fr3")));
        QVERIFY(printer->designedObjects);
        QCOMPARE(printer->outputs(), 0);
        QCOMPARE(db->count(QStringLiteral("xt_log")), 0);
    }

    // The machine has no printer: said, and the bill is neither counted
    // nor logged.
    void noPrinterSaysSo()
    {
        // The outcome depends on the machine, and with a printer present the call below would send
        // real pages, so the test is skipped there.
        if (printing::HasPrinter())
            QSKIP("this machine has a printer");
        // Destroying the recorder clears its registration, which brings the real printer back. The
        // reset in cleanup() then finds an empty pointer and does nothing.
        printer.reset(); // the real printer
        loggedOperator().printPreview = false;
        QVERIFY(!printing::PrintBill(false, 7, QStringLiteral("X1"), 1));
        QCOMPARE(boxes->texts(), QStringList{printing::NoPrinterMessage()});
        QCOMPARE(printCount(7), 2);
        QCOMPARE(db->count(QStringLiteral("xt_log")), 0);
    }
};

// The test class with Q_OBJECT is defined in a .cpp file, so its moc code has to be included at
// the end, after the class is complete.
QTEST_MAIN(TestPrintBill)
#include "test_print_bill.moc"
