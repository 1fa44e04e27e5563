/*
 * Loads each shipped template, fills it with a made-up bill, prepares the report and paints it on
 * a device that records the text it is given. The recorded text is then compared, memo by memo,
 * with what the prepared page says should be there, so text that is cut off or lands outside its
 * memo is found without comparing pictures. The date and the bill are fixed, which keeps the
 * expected strings exact.
 */
#include "../report/RecordingPaintDevice.h"
#include "report/ReportData.h"
#include "report/ReportLayout.h"
#include "report/ReportPainter.h"
#include "report/ReportTemplate.h"

#include <QDir>
#include <QPainter>
#include <QtTest>

using namespace report;

// The print styles the program ships: every field of a bill, the title and
// contact lines, the notice and the bar code land on one page, inside the
// paper, where their memos are. A PNG of each goes to the temporary folder
// for a look.
class TestPrintTemplates : public QObject {
    Q_OBJECT

private slots:
    void shippedStylesShowTheWholeBill_data()
    {
        QTest::addColumn<QString>("file");
        // QFINDTESTDATA gives an empty string when it can't find the file, which the test checks
        // first.
        QTest::newRow("A4") << QFINDTESTDATA("../../print/Print/ss_sale1.fr3");
        QTest::newRow("241 mm form") << QFINDTESTDATA("../../print/Print/ss_sale2.fr3");
        QTest::newRow("sample") << QFINDTESTDATA("../../print/Print_bak/Sample.fr3");
    }

    void shippedStylesShowTheWholeBill()
    {
        QFETCH(QString, file);
        QVERIFY(!file.isEmpty());
        Template tpl;
        const LoadResult loaded = loadTemplateFile(file, tpl);
        QVERIFY2(loaded.ok && loaded.existed, qPrintable(loaded.message));
        QVERIFY2(tpl.warnings.isEmpty(), qPrintable(tpl.warnings.join('\n')));

        const QStringList fields{"计量站", "车号", "申请号", "提单号", "磅单编号", "总重", "箱号1", "箱重1", "箱号2",
            "箱重2", "皮重", "货物名称", "数量", "净重", "货物来源", "货主单位", "货重", "船名", "航次", "过磅费",
            "运输单位", "卸货地址", "开单人", "打印次数", "日期", "时间"};
        QStringList values;
        for (const QString& f : fields)
            values << f + QStringLiteral("值");
        // The bar code is made from this field, so it gets a realistic number instead of its own
        // name with a suffix.
        values[fields.indexOf("磅单编号")] = QStringLiteral("20140520-0001");
        TableDataSet bill(fields, {values});
        tpl.findObject(QStringLiteral("Title"))
            ->setAttribute(QStringLiteral("Text"), QStringLiteral("某某码头有限公司计量单"));
        // One long line without spaces, to see that a realistic length still fits its memo.
        tpl.findObject(QStringLiteral("Myinfo"))
            ->setAttribute(QStringLiteral("Text"),
                QStringLiteral("联系电话：021-12345678传真：021-87654321邮编：200000地址：上海市浦东新区某路1号"));
        // The fixed time is what the printed date line is compared with further down.
        const PreparedReport prepared = prepareReport(
            tpl, {{QStringLiteral("frxDBDataset1"), &bill}}, QDateTime(QDate(2014, 5, 20), QTime(8, 30, 5)));
        QVERIFY(prepared.ok());
        QCOMPARE(prepared.pages.size(), size_t(1));
        const PreparedPage& page = prepared.pages.front();

        const int dpi = 200;
        // Page sizes are in pixels at 96 dpi. At 200 dpi a length of 960 becomes 2000, and the
        // memo areas below need the same factor to match the recorded positions.
        RecordingPaintDevice device((page.sizePx() * dpi / 96).toSize(), dpi);
        QPainter painter(&device);
        paintPage(painter, page);
        painter.end();
        const double scale = dpi / 96.0;

        QSet<QString> printed;
        const QRectF paper(QPointF(0, 0), page.sizePx());
        for (const PreparedItem& item : page.items) {
            QVERIFY2(paper.contains(item.rect.topLeft()) && paper.contains(item.rect.bottomRight()),
                qPrintable(item.style->name));
            if (item.style->kind != Kind::Memo || item.text.isEmpty())
                continue;
            const QRectF area(item.rect.topLeft() * scale, item.rect.size() * scale);
            // Allows two device pixels more at the bottom edge. Spaces and line breaks are dropped
            // on both sides because wrapping splits the text at them.
            const QString shown = device.engine().textIn(area.adjusted(0, 0, 0, 2)).remove(' ');
            // wrapped text prints in pieces; all of it inside the memo
            QVERIFY2(shown == QString(item.text).remove(' ').remove('\n'),
                qPrintable(item.style->name + ": " + item.text + " / " + shown));
            printed.insert(item.text);
        }
        for (const QString& v : values)
            QVERIFY2(printed.contains(v), qPrintable(v));
        QVERIFY(printed.contains(QStringLiteral("请核对箱重、箱号、提货号等有关信息，确认正确后离场，过后责任自负。")));
        QVERIFY(printed.contains(QStringLiteral("打印日期：2014-05-20 08:30:05")));
        QCOMPARE(prepared.textsOf(QStringLiteral("BarCode1")), QStringList{"20140520-0001"});

        // Named after the template, so the three data rows don't overwrite each other's picture.
        const QString png = QDir::temp().filePath(QStringLiteral("kelvo-%1.png").arg(QFileInfo(file).baseName()));
        QVERIFY(renderPageImage(page, 150).save(png));
    }
};

QTEST_MAIN(TestPrintTemplates)
#include "test_print_templates.moc"
