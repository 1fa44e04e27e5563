/*
 * Runs the print preview window and the page printing under Qt Test, without an operator or a real
 * printer. Apart from the empty-report case, a template is read, laid out by prepareReport and
 * handed to a ReportPreviewDialog or to PrintPages, and the outcome is checked from outside:
 * status text, current page, PDF bytes or settings read back from disk. Scripted file dialogs and
 * message boxes stand in for the ones that would wait for a person, so they have to exist before
 * the action that opens them is triggered. Files are written to a temporary folder belonging to
 * the test.
 */
#include "core/Installation.h"
#include "core/Startup.h"
#include "printing/ReportPreviewDialog.h"
#include "printing/ReportPrinter.h"
#include "printing/StationPrintSettings.h"
#include "report/ReportTemplate.h"
#include "support/PaperCases.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QDir>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>

#include <QtTest>

using namespace report;

namespace {

// A three-page report with "车3" on the third page only.
PreparedReport threePages()
{
    Template tpl;
    // A row 150 high takes more than half of the 60 mm page (at 96 units to the inch it is about
    // 39.7 mm, two would need 79.4 mm). Each of the three rows therefore gets its own page, and
    // Line# prints 车1, 车2 and 车3. Lowering Height until two rows fit would upset the page counts
    // and the searches below.
    const QByteArray data = R"(<TfrxReport><TfrxReportPage PaperWidth="100" PaperHeight="60">
<TfrxMasterData Name="M" Height="150" RowCount="3"><TfrxMemoView Name="Car" Width="100" Height="20" Text="车[Line#]"/></TfrxMasterData>
</TfrxReportPage></TfrxReport>)";
    // QVERIFY cannot be used in a function that returns a value, so a fixture that does not load
    // aborts the whole run.
    if (!readTemplate(data, tpl, QStringLiteral("t.fr3")).ok)
        qFatal("fixture");
    return prepareReport(tpl, {}, QDateTime::currentDateTime());
}

} // namespace

class TestPrintPreview : public QObject {
    Q_OBJECT

    static QAction* toolAction(ReportPreviewDialog& window, const QString& text)
    {
        for (QAction* action : window.findChild<QToolBar*>(QStringLiteral("ToolBar1"))->actions())
            if (action->text() == text)
                return action;
        // The exact button text is compared, so a button that has been renamed ends up here as
        // null.
        return nullptr;
    }

private slots:
    void statusLineShowsTheWarnings()
    {
        PreparedReport prepared = threePages();
        ReportPreviewDialog plain(prepared, PrintJob{QStringLiteral("a")});
        QVERIFY(plain.statusText().isEmpty());
        // The warnings are set by hand, as the fixture raises none. Two entries have to give the
        // count "2 处" and the names of both in the one line.
        prepared.warnings = QStringList{QStringLiteral("不认识的表达式 [Foo]，按空白打印"),
            QStringLiteral("Gauge1（TfrxGaugeView）：此类对象不会打印")};
        ReportPreviewDialog warned(prepared, PrintJob{QStringLiteral("a")});
        const QString status = warned.statusText();
        QVERIFY2(status.contains(QStringLiteral("2 处")) && status.contains(QStringLiteral("[Foo]"))
                && status.contains(QStringLiteral("Gauge1")),
            qPrintable(status));
    }

    void exportsToPdfWhereTheUserChose()
    {
        QTemporaryDir dir;
        ScriptedFileDialogs dialogs;
        ScriptedMessageBoxes boxes;
        ReportPreviewDialog window(threePages(), PrintJob{QStringLiteral("20140520-0001")});
        QAction* exportPdf = toolAction(window, QStringLiteral("导出PDF"));
        QVERIFY(exportPdf);

        exportPdf->trigger(); // cancelled: nothing written, nothing said
        // With no choice scripted the dialog counts as cancelled, but the request is still
        // recorded. The suggested name is the job's name with the extension added.
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests.first().fileName, QStringLiteral("20140520-0001.pdf"));
        QVERIFY(boxes.shown().isEmpty());

