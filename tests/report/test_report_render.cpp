/*
 * Runs report templates through the whole printing path and checks what comes out at each stage.
 * Template XML built here or read from disk is parsed, prepareReport lays it out with data sets
 * and a fixed time into pages of positioned items, and those pages are painted on a recording
 * device or exported as PDF and JPEG. Data sets are handed over as plain pointers, so they have to
 * live until prepareReport returns. Expression evaluation and barcode encoding are also called
 * directly, without a layout. Item positions are in pixels at 96 per inch, which is why checks at
 * other resolutions or in millimetres convert first.
 */
#include "RecordingPaintDevice.h"
#include "ReportFixtures.h"
#include "base/Clock.h"
#include "report/Barcode.h"
#include "report/ReportData.h"
#include "report/ReportLayout.h"
#include "report/ReportPainter.h"
#include "report/ReportTemplate.h"
#include "support/PaperCases.h"

#include <QFontDatabase>
#include <QPageSize>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace report;

namespace {

// A page of 100 × 100 mm with a title, a header, a master band of one memo
// per field, a summary and a page footer with the page count.
QByteArray billTemplate(const QStringList& fields, double bandHeight = 30, const QString& masterExtra = {})
{
    // Memos stand three to a row, 100 px apart, with rows 22 px apart: the field at index 4 gets
    // left 10 + 1 × 100 = 110 and top 22. Field names go into the XML as they are, so they must
    // not contain markup characters. More than three fields need a band higher than one row of
    // memos.
    QString memos;
    for (int i = 0; i < fields.size(); ++i)
        memos += QStringLiteral(
            R"(<TfrxMemoView Name="F%1" Left="%2" Top="%3" Width="90" Height="20" Font.Name="宋体" Font.Height="-13" Text="[frxDBDataset1.&#34;%4&#34;]"/>)")
                     .arg(i)
                     .arg(10 + (i % 3) * 100)
                     .arg((i / 3) * 22)
                     .arg(fields[i]);
    return QStringLiteral(R"(<TfrxReport>
<TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="100" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
<TfrxReportTitle Name="T" Height="30"><TfrxMemoView Name="Title" Left="0" Width="300" Height="30" Text="计量单"/></TfrxReportTitle>
<TfrxHeader Name="H" Top="40" Height="20"><TfrxMemoView Name="Head" Width="300" Height="20" Text="表头"/></TfrxHeader>
<TfrxMasterData Name="M" Top="60" Height="%1" DataSetName="frxDBDataset1" %3>%2</TfrxMasterData>
<TfrxReportSummary Name="S" Top="200" Height="20"><TfrxMemoView Name="Sum" Width="300" Height="20" Text="[Date] [Time]"/></TfrxReportSummary>
<TfrxPageFooter Name="PF" Top="300" Height="20"><TfrxMemoView Name="PageNo" Width="300" Height="20" Text="[Page#]/[TotalPages#]"/></TfrxPageFooter>
</TfrxReportPage></TfrxReport>)")
        .arg(bandHeight)
        .arg(memos, masterExtra)
        .toUtf8();
}

// Stops the run on a template that does not parse, so that no test goes on to lay out an
// incomplete tree.
Template load(const QByteArray& data)
{
    Template tpl;
    const LoadResult result = readTemplate(data, tpl, QStringLiteral("test.fr3"));
    if (!result.ok)
        qFatal("%s", qPrintable(result.message));
    return tpl;
}

// The print time is fixed, so [Date] [Time] has a known result: 2014-05-20 08:30:05, with the
// leading zeros that a sloppy format would drop.
const QDateTime At(QDate(2014, 5, 20), QTime(8, 30, 5));

// A bill of one row per memo, each memo alone on its line, in the Song and
// the bold Hei faces the templates use.
QByteArray lineTemplate(const QStringList& texts)
{
    // Memos are 24 px high at a distance of 30 px, so no two share a line and a text reader
    // returns them one by one. Texts are escaped before they go into the attribute, because field
    // expressions contain quotation marks.
    QString memos;
    for (int i = 0; i < texts.size(); ++i)
        memos += QStringLiteral(
            R"(<TfrxMemoView Name="L%1" Left="0" Top="%2" Width="500" Height="24" Font.Name="%3" Font.Height="-16" Font.Style="%4" Text="%5"/>)")
                     .arg(i)
                     .arg(i * 30)
                     .arg(i % 2 ? QStringLiteral("黑体") : QStringLiteral("宋体"))
                     .arg(i % 2)
                     .arg(texts[i].toHtmlEscaped().replace('"', QStringLiteral("&#34;")));
    return QStringLiteral(R"(<TfrxReport>
<TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
<TfrxMasterData Name="M" Top="0" Height="%1" DataSetName="frxDBDataset1">%2</TfrxMasterData>
</TfrxReportPage></TfrxReport>)")
        .arg(texts.size() * 30)
        .arg(memos)
        .toUtf8();
}

// Whether every entry of a PDF file's cross-reference table points at its
// object (readers rebuild a broken table silently, so reading the text back
// does not tell).
bool crossReferenceHolds(const QByteArray& pdf)
{
    // The last startxref in the file is the one that counts. The number after its nine letters is
    // the byte offset of the table, and everything here works on bytes, not characters.
    const qsizetype start = pdf.lastIndexOf("startxref");
    const qsizetype xref = pdf.mid(start + 9).trimmed().split('\n').value(0).trimmed().toLongLong();
    const QList<QByteArray> lines = pdf.mid(xref).split('\n');
    // A missing startxref is noticed only here; the lines taken above are then meaningless and are
    // not looked at further.
    if (start < 0 || lines.size() < 3 || lines[0] != "xref")
        return false;
    const int count = lines[1].split(' ').value(1).toInt();
    for (int i = 1; i < count; ++i)
        if (!pdf.mid(lines.value(2 + i).left(10).toLongLong()).startsWith(QByteArray::number(i) + " 0 obj"))
            return false;
    // A table without a single real object would pass the loop unchecked, so it counts as broken.
    return count > 1;
}

} // namespace

// Each slot loads its own template and prepares its own report, so the tests do not depend on
// their order. Slots ending in _data hold the rows for the slot of the same name.
class TestReportRender : public QObject {
    Q_OBJECT

private slots:
    // Checks each value twice: as the text of the prepared item and as the text the painter put on
    // the device inside that item's rectangle. The second check catches values that are laid out
    // well but painted elsewhere, cut short or not at all.
    void eachValuePrintsInsideItsMemo()
    {
        const QStringList fields{"车号", "磅单编号", "总重", "货物名称", "日期", "开单人"};
        const QStringList values{"沪A12345", "20140520-0001", "35.20", "钢材 Q235", "2014-05-20", "张三"};
        Template tpl = load(billTemplate(fields));
        TableDataSet data(fields, {values});
        const PreparedReport prepared = prepareReport(tpl, {{QStringLiteral("frxDBDataset1"), &data}}, At);
        QVERIFY(prepared.ok());
        QCOMPARE(prepared.pages.size(), size_t(1));

        const int dpi = 300;
        const PreparedPage& page = prepared.pages.front();
        // Painting at 300 dpi instead of the layout's 96 shows whether the painter scales
        // positions and fonts to the device; at 96 a missing scale would go unnoticed.
        RecordingPaintDevice device((page.sizePx() * dpi / 96).toSize(), dpi);
        QPainter painter(&device);
        paintPage(painter, page);
        // The painter is ended before the recording is read, so that nothing is still pending in
        // it.
        painter.end();

        const double scale = dpi / 96.0;
        for (int i = 0; i < fields.size(); ++i) {
            // Items are found by the name of the template object they came from, so this part does
            // not depend on their order on the page.
            const auto item = std::find_if(page.items.begin(), page.items.end(),
                [&](const PreparedItem& it) { return it.style->name == QStringLiteral("F%1").arg(i); });
            QVERIFY(item != page.items.end());
            QCOMPARE(item->text, values[i]);
            const QRectF area(item->rect.topLeft() * scale, item->rect.size() * scale);
            // The item's rectangle is multiplied by 300 / 96 = 3.125 to match the recorded
            // coordinates. Spaces are taken out on both sides, so the comparison is about
            // characters and not about how gaps are drawn.
            QCOMPARE(device.engine().textIn(area).remove(' '), QString(values[i]).remove(' '));
        }
        // the memo of the first field sits where the template puts it:
        // left margin + band + memo, title and header above it
        const QRectF first = page.items[2].rect;
        // Bands are stacked by their heights, not placed at their Top values: the 30 px title and
        // the 20 px header put the master band 50 px below the margin, although its Top says 60.
        // F0 is thus at about (47.8, 87.8).
        QCOMPARE(first.topLeft(), QPointF(10 * PxPerMm + 10, 10 * PxPerMm + 30 + 20));
    }

    void rowsFlowOverPagesWithPageCount()
    {
        const QStringList fields{"车号"};
        QList<QStringList> rows;
        for (int i = 1; i <= 30; ++i)
            rows.append({QStringLiteral("车%1").arg(i)});
        // Thirty rows of 40 px need 1200 px, while the page offers 80 mm, about 302 px, between
        // its margins, so the rows have to break over several pages.
        Template tpl = load(billTemplate(fields, 40));
        TableDataSet data(fields, rows);
        const PreparedReport prepared = prepareReport(tpl, {{QStringLiteral("frxDBDataset1"), &data}}, At);
        QVERIFY(prepared.ok());
        const int pages = static_cast<int>(prepared.pages.size());
        QVERIFY(pages > 1);
        QStringList expectedNumbers;
        // Every page shows the total, the first one included, so the footer text depends on the
        // page count of the finished layout.
        for (int p = 1; p <= pages; ++p)
            expectedNumbers << QStringLiteral("%1/%2").arg(p).arg(pages);
        QCOMPARE(prepared.textsOf(QStringLiteral("PageNo")), expectedNumbers);
        QCOMPARE(prepared.textsOf(QStringLiteral("F0")).size(), 30);
        QCOMPARE(prepared.textsOf(QStringLiteral("F0")).last(), QStringLiteral("车30"));
        QCOMPARE(prepared.textsOf(QStringLiteral("Title")).size(), 1);
        // The header band prints once for the whole report and is not repeated on the following
        // pages.
        QCOMPARE(prepared.textsOf(QStringLiteral("Head")).size(), 1);
        QCOMPARE(prepared.textsOf(QStringLiteral("Sum")), QStringList{"2014-05-20 08:30:05"});
        // no band runs into the page footer
        const double footerTop = (100 - 10) * PxPerMm - 20;
        // Only the field memos have names starting with F; the footer's own PageNo would otherwise
        // fail the check. The footer begins at 90 mm less 20 px, about 320.2 px, and 0.01 px
        // allows for rounding in the sums.
        for (const PreparedPage& page : prepared.pages)
            for (const PreparedItem& item : page.items)
                if (item.style->name.startsWith('F'))
                    QVERIFY(item.rect.bottom() <= footerTop + 0.01);
    }

    void rowsWithoutData_data()
    {
        QTest::addColumn<QString>("masterExtra");
        QTest::addColumn<bool>("withData");
        QTest::addColumn<int>("rows");
        // A RowCount on the master band decides the number of rows, with or without data: 3 rows
        // print from nothing, and in the next row 2 print although the set holds one record.
        // Without it the data set decides, and a set that was not given counts as no rows.
        QTest::newRow("row count prints without data") << "RowCount=\"3\"" << false << 3;
        QTest::newRow("row count wins over data") << "RowCount=\"2\"" << true << 2;
        QTest::newRow("data set not given") << "" << false << 0;
        QTest::newRow("one row") << "" << true << 1;
    }

    void rowsWithoutData()
    {
        QFETCH(QString, masterExtra);
        QFETCH(bool, withData);
        QFETCH(int, rows);
        Template tpl = load(billTemplate({"车号"}, 30, masterExtra));
        TableDataSet data({"车号"}, {{"沪A1"}});
        QHash<QString, DataSet*> sets;
        if (withData)
            sets.insert(QStringLiteral("frxDBDataset1"), &data);
        const PreparedReport prepared = prepareReport(tpl, sets, At);
        QCOMPARE(prepared.textsOf(QStringLiteral("F0")).size(), rows);
        // The header belongs to the rows and disappears when there are none, while the title
        // prints in any case.
        QCOMPARE(prepared.textsOf(QStringLiteral("Head")).size(), rows > 0 ? 1 : 0);
        QCOMPARE(prepared.textsOf(QStringLiteral("Title")).size(), 1);
    }

    void summaryPrintsTheLastRow()
    {
        const QByteArray xml
            = "<TfrxReport><TfrxReportPage PaperWidth=\"100\" PaperHeight=\"100\">"
              "<TfrxMasterData Name=\"M\" Height=\"20\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\">"
              "<TfrxMemoView Name=\"Row\" Width=\"100\" Height=\"20\" Text=\"[frxDBDataset1.&#34;车号&#34;]\"/>"
              "</TfrxMasterData><TfrxReportSummary Name=\"S\" Height=\"20\">"
              "<TfrxMemoView Name=\"Sum\" Width=\"100\" Height=\"20\" Text=\"末：[frxDBDataset1.&#34;车号&#34;]\"/>"
              "</TfrxReportSummary></TfrxReportPage></TfrxReport>";
        Template tpl = load(xml);
        TableDataSet data({"车号"}, {{"沪A1"}, {"沪A2"}});
        TableDataSet none({"车号"}, {});
        // The summary prints after the master band has gone through both records, and its field
        // has to show the last of them, not the first and not an empty value.
        QCOMPARE(prepareReport(tpl, {{QStringLiteral("frxDBDataset1"), &data}}, At).textsOf(QStringLiteral("Sum")),
            QStringList{QStringLiteral("末：沪A2")});
        // a set without rows prints no rows and an empty summary field
        const PreparedReport empty = prepareReport(tpl, {{QStringLiteral("frxDBDataset1"), &none}}, At);
        QCOMPARE(empty.textsOf(QStringLiteral("Row")).size(), 0);
        // With no record to read, the field becomes empty but the fixed text around it still
        // prints.
        QCOMPARE(empty.textsOf(QStringLiteral("Sum")), QStringList{QStringLiteral("末：")});
    }

    void endlessTemplateStopsWithMessage()
    {
        // a tall band repeated 100000 times would make 100000 pages
        Template tpl = load(billTemplate({"车号"}, 200, "RowCount=\"100000\""));
        // No data set is passed, as RowCount alone drives the band. At 200 px just one row fits on
        // a page of about 302 px, so the page count grows with the row count until the limit stops
        // it.
        const PreparedReport prepared = prepareReport(tpl, {}, At);
        QVERIFY(!prepared.ok());
        // A report over the limit gives no pages at all instead of the first ones, so a caller
        // cannot print part of it by mistake. The message names the limit.
        QVERIFY(prepared.pages.empty());
        QVERIFY(prepared.error.contains(QStringLiteral("%1").arg(MaxPages)));
    }

    void expressions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("warns");
        QTest::newRow("field") << "车号：[frxDBDataset1.\"车号\"]"
                               << "车号：沪A1" << false;
        // A field or data set that is not there gives an empty text without a warning; the warning
        // is kept for expressions that cannot be evaluated, like the script call further down.
        QTest::newRow("unknown field") << "[frxDBDataset1.\"没有\"]"
                                       << "" << false;
        QTest::newRow("unknown data set") << "[frxDBDataset2.\"车号\"]"
                                          << "" << false;
        QTest::newRow("angle brackets inside") << "[<frxDBDataset1.\"车号\">]"
                                               << "沪A1" << false;
        QTest::newRow("date and time") << "[Date] [Time]"
                                       << "2014-05-20 08:30:05" << false;
        QTest::newRow("page numbers") << "[Page#]/[TotalPages#]/[Line#]"
                                      << "2/7/4" << false;
        // The call is dropped and the text on both sides closes up, but it is reported, so that a
        // template relying on script does not lose output silently.
        QTest::newRow("script is not run") << "a[ShowMessage('x')]b"
                                           << "ab" << true;
        // A bracket that is never closed is ordinary text and is printed as written, with nothing
        // swallowed after it.
        QTest::newRow("open bracket") << "[注 未完"
                                      << "[注 未完" << false;
        // A closing bracket inside the quotation marks belongs to the field name. Ending the
        // expression at the first one would cut it to frxDBDataset1."a and print the rest as text.
        QTest::newRow("bracket in a name") << "[frxDBDataset1.\"a]b\"]"
                                           << "x" << false;
    }

    void expressions()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(bool, warns);
        TableDataSet data({"车号", "a]b"}, {{"沪A1", "x"}});
        QHash<QString, DataSet*> sets{{QStringLiteral("frxDBDataset1"), &data}};
        ExpressionContext context;
        context.dataSets = &sets;
        context.now = At;
        context.page = 2;
        context.totalPages = 7;
        context.line = 4;
        QStringList unknown;
        QCOMPARE(evaluateText(text, context, &unknown), value);
        // The list of unknown expressions has to be filled exactly in the rows that warn.
        QCOMPARE(!unknown.isEmpty(), warns);
    }

