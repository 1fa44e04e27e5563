// How a print style prints on this computer: its printer, copies, offsets
// and kept paper, as kelvo.ini holds them and as the printer gets them, on a
// prepared database (styles 1 计量单, A4, and 2 计量单241连续纸).
#include "core/InstallSettings.h"
#include "core/LoggedOperator.h"
#include "printing/DesignerFields.h"
#include "printing/PrintBill.h"
#include "printing/ReportPrinter.h"
#include "printing/StationPrintSettings.h"
#include "support/PaperCases.h"
#include "support/WindowFixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

Q_DECLARE_METATYPE(StationPrintSettings)

namespace {

const QString BillCode = QStringLiteral("20140520-0001");

QPageLayout layoutOf(QPageSize::PageSizeId id, QPageLayout::Orientation orientation, QMarginsF margins = {})
{
    return QPageLayout(QPageSize(id), orientation, margins, QPageLayout::Millimeter);
}

StationPrintSettings settingsOf(
    const QString& printer, int copies, double left, double top, std::optional<QPageLayout> layout = std::nullopt)
{
    StationPrintSettings s;
    s.printerName = printer;
    s.copies = copies;
    s.leftOffsetMm = left;
    s.topOffsetMm = top;
    s.pageLayout = layout;
    return s;
}

// A page of a PDF as pdftotext -bbox reads it: its size and where each word
// is, in points from the top left corner.
struct PdfPage {
    QSizeF size;
    QList<std::pair<QString, QPointF>> words;
    std::optional<QPointF> at(const QString& word) const
    {
        for (const auto& [text, topLeft] : words)
            if (text == word)
                return topLeft;
        return std::nullopt;
    }
};

QList<PdfPage> readPdf(const QString& file)
{
    QProcess reader;
    reader.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
        {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(reader.readAllStandardOutput());
    static const QRegularExpression tag(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"
                       "|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    QList<PdfPage> pages;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty())
            pages.append({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        else if (!pages.isEmpty())
            pages.last().words.append({m.captured(5), QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())});
    }
    return pages;
}

QByteArray shipped(const QString& file)
{
    QFile f(QFINDTESTDATA(QStringLiteral("../../print/Print/") + file));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A custom paper with the bill number near its top left corner.
QByteArray customPaper(double widthMm, double heightMm)
{
    return QStringLiteral(R"(<TfrxReport>
<TfrxReportPage Name="Page1" PaperWidth="%1" PaperHeight="%2" PaperSize="256" LeftMargin="5" RightMargin="5" TopMargin="5" BottomMargin="5">
<TfrxMasterData Name="M" Top="0" Height="30" DataSetName="frxDBDataset1"><TfrxMemoView Name="Code" Left="10" Top="5" Width="200" Height="20" Text="[frxDBDataset1.&#34;磅单编号&#34;]"/></TfrxMasterData>
</TfrxReportPage></TfrxReport>)")
        .arg(widthMm)
        .arg(heightMm)
        .toUtf8();
}

// A bill's memo "Mark" with the given text and its print count as "Count".
QByteArray markTemplate(QString markText)
{
    return QStringLiteral(R"(<TfrxReport><TfrxReportPage Name="Page1">
<TfrxMasterData Name="M" Height="40" DataSetName="frxDBDataset1"><TfrxMemoView Name="Mark" Width="100" Height="20" Text="%1"/><TfrxMemoView Name="Count" Top="20" Width="100" Height="20" Text="[frxDBDataset1.&#34;打印次数&#34;]"/></TfrxMasterData>
</TfrxReportPage></TfrxReport>)")
        .arg(markText.replace(QChar(0x22), QStringLiteral("&#34;")))
        .toUtf8();
}

} // namespace

class TestStationPrint : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fixture_;

    QString appDir() const { return fixture_->db.dir(); }
    QString iniPath() const { return InstallSettings(appDir()).filePath(); }
    int printCount()
    {
        return fixture_->db.scalar(QStringLiteral("select printqty from ss_sale where saleid=7")).toInt();
    }
    int printLogRows()
    {
        return fixture_->db.count(QStringLiteral("xt_log"), QStringLiteral("opcontent='【打印】单据' and billid=7"));
    }
    static QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

private slots:
    void init()
    {
        fixture_ = std::make_unique<WindowFixture>();
        fixture_->db.exec(QStringLiteral("insert into ss_sale(saleid,carno,billcode,billdate,billtime,printqty)"
                                         "values(7,'浙A12345','%1','2014-05-20','08:30:05',0)")
                              .arg(BillCode));
        loggedOperator().printPreview = false;
    }

    void cleanup() { fixture_.reset(); }

    // What a station sets for a style comes back as it was written, each
    // style on its own; the defaults leave nothing in the file.
    void settingsRoundTrip_data()
    {
        QTest::addColumn<StationPrintSettings>("settings");
        QTest::addColumn<QStringList>("keys"); // what the file holds of the style
        QTest::newRow("defaults") << StationPrintSettings{} << QStringList{};
        QTest::newRow("printer, copies, offsets") << settingsOf(QStringLiteral("仓库 针式 LQ-630K"), 2, 3.5, -2.25)
                                                  << QStringList{"Copies", "LeftOffset", "Printer", "TopOffset"};
        QTest::newRow("A4 landscape with margins")
            << settingsOf(QString(), 1, 0, 0, layoutOf(QPageSize::A4, QPageLayout::Landscape, QMarginsF(5, 6, 7, 8)))
            << QStringList{"PageSetup"};
        QTest::newRow("241 × 140 mm form")
            << settingsOf(QStringLiteral("EPSON"), StationPrintSettings::MaxCopies, -100, 100,
                   QPageLayout(QPageSize(QSizeF(241, 140), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF()))
            << QStringList{"Copies", "LeftOffset", "PageSetup", "Printer", "TopOffset"};
    }

    void settingsRoundTrip()
    {
        QFETCH(StationPrintSettings, settings);
        QFETCH(QStringList, keys);
        const StationPrintSettings other = settingsOf(QStringLiteral("办公室激光"), 3, 1, 1);
        printing::WriteStationPrintSettings(appDir(), 1, other);
        printing::WriteStationPrintSettings(appDir(), 2, settings);
        const StationPrintSettings back = printing::ReadStationPrintSettings(appDir(), 2);
        QVERIFY(back == settings);
        if (settings.pageLayout) {
            QCOMPARE(back.pageLayout->pageSize().size(QPageSize::Millimeter),
                settings.pageLayout->pageSize().size(QPageSize::Millimeter));
            QCOMPARE(back.pageLayout->orientation(), settings.pageLayout->orientation());
            QCOMPARE(back.pageLayout->margins(QPageLayout::Millimeter),
                settings.pageLayout->margins(QPageLayout::Millimeter));
        }
        QVERIFY(printing::ReadStationPrintSettings(appDir(), 1) == other);
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("PrintStyle2"));
        QStringList written = ini.childKeys();
        written.sort();
        QCOMPARE(written, keys);
        // every key is one of the settings table's, read as the table says
        for (const QString& key : keys) {
            const QByteArray tableKey = "PrintStyle%1/" + key.toLatin1();
            QVERIFY2(std::any_of(InstallSettingDefaults().begin(), InstallSettingDefaults().end(),
                         [&](const InstallSettingDefault& d) { return tableKey == d.key; }),
                tableKey.constData());
            QCOMPARE(InstallSettings(appDir()).valueOrDefault(tableKey.constData(), 2), ini.value(key).toString());
        }
    }

    // A file edited by hand: what cannot be read is the default, numbers
    // outside their range are brought into it.
    void handEditedValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<StationPrintSettings>("expected");
        QTest::newRow("copies not a number") << "Copies"
                                             << "zwei" << StationPrintSettings{};
        QTest::newRow("no copies") << "Copies"
                                   << "0" << StationPrintSettings{};
        QTest::newRow("too many copies") << "Copies"
                                         << "500" << settingsOf(QString(), 99, 0, 0);
        QTest::newRow("offset with a comma") << "LeftOffset"
                                             << "1,5" << StationPrintSettings{};
        QTest::newRow("offset far off") << "TopOffset"
                                        << "-350" << settingsOf(QString(), 1, 0, -100);
        QTest::newRow("offset with spaces") << "LeftOffset"
                                            << " 2.5 " << settingsOf(QString(), 1, 2.5, 0);
        QTest::newRow("paper unreadable") << "PageSetup"
                                          << "A4 quer" << StationPrintSettings{};
        QTest::newRow("paper too small") << "PageSetup"
                                         << "5x5,Portrait,0,0,0,0" << StationPrintSettings{};
        QTest::newRow("paper turned how") << "PageSetup"
                                          << "210x297,Sideways,0,0,0,0" << StationPrintSettings{};
        QTest::newRow("paper A5 landscape")
            << "PageSetup"
            << "148x210,Landscape,0,0,0,0"
            << settingsOf(QString(), 1, 0, 0, layoutOf(QPageSize::A5, QPageLayout::Landscape));
    }

    void handEditedValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(StationPrintSettings, expected);
        {
            QSettings ini(iniPath(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("PrintStyle1/") + key, value);
        }
        QVERIFY(printing::ReadStationPrintSettings(appDir(), 1) == expected);
        if (expected.pageLayout)
            QCOMPARE(printing::ReadStationPrintSettings(appDir(), 1).pageLayout->pageSize().id(),
                expected.pageLayout->pageSize().id());
    }

    // A deleted style's settings go; a style that has none leaves the file
    // as it was (or absent).
    void forgettingAStyle()
    {
        const QByteArray before = fileBytes(iniPath());
        printing::ForgetStationPrintSettings(appDir(), 2);
        QCOMPARE(fileBytes(iniPath()), before);
        printing::WriteStationPrintSettings(appDir(), 1, settingsOf(QStringLiteral("A"), 2, 0, 0));
        printing::WriteStationPrintSettings(appDir(), 2, settingsOf(QStringLiteral("B"), 3, 0, 0));
        printing::ForgetStationPrintSettings(appDir(), 2);
        QVERIFY(printing::ReadStationPrintSettings(appDir(), 2) == StationPrintSettings{});
        QCOMPARE(printing::ReadStationPrintSettings(appDir(), 1).printerName, QStringLiteral("A"));
        QVERIFY(!QSettings(iniPath(), QSettings::IniFormat).childGroups().contains(QStringLiteral("PrintStyle2")));
    }

    // A direct print goes out as the style is set up here: the paper, the
    // offsets and the copies reach the printer (a PDF printer through the
    // program's own page routine), and every copy counts as a print.
    void printerGetsTheStationsPages_data()
    {
        QTest::addColumn<int>("styleId");
        QTest::addColumn<QByteArray>("templateData");
        QTest::addColumn<StationPrintSettings>("settings");
        QTest::addColumn<QSizeF>("pageMm"); // as the sheet lies
        QTest::addColumn<bool>("landscape");
        QTest::newRow("A4 style as shipped")
            << 1 << shipped(QStringLiteral("ss_sale1.fr3")) << StationPrintSettings{} << QSizeF(210, 297) << false;
        QTest::newRow("241 mm form, 2 copies, moved")
            << 2 << shipped(QStringLiteral("ss_sale2.fr3")) << settingsOf(QStringLiteral("针式"), 2, 3.5, -2)
            << QSizeF(241, 140) << false;
        QTest::newRow("custom 80 × 200 mm, 3 copies")
            << 1 << customPaper(80, 200) << settingsOf(QString(), 3, 10, 5) << QSizeF(80, 200) << false;
        QTest::newRow("kept A5 landscape")
            << 1 << shipped(QStringLiteral("ss_sale1.fr3"))
            << settingsOf(QString(), 1, 0, 0, layoutOf(QPageSize::A5, QPageLayout::Landscape)) << QSizeF(210, 148)
            << true;
    }

    void printerGetsTheStationsPages()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed: the printed pages cannot be read back");
        QFETCH(int, styleId);
        QFETCH(QByteArray, templateData);
        QFETCH(StationPrintSettings, settings);
        QFETCH(QSizeF, pageMm);
        QFETCH(bool, landscape);
        QVERIFY(!templateData.isEmpty());
        const QString file = styleId == 1 ? QStringLiteral("ss_sale1.fr3") : QStringLiteral("ss_sale2.fr3");
        QVERIFY(fixture_->writePrintTemplate(templateData, file));
        QTemporaryDir dir;
        RecordingReportPrinter& printer = fixture_->printer;

        // the same style with the defaults: where the bill number prints
        printer.pdfFile = dir.filePath(QStringLiteral("plain.pdf"));
        QVERIFY(printing::PrintBill(false, 7, BillCode, styleId));
        const QList<PdfPage> plain = readPdf(printer.pdfFile);
        QCOMPARE(plain.size(), 1);
        const std::optional<QPointF> plainAt = plain.front().at(BillCode);
        QVERIFY(plainAt);

        printing::WriteStationPrintSettings(appDir(), styleId, settings);
        printer.pdfFile = dir.filePath(QStringLiteral("station.pdf"));
        QVERIFY(printing::PrintBill(false, 7, BillCode, styleId));
        QVERIFY(printer.jobs.last().station == settings);
        QCOMPARE(printer.jobs.last().styleId, styleId);
        QCOMPARE(printer.printedLayout.orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        const QList<PdfPage> pages = readPdf(printer.pdfFile);
        QCOMPARE(pages.size(), settings.copies);
        const QPointF moved(settings.leftOffsetMm / 25.4 * 72, settings.topOffsetMm / 25.4 * 72);
        for (const PdfPage& page : pages) {
            QVERIFY2(isPaperOf(page.size, pageMm),
                qPrintable(QStringLiteral("%1 × %2 pt").arg(page.size.width()).arg(page.size.height())));
            const std::optional<QPointF> at = page.at(BillCode);
            QVERIFY(at);
            QVERIFY2(std::abs(at->x() - plainAt->x() - moved.x()) < 0.5
                    && std::abs(at->y() - plainAt->y() - moved.y()) < 0.5,
                qPrintable(QStringLiteral("(%1, %2) pt, without offsets (%3, %4)")
                               .arg(at->x())
                               .arg(at->y())
                               .arg(plainAt->x())
                               .arg(plainAt->y())));
        }
        QCOMPARE(printCount(), 1 + settings.copies);
        QCOMPARE(printLogRows(), 1 + settings.copies);
    }

    // Each copy is one print of the bill: the count and the log rows, for a
    // preview (counted when it opens) and a direct print alike.
    void everyCopyCounts_data()
    {
        QTest::addColumn<bool>("previewFlag");
        QTest::newRow("preview") << true;
        QTest::newRow("direct") << false;
    }

    void everyCopyCounts()
    {
        QFETCH(bool, previewFlag);
        loggedOperator().printPreview = previewFlag;
        QVERIFY(fixture_->writePrintTemplate());
        printing::WriteStationPrintSettings(appDir(), 1, settingsOf(QString(), 3, 0, 0));
        QVERIFY(printing::PrintBill(false, 7, BillCode, 1));
        const QList<PrintJob>& jobs = previewFlag ? fixture_->printer.previewJobs : fixture_->printer.jobs;
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.first().station.copies, 3);
        QCOMPARE(jobs.first().title, BillCode);
        QCOMPARE(printCount(), 3);
        QCOMPARE(printLogRows(), 3);
        // another style keeps its one copy
        QVERIFY(fixture_->writePrintTemplate(WindowFixture::BillNumberTemplate(), QStringLiteral("ss_sale2.fr3")));
        QVERIFY(printing::PrintBill(false, 7, BillCode, 2));
        QCOMPARE(printCount(), 4);
        QCOMPARE(printLogRows(), 4);
    }