        const QString file = dir.filePath(QStringLiteral("bill.pdf"));
        dialogs.setNextChoice(FileChoice{file, QStringLiteral("PDF 文件 (*.pdf)")});
        exportPdf->trigger();
        QFile pdf(file);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // The character after "/Type /Page" is part of the pattern so that the page tree's "/Type
        // /Pages" is not counted as a page.
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 3);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("导出成功！")});
    }

    // The printer is asked for the paper the template gives: the 241 mm
    // continuous form as a 241 × 140 mm page in portrait, whatever its file
    // says of orientation (a 140 mm paper turned misfeeds on the form), a
    // standard paper the template turns as that paper in landscape.
    void printerGetsTheTemplatesPaper_data()
    {
        QTest::addColumn<QByteArray>("templateData");
        // mediaMm is the paper as the printer is told of it, before turning; pageMm is the page as
        // it comes out in the PDF. They differ only for the turned A5: 148 × 210 with landscape
        // set gives a page of 210 × 148.
        QTest::addColumn<QSizeF>("mediaMm");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QSizeF>("pageMm");
        QTest::newRow("241 mm continuous form") << paperTemplate(241, 140, 256, QStringLiteral("poPortrait"))
                                                << QSizeF(241, 140) << false << QSizeF(241, 140);
        QTest::newRow("241 mm form marked landscape") << paperTemplate(241, 140, 256, QStringLiteral("poLandscape"))
                                                      << QSizeF(241, 140) << false << QSizeF(241, 140);
        QTest::newRow("A5 turned") << paperTemplate(210, 148, 11, QStringLiteral("poLandscape")) << QSizeF(148, 210)
                                   << true << QSizeF(210, 148);
        QTest::newRow("A4") << paperTemplate(210, 297, 9, QStringLiteral("poPortrait")) << QSizeF(210, 297) << false
                            << QSizeF(210, 297);
        QTest::newRow("custom narrow") << paperTemplate(80, 200, 256, QStringLiteral("poPortrait")) << QSizeF(80, 200)
                                       << false << QSizeF(80, 200);
    }

    void printerGetsTheTemplatesPaper()
    {
        QFETCH(QByteArray, templateData);
        QFETCH(QSizeF, mediaMm);
        QFETCH(bool, landscape);
        QFETCH(QSizeF, pageMm);
        Template tpl;
        QVERIFY(readTemplate(templateData, tpl, QStringLiteral("paper.fr3")).ok);
        const PreparedReport prepared = prepareReport(tpl, {}, QDateTime::currentDateTime());
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        // No paper is set on the printer here, so the layout checked below can only come from this
        // call.
        QVERIFY(printing::PrintPages(prepared, printer));
        // what a print queue is given: the paper and whether to turn it
        QCOMPARE(printer.pageLayout().pageSize().size(QPageSize::Millimeter), mediaMm);
        QCOMPARE(printer.pageLayout().orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        QFile pdf(dir.filePath(QStringLiteral("printed.pdf")));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Media boxes are in points, 72 to the inch: 241 × 140 mm is about 683 × 397 pt. One box
        // means that one page was printed.
        const QList<QSizeF> boxes = pdfMediaBoxes(pdf.readAll());
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(isPaperOf(boxes.front(), pageMm),
            qPrintable(QStringLiteral("%1 × %2 pt").arg(boxes.front().width()).arg(boxes.front().height())));
    }

    // The paper chosen in the page setup is kept for the preview's style on
    // this computer when the operator asks, and the next preview of the
    // style opens on it. A preview of no style keeps nothing.
    void pageSetupIsKeptForTheStyle()
    {
        QTemporaryDir dir;
        // The keep action has to write to the same folder that ReadStationPrintSettings reads
        // below.
        installation().programDir = dir.path();
        ScriptedMessageBoxes boxes;
        Template tpl;
        QVERIFY(
            readTemplate(paperTemplate(241, 140, 256, QStringLiteral("poPortrait")), tpl, QStringLiteral("p.fr3")).ok);
        const PreparedReport prepared = prepareReport(tpl, {}, QDateTime::currentDateTime());

        // This job has no style number, so there is nothing to keep a setup under and the action
        // is disabled.
        ReportPreviewDialog none(prepared, PrintJob{QStringLiteral("a")});
        QVERIFY(!none.findChild<QAction*>(QStringLiteral("KeepPageSetupAction"))->isEnabled());

        ReportPreviewDialog window(prepared, PrintJob{QStringLiteral("a"), 5});
        QCOMPARE(window.pageLayout().orientation(), QPageLayout::Portrait);
        {
            // The watch must be set before the trigger, because the dialog is opened and accepted
            // within that call. Checking ran afterwards proves that the steps in the callback took
            // place at all.
            DialogWatch watch;
            auto ran = watch.whenShown<QPageSetupDialog>([](QPageSetupDialog* d) {
                // "landscape" is the object name of a radio button inside Qt's own page setup
                // dialog, not one of this program's.
                auto* landscape = d->findChild<QRadioButton*>(QStringLiteral("landscape"));
                QVERIFY(landscape);
                landscape->click();
                d->accept();
            });
            toolAction(window, QStringLiteral("页面设置"))->trigger();
            QVERIFY(*ran);
        }
        const QPageLayout chosen = window.pageLayout();
        QCOMPARE(chosen.orientation(), QPageLayout::Landscape);
        // Accepting the setup changes this window only; nothing is stored until the keep action is
        // triggered.
        QVERIFY(!printing::ReadStationPrintSettings(dir.path(), 5).pageLayout);
        window.findChild<QAction*>(QStringLiteral("KeepPageSetupAction"))->trigger();
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().startsWith(QStringLiteral("页面设置已保存")), qPrintable(boxes.texts().first()));
        const StationPrintSettings kept = printing::ReadStationPrintSettings(dir.path(), 5);
        QVERIFY(kept.pageLayout && kept.pageLayout->isEquivalentTo(chosen));
        // Settings are stored by style number, so keeping them for 5 leaves 6 without any.
        QVERIFY(!printing::ReadStationPrintSettings(dir.path(), 6).pageLayout);

        // The kept settings travel in the job. The template itself is still portrait, so a
        // landscape layout here can only come from them.
        ReportPreviewDialog again(prepared, PrintJob{QStringLiteral("a"), 5, kept});
        QVERIFY(again.pageLayout().isEquivalentTo(chosen));
        ResetRunState();
    }

    void nothingToExportIsSaid()
    {
        QTemporaryDir dir;
        ScriptedFileDialogs dialogs;
        ScriptedMessageBoxes boxes;
        ReportPreviewDialog window(PreparedReport{}, PrintJob{QStringLiteral("empty")});
        // A choice is ready, so an export that went ahead without pages would leave a file and
        // fail the last check.
        dialogs.setNextChoice(
            FileChoice{dir.filePath(QStringLiteral("bill.jpg")), QStringLiteral("JPEG 图片 (*.jpg)")});
        toolAction(window, QStringLiteral("导出JPEG"))->trigger();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("没有可导出的页面。")});
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void altCClosesThePreview()
    {
        ReportPreviewDialog window(threePages(), PrintJob{QStringLiteral("20140520-0001")});
        window.show();
        // Qt delivers shortcuts to the active window only, so the key must wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
    }

    void opensModalAtFullSize()
    {
        ReportPreviewDialog window(threePages(), PrintJob{QStringLiteral("20140520-0001")});
        QVERIFY(window.isModal());
        QCOMPARE(window.pageCount(), 3);
        // Pages are counted from 1, not 0.
        QCOMPARE(window.currentPage(), 1);
        QCOMPARE(window.zoomFactor(), 1.0);
    }

    void findGoesToThePageWithTheText()
    {
        ReportPreviewDialog window(threePages(), PrintJob{QString()});
        // A search moves the preview to the page of its match, here from page 1 to page 3.
        QVERIFY(window.findText(QStringLiteral("车3")));
        QCOMPARE(window.currentPage(), 3);
        QVERIFY(window.findText(QStringLiteral("车")));
        QCOMPARE(window.currentPage(), 3); // the next match from here: the same page, as no other is after it
        QVERIFY(window.findText(QStringLiteral("车")));
        QCOMPARE(window.currentPage(), 1); // round to the start
        // A search without a match returns false and leaves the current page alone.
        QVERIFY(!window.findText(QStringLiteral("船")));
        QCOMPARE(window.currentPage(), 1);
    }

    void navigationStaysOnThePages()
    {
        ReportPreviewDialog window(threePages(), PrintJob{QString()});
        // Numbers out of range are brought to the nearest page: with three pages 9 becomes 3, and
        // 0 becomes 1.
        window.setCurrentPage(9);
        QCOMPARE(window.currentPage(), 3);
        window.setCurrentPage(0);
        QCOMPARE(window.currentPage(), 1);
    }
};

QTEST_MAIN(TestPrintPreview)
#include "test_print_preview.moc"