    void barcodes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("ok");
        QTest::newRow("code 128") << "bcCode128"
                                  << "20140520-0001" << true;
        QTest::newRow("code 39") << "bcCode39"
                                 << "ABC-123" << true;
        // Twelve digits are given for a thirteen-digit code: the last one is a check digit that
        // the encoder works out. The EAN-8 row leaves out its eighth digit in the same way.
        QTest::newRow("ean-13") << "bcCodeEAN13"
                                << "690123456789" << true;
        QTest::newRow("qr with chinese") << "bcCodeQR"
                                         << "计量单 沪A12345" << true;
        QTest::newRow("ean-8") << "bcCodeEAN8"
                               << "1234567" << true;
        // Application identifiers may stand in round or in square brackets, and data without any
        // identifier is accepted as well, as the two rows after this one show.
        QTest::newRow("ean-128 with identifiers") << "bcCodeEAN128"
                                                  << "(01)12345678901231(10)ABC" << true;
        QTest::newRow("ean-128 in brackets") << "bcCodeEAN128C"
                                             << "[01]12345678901231" << true;
        QTest::newRow("ean-128 without identifiers") << "bcCodeEAN128"
                                                     << "20140520-0001" << true;
        QTest::newRow("interleaved 2 of 5") << "bcCode_2_5_interleaved"
                                            << "123456" << true;
        QTest::newRow("industrial 2 of 5") << "bcCode_2_5_industrial"
                                           << "123456" << true;
        QTest::newRow("matrix 2 of 5") << "bcCode_2_5_matrix"
                                       << "123456" << true;
        QTest::newRow("code 93 extended") << "bcCode93Extended"
                                          << "abc-12" << true;
        QTest::newRow("upc-e") << "bcCodeUPC_E0"
                               << "123456" << true;
        QTest::newRow("upc add-on 2") << "bcCodeUPC_Supp2"
                                      << "12" << true;
        QTest::newRow("upc add-on 5") << "bcCodeUPC_Supp5"
                                      << "12345" << true;
        // Codabar symbols begin and end with a start and stop character; data without them has to
        // encode all the same.
        QTest::newRow("codabar without start and stop") << "bcCodeCodabar"
                                                        << "12345" << true;
        QTest::newRow("msi") << "bcCodeMSI"
                             << "1234" << true;
        QTest::newRow("postnet") << "bcCodePostNet"
                                 << "12345" << true;
        QTest::newRow("pdf417") << "bcCodePDF417"
                                << "计量单 20140520-0001" << true;
        QTest::newRow("data matrix") << "bcCodeDataMatrix"
                                     << "20140520-0001" << true;
        // Data that the type cannot hold and types that are not known are reported through the
        // symbol's error text.
        QTest::newRow("ean-13 with letters") << "bcCodeEAN13"
                                             << "69012345678X" << false;
        QTest::newRow("unknown type") << "bcCodeNoSuch"
                                      << "1" << false;
    }

    void barcodes()
    {
        QFETCH(QString, type);
        QFETCH(QString, data);
        QFETCH(bool, ok);
        const BarcodeSymbol symbol = encodeBarcode(type, data);
        // Error and bars exclude each other: a symbol either has bars and no error, or an error
        // and no bars, so a caller need not fear a half-drawn code.
        QCOMPARE(symbol.error.isEmpty(), ok);
        QCOMPARE(!symbol.bars.isEmpty(), ok);
        if (ok)
            QVERIFY(symbol.size.width() > 0 && symbol.size.height() > 0);
    }

    void barcodeDrawsItsBarsInsideItsRectangle()
    {
        Template tpl
            = load(R"(<TfrxReport><TfrxReportPage PaperWidth="100" PaperHeight="50" LeftMargin="0" TopMargin="0">
<TfrxReportTitle Name="T" Height="100"><TfrxBarCodeView Name="B" Left="10" Top="10" Width="200" Height="60" BarType="bcCode128" Text="A1" ShowText="False"/></TfrxReportTitle>
</TfrxReportPage></TfrxReport>)");
        const PreparedReport prepared = prepareReport(tpl, {}, At);
        // At 96 dpi one device pixel is one template pixel, and the page has no left or top
        // margin, so the bars can be compared with the template's 10, 10, 200, 60 directly.
        RecordingPaintDevice device(QSize(400, 200), 96);
        QPainter painter(&device);
        paintPage(painter, prepared.pages.front());
        painter.end();
        const auto& rects = device.engine().rects;
        // Code 128 draws three bars for each character and four for the stop. Start, A, 1, check
        // and stop make 16, so ten or fewer rectangles would mean that part of the code is
        // missing.
        QVERIFY(rects.size() > 10);
        // Uniting with an empty rectangle gives the other one, so the bounds start at the first
        // bar and not at the origin.
        QRectF bounds;
        for (const QRectF& r : rects)
            bounds |= r;
        // Half a pixel of slack on each side allows for bar edges rounded to the device.
        QVERIFY(QRectF(10, 10, 200, 60).adjusted(-0.5, -0.5, 0.5, 0.5).contains(bounds));
        QVERIFY(bounds.width() > 190); // fills its width
    }

    void templateFontsFallBackToChinese_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("宋体") << "宋体";
        QTest::newRow("SimSun") << "SimSun";
        QTest::newRow("黑体") << "黑体";
        QTest::newRow("Arial") << "Arial";
        QTest::newRow("Courier New") << "Courier New";
    }

    void templateFontsFallBackToChinese()
    {
        QFETCH(QString, family);
        const QFont font = reportFont(family, 16, 0);
        // some family of the font is installed and writes Chinese
        bool chinese = false;
        // A font can name several families, and the first need not be installed on the test
        // machine. One installed family that covers Simplified Chinese is enough, which matters
        // most for Latin faces such as Arial.
        for (const QString& f : font.families())
            if (QFontDatabase::families().contains(f)
                && QFontDatabase::writingSystems(f).contains(QFontDatabase::SimplifiedChinese))
                chinese = true;
        QVERIFY2(chinese, qPrintable(font.families().join(',')));
        QFontMetrics metrics(font);
        // The loop asks the font database about family names; this asks the font itself for a
        // glyph.
        QVERIFY(metrics.inFontUcs4(U'计'));
    }

    void pdfAndJpegExport()
    {
        Template tpl = load(billTemplate({"车号"}, 40, "RowCount=\"40\""));
        const PreparedReport prepared = prepareReport(tpl, {}, At);
        QVERIFY(prepared.pages.size() > 1);
        QTemporaryDir dir;
        QString error;
        QVERIFY(exportPdf(prepared, dir.filePath("bill.pdf"), &error));
        QFile pdf(dir.filePath("bill.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // The character after "/Page" is part of the search, because the page tree node is written
        // as "/Type /Pages" and would otherwise be counted as one page too many.
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), qsizetype(prepared.pages.size()));
        // Each page becomes a file of its own, with the page number from 1 put before the
        // extension: bill.jpg gives bill_1.jpg, bill_2.jpg and so on.
        const QStringList images = exportJpeg(prepared, dir.filePath("bill.jpg"), 96, &error);
        QCOMPARE(images.size(), int(prepared.pages.size()));
        QCOMPARE(QFileInfo(images.first()).fileName(), QStringLiteral("bill_1.jpg"));
        QImage first(images.first());
        // 100 mm / 25.4 × 96 is 377.95, so the image is 378 pixels on each side.
        QCOMPARE(first.size(), QSize(qRound(100 / 25.4 * 96), qRound(100 / 25.4 * 96)));
    }

    // The text a reader takes out of an exported bill is the text the bill
    // shows: a plate's digits after its letters, and characters whose
    // glyphs the font shares with radicals (车, 一, 皮, 日, 人, 门, 页, 高, 二).
    void pdfTextIsTheBillsText()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // The reader is an outside program, so a machine without it skips this test instead of
        // failing it.
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed: the text of the PDF cannot be read back");
        const QStringList fields{"车号", "磅单编号", "皮重", "日期", "开单人"};
        const QStringList values{"浙A12345", "SQ20140520001", "12.50", "2014-05-20", "王二"};
        const QStringList lines{"车号", "[frxDBDataset1.\"车号\"]", "磅单编号 [frxDBDataset1.\"磅单编号\"]",
            "皮重 [frxDBDataset1.\"皮重\"] 吨", "日期 [frxDBDataset1.\"日期\"]",
            "开单人 [frxDBDataset1.\"开单人\"]", "箱号 TGHU1234567", "一号磅 外高桥门", "第[Page#]页"};
        // Entry i is what line i of the template has to read as, fixed text and field values
        // joined. The order counts, since the whole list is compared.
        const QStringList expected{"车号", "浙A12345", "磅单编号 SQ20140520001", "皮重 12.50 吨", "日期 2014-05-20",
            "开单人 王二", "箱号 TGHU1234567", "一号磅 外高桥门", "第1页"};
        Template tpl = load(lineTemplate(lines));
        TableDataSet data(fields, {values});
        const PreparedReport prepared = prepareReport(tpl, {{QStringLiteral("frxDBDataset1"), &data}}, At);
        QVERIFY2(prepared.ok(), qPrintable(prepared.error));
        QTemporaryDir dir;
        QString error;
        QVERIFY2(exportPdf(prepared, dir.filePath("bill.pdf"), &error), qPrintable(error));
        QFile pdf(dir.filePath("bill.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(crossReferenceHolds(pdf.readAll()));

        QProcess reader;
        // The final "-" sends the text to standard output, and the encoding is set so that the
        // result does not depend on the machine's locale.
        reader.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), dir.filePath("bill.pdf"), QStringLiteral("-")});
        QVERIFY(reader.waitForFinished(60000));
        QCOMPARE(reader.exitCode(), 0);
        QStringList text = QString::fromUtf8(reader.readAllStandardOutput()).split('\n');
        // The reader ends a page with a form feed and puts blank lines between blocks. Both go,
        // together with the spaces at the ends of lines, so the comparison covers the words and
        // their order but not the spacing of the page.
        for (QString& line : text)
            line = line.remove(QChar('\f')).trimmed();
        text.removeAll(QString());
        QCOMPARE(text, expected);
    }

    // The paper goes to the printer (and into a PDF) as the template gives
    // it: the page's full rectangle is the template's width × height, and
    // only a standard paper the template turns is sent in landscape. A
    // custom paper wider than tall (the 241 mm continuous form) is not
    // turned into a narrow paper printed sideways.
    void paperAsTheTemplateGivesIt_data()
    {
        QTest::addColumn<QByteArray>("templateData");
        QTest::addColumn<QSizeF>("paperMm");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("pageSizeId");
        // Reads a template from the directory given by the build. A missing file ends the run with
        // its name, as an empty template would fail later with a less telling message.
        const auto shipped = [](const char* name) {
            QFile file(QStringLiteral(SHIPPED_PRINT_DIR "/") + QLatin1String(name));
            if (!file.open(QIODevice::ReadOnly))
                qFatal("%s: %s", name, qPrintable(file.errorString()));
            return file.readAll();
        };
        QTest::newRow("shipped ss_sale1 (A4)")
            << shipped("ss_sale1.fr3") << QSizeF(210, 297) << false << int(QPageSize::A4);
        QTest::newRow("shipped ss_sale2 (241 mm continuous form)")
            << shipped("ss_sale2.fr3") << QSizeF(241, 140) << false << int(QPageSize::Custom);
        QTest::newRow("continuous form marked landscape")
            << paperTemplate(241, 140, 256, "poLandscape") << QSizeF(241, 140) << false << int(QPageSize::Custom);
        // A5 is 148 × 210 upright. The template gives 210 × 148 and asks for landscape, so this is
        // the one row where the paper keeps its standard size and is turned.
        QTest::newRow("A5 turned") << paperTemplate(210, 148, 11, "poLandscape") << QSizeF(210, 148) << true
                                   << int(QPageSize::A5);
        // The paper number and the sides disagree here and the orientation is portrait, so the
        // sides win: a custom paper of 297 × 210 that is not turned.
        QTest::newRow("A4 sides swapped but portrait")
            << paperTemplate(297, 210, 9, "poPortrait") << QSizeF(297, 210) << false << int(QPageSize::Custom);
        QTest::newRow("custom narrow") << paperTemplate(80, 200, 256, "poPortrait") << QSizeF(80, 200) << false
                                       << int(QPageSize::Custom);
        QTest::newRow("custom wide, no orientation")
            << paperTemplate(300, 95.5, 256, "") << QSizeF(300, 95.5) << false << int(QPageSize::Custom);
    }

    void paperAsTheTemplateGivesIt()
    {
        QFETCH(QByteArray, templateData);
        QFETCH(QSizeF, paperMm);
        QFETCH(bool, landscape);
        QFETCH(int, pageSizeId);
        Template tpl = load(templateData);
        const PreparedReport prepared = prepareReport(tpl, {}, At);
        QVERIFY2(prepared.ok(), qPrintable(prepared.error));
        QCOMPARE(prepared.pages.size(), size_t(1));
        QCOMPARE(prepared.pages.front().paperMm, paperMm);

        const QPageLayout layout = pageLayoutOf(prepared.pages.front());
        // fullRect takes the orientation into account, while pageSize gives the paper before
        // turning. For the turned A5 these are 210 × 148 and 148 × 210, and both are checked.
        QCOMPARE(layout.fullRect(QPageLayout::Millimeter).size(), paperMm);
        QCOMPARE(layout.orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        QCOMPARE(int(layout.pageSize().id()), pageSizeId);
        // the paper the printer is asked for, before any turning
        QCOMPARE(layout.pageSize().size(QPageSize::Millimeter), landscape ? paperMm.transposed() : paperMm);

        QTemporaryDir dir;
        QString error;
        QVERIFY2(exportPdf(prepared, dir.filePath("paper.pdf"), &error), qPrintable(error));
        QFile pdf(dir.filePath("paper.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        const QList<QSizeF> boxes = pdfMediaBoxes(bytes);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(isPaperOf(boxes.front(), paperMm),
            qPrintable(QStringLiteral("%1 × %2 pt").arg(boxes.front().width()).arg(boxes.front().height())));
        // The media box alone has to give the paper's shape. A rotation entry would make viewers
        // and printers turn the page although the box matches.
        QVERIFY(!bytes.contains("/Rotate"));
    }
};

// The macro creates the application object before any slot runs; the font database and painting
// text need it.
QTEST_MAIN(TestReportRender)
#include "test_report_render.moc"