    // The style's printer is not on this computer: said, nothing goes to
    // another printer, and the bill is neither counted nor logged.
    void aMissingPrinterCountsNothing()
    {
        QVERIFY(fixture_->writePrintTemplate());
        const QString missing = QStringLiteral("不在本机的打印机");
        printing::WriteStationPrintSettings(appDir(), 1, settingsOf(missing, 2, 0, 0));
        printing::setReportPrinter(nullptr); // the real one
        const bool printed = printing::PrintBill(false, 7, BillCode, 1);
        printing::setReportPrinter(&fixture_->printer);
        QVERIFY(!printed);
        QCOMPARE(fixture_->boxes.texts(), QStringList{printing::MissingPrinterMessage(missing)});
        QVERIFY(printing::MissingPrinterMessage(missing).contains(missing));
        QCOMPARE(printCount(), 0);
        QCOMPARE(printLogRows(), 0);
    }

    // The designer's field "补打" prints nothing on a bill's first print and
    // "补打" on every print after it, on all copies of that print.
    void reprintsAreMarked()
    {
        QString markText;
        for (const DesignerField& field : printing::DesignerFields())
            if (field.caption == printing::ReprintFieldName())
                markText = field.text;
        QCOMPARE(markText, QStringLiteral(R"([frxDBDataset1."补打"])"));
        const QByteArray tpl = markTemplate(markText);
        QVERIFY(fixture_->writePrintTemplate(tpl));
        loggedOperator().printPreview = true;
        printing::WriteStationPrintSettings(appDir(), 1, settingsOf(QString(), 2, 0, 0));
        QVERIFY(printing::PrintBill(false, 7, BillCode, 1));
        QCOMPARE(fixture_->printer.lastPreview.textsOf(QStringLiteral("Mark")), QStringList{QString()});
        QCOMPARE(fixture_->printer.lastPreview.textsOf(QStringLiteral("Count")), QStringList{"0"});
        QVERIFY(printing::PrintBill(false, 7, BillCode, 1));
        QCOMPARE(fixture_->printer.lastPreview.textsOf(QStringLiteral("Mark")), QStringList{"补打"});
        QCOMPARE(fixture_->printer.lastPreview.textsOf(QStringLiteral("Count")), QStringList{"2"});
    }
};

QTEST_MAIN(TestStationPrint)
#include "test_station_print.moc"
