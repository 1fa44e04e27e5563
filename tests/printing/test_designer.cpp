// The report designer ("报表设计") on a prepared database: a session of
// edits with the mouse, the keyboard and the panels whose saved file prints
// the fields where they were put and keeps what the designer does not edit;
// the question when closing with changes; the preview with the last saved
// bill or sample values; PrintBill's design mode opening the window.
#include "core/BillColumns.h"
#include "core/Company.h"
#include "printing/DesignerCanvas.h"
#include "printing/DesignerFields.h"
#include "printing/PageSetupDialog.h"
#include "printing/PrintBill.h"
#include "printing/ReportDesignerWindow.h"
#include "report/ReportData.h"
#include "report/ReportDesign.h"
#include "report/ReportLayout.h"
#include "report/ReportStyle.h"
#include "support/WindowDriver.h"
#include "support/WindowFixture.h"

#include "core/FileDialogs.h"
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QUndoStack>
#include <QtTest>
#include <memory>

using report::mmToPx;

namespace {

// A template with parts the designer does not edit: a script, a second data
// set, variables, an event, an unknown attribute, a dialog page.
const QByteArray Original = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="4.0" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;  Memo1.Visible := True;&#13;&#10;end." ReportOptions.Author="站长">
  <Datasets>
    <item DataSet="frxDBDataset1" DataSetName="frxDBDataset1"/>
    <item DataSet="frxDBDataset2" DataSetName="frxDBDataset2"/>
  </Datasets>
  <Variables>
    <item Name="变量1" Value="&#39;abc&#39;"/>
  </Variables>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="148" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Left="0" Top="20" Width="718.1102" Height="40">
      <TfrxMemoView Name="Title" Left="0" Top="0" Width="718.1102" Height="30" HAlign="haCenter" Text=""/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Left="0" Top="80" Width="718.1102" Height="60" DataSet="frxDBDataset1" DataSetName="frxDBDataset1" RowCount="0" OnBeforePrint="MasterData1OnBeforePrint">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="200" Height="24" Foo.Bar="kept" Text="[frxDBDataset1.&#34;磅单编号&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
  <TfrxDialogPage Name="Dialog1" Width="300" Height="200"/>
</TfrxReport>
)";

int fieldIndex(const QString& caption)
{
    const QList<DesignerField>& fields = printing::DesignerFields();
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].caption == caption)
            return i;
    return -1;
}

const report::PreparedItem* itemNamed(const report::PreparedReport& prepared, const QString& name)
{
    for (const report::PreparedPage& page : prepared.pages)
        for (const report::PreparedItem& item : page.items)
            if (item.style->name == name)
                return &item;
    return nullptr;
}

bool near(double a, double b) { return std::abs(a - b) < 0.01; }

} // namespace

class TestDesigner : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fixture_;

    QString file() const { return fixture_->db.dir() + QStringLiteral("/Print/ss_sale1.fr3"); }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    report::Template original() const
    {
        report::Template tpl;
        report::readTemplate(Original, tpl, QStringLiteral("t.fr3"));
        return tpl;
    }
    std::unique_ptr<ReportDesignerWindow> open()
    {
        auto w = std::make_unique<ReportDesignerWindow>(original(), file(), QStringLiteral("计量单"));
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }
    // A point of a band (template pixels within it) on the canvas.
    static QPoint at(ReportDesignerWindow& w, const QString& band, QPointF inBand)
    {
        return w.Canvas->toWidget(w.Canvas->bandArea(band).topLeft() + inBand).toPoint();
    }

private slots:
    void init()
    {
        fixture_ = std::make_unique<WindowFixture>();
        QDir(fixture_->db.dir()).mkpath(QStringLiteral("Print"));
        QFile f(file());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Original);
        company().name = QStringLiteral("某某码头公司");
    }
    void cleanup() { fixture_.reset(); }

    // Add a band, drop two fields, move, resize, change a font, undo twice,
    // redo once, save: the file loads, prints the fields where they were put
    // and still holds what the designer did not edit.
    void editSessionIsSavedAndPrintsAsPlaced()
    {
        auto w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("报表设计 - ss_sale1.fr3"));
        DesignerCanvas* canvas = w->Canvas;
        canvas->setZoom(1);
        const double grid = canvas->gridStep();
        QCOMPARE(grid, mmToPx(2));

        // a page footer after the master band
        canvas->setCurrentBand(QStringLiteral("MasterData1"));
        w->action(QStringLiteral("ActAddTfrxPageFooter"))->trigger();
        QCOMPARE(w->Document->bandNames(), (QStringList{"ReportTitle1", "MasterData1", "PageFooter1"}));
        const QString footer = QStringLiteral("PageFooter1");
        QCOMPARE(w->Document->rectOf(footer).height(), 40.0);
        // its lower edge dragged down to 20 mm (on the grid)
        const QRectF area = canvas->bandArea(footer);
        const QPoint edge = canvas->toWidget(QPointF(area.center().x(), area.bottom())).toPoint();
        const QPoint lower = canvas->toWidget(QPointF(area.center().x(), area.top() + mmToPx(20) + 2)).toPoint();
        QTest::mousePress(canvas, Qt::LeftButton, {}, edge);
        QTest::mouseMove(canvas, lower);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, lower);
        QVERIFY(near(w->Document->rectOf(footer).height(), mmToPx(20)));

        // 车号 alone, 净重 with its caption (Ctrl), both onto the grid
        const QStringList car = canvas->dropField(
            fieldIndex(QStringLiteral("车号")), at(*w, footer, {mmToPx(10) + 2, mmToPx(2) + 2}), false);
        QCOMPARE(car.size(), 1);
        const QStringList net = canvas->dropField(
            fieldIndex(QStringLiteral("净重")), at(*w, footer, {mmToPx(10) - 2, mmToPx(12) - 1}), true);
        QCOMPARE(net.size(), 2);
        QCOMPARE(w->Document->find(net[0])->attribute("Text"), QStringLiteral("净重："));
        QCOMPARE(w->Document->find(net[1])->attribute("Text"), QStringLiteral("[frxDBDataset1.\"净重\"]"));
        QCOMPARE(canvas->selection(), net);

        // 车号 dragged 20 mm to the right
        const QPoint from = canvas->toWidget(canvas->paperRect(car[0]).center()).toPoint();
        const QPoint to = from + QPoint(qRound(mmToPx(20)) + 3, 2);
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, from + QPoint(10, 1));
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
        QCOMPARE(canvas->selection(), car);
        QVERIFY(near(w->Document->rectOf(car[0]).left(), mmToPx(30)));
        QVERIFY(near(w->Document->rectOf(car[0]).top(), mmToPx(2)));

        // three grid steps wider by keyboard, then a bigger font
        canvas->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
        const double width = w->Document->rectOf(car[0]).width();
        QVERIFY(near(width, 160 + 3 * grid));
        w->FontSizeEdit->setValue(20);
        QCOMPARE(w->Document->find(car[0])->attribute("Font.Height"), QStringLiteral("-27"));

        // undo the font and the resize, redo the resize
        QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(near(w->Document->rectOf(car[0]).width(), 160));
        QTest::keyClick(w.get(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(near(w->Document->rectOf(car[0]).width(), width));
        QCOMPARE(w->Document->find(car[0])->attribute("Font.Height"), QStringLiteral("-16"));

        QVERIFY(w->windowTitle().endsWith(QLatin1String(" *")));
        QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!w->Document->isModified());
        QCOMPARE(w->windowTitle(), QStringLiteral("报表设计 - ss_sale1.fr3"));
        w->close();
        QVERIFY(!w->isVisible());
        QVERIFY(fixture_->boxes.shown().isEmpty());

        // the file loads …
        report::Template saved;
        const report::LoadResult loaded = report::loadTemplateFile(file(), saved);
        QVERIFY2(loaded.ok, qPrintable(loaded.message));
        // … keeps what was not edited …
        const report::Template before = original();
        QCOMPARE(saved.root.attributes, before.root.attributes);
        QVERIFY(saved.root.children[0] == before.root.children[0]); // both data sets
        QVERIFY(saved.root.children[1] == before.root.children[1]); // variables
        QVERIFY(saved.root.children.back() == before.root.children.back()); // the dialog page
        QCOMPARE(saved.findObject(QStringLiteral("Memo1"))->attribute("Foo.Bar"), QStringLiteral("kept"));
        QCOMPARE(saved.findObject(QStringLiteral("MasterData1"))->attribute("OnBeforePrint"),
            QStringLiteral("MasterData1OnBeforePrint"));

        // … and prints the fields where they were put: the page footer at
        // the foot of the page, the objects at their places in it
        report::TableDataSet bill({QStringLiteral("车号"), QStringLiteral("净重"), QStringLiteral("磅单编号")},
            {{QStringLiteral("沪A12345"), QStringLiteral("20.10"), QStringLiteral("0001")}});
        const report::PreparedReport prepared
            = report::prepareReport(saved, {{QStringLiteral("frxDBDataset1"), &bill}}, QDateTime());
        QVERIFY2(prepared.ok(), qPrintable(prepared.error));
        QCOMPARE(prepared.pages.size(), size_t(1));
        const double footerTop = mmToPx(148 - 10) - mmToPx(20);
        const report::PreparedItem* carItem = itemNamed(prepared, car[0]);
        QVERIFY(carItem);
        QCOMPARE(carItem->text, QStringLiteral("沪A12345"));
        QVERIFY(near(carItem->rect.left(), mmToPx(10) + mmToPx(30)));
        QVERIFY(near(carItem->rect.top(), footerTop + mmToPx(2)));
        QVERIFY(near(carItem->rect.width(), width));
        QCOMPARE(carItem->style->font.pixelSize(), 16);
        const report::PreparedItem* caption = itemNamed(prepared, net[0]);
        const report::PreparedItem* value = itemNamed(prepared, net[1]);
        QVERIFY(caption && value);
        QCOMPARE(caption->text, QStringLiteral("净重："));
        QCOMPARE(value->text, QStringLiteral("20.10"));
        QVERIFY(near(caption->rect.left(), mmToPx(20)));
        QVERIFY(near(caption->rect.top(), footerTop + mmToPx(12)));
        QVERIFY(near(value->rect.left(), caption->rect.right()));
        QCOMPARE(prepared.textsOf(QStringLiteral("Memo1")), QStringList{QStringLiteral("0001")});
    }

    void closingWithChangesAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("yes: saved and closed") << int(MessageButton::Yes) << true << true;
        QTest::newRow("no: closed, file as it was") << int(MessageButton::No) << true << false;
        QTest::newRow("cancel: stays open") << int(MessageButton::Cancel) << false << false;
    }
    void closingWithChangesAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        auto w = open();
        QVERIFY(w);
        QVERIFY(w->Document->moveObjects({QStringLiteral("Memo1")}, 10, 0));
        fixture_->boxes.setNextAnswer(MessageButton(answer));
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("模板已更改，是否保存？")});
        QCOMPARE(fixture_->boxes.shown().first().buttons,
            (QList<MessageButton>{MessageButton::Yes, MessageButton::No, MessageButton::Cancel}));
        QCOMPARE(!w->isVisible(), closed);
        report::Template after;
        QVERIFY(report::loadTemplateFile(file(), after).ok);
        QCOMPARE(after.findObject(QStringLiteral("Memo1"))->attribute("Left"),
            saved ? QStringLiteral("10") : QStringLiteral("0"));
        if (saved)
            QVERIFY(!w->Document->isModified());
        // closing by the title bar asks the same
        if (!closed) {
            fixture_->boxes.setNextAnswer(MessageButton::No);
            w->close();
            QVERIFY(!w->isVisible());
            QCOMPARE(fixture_->boxes.texts().size(), 2);
        }
    }

    // The text box changes the text only when something was typed; the
    // objects a print fills by name are not made twice.
    void textBoxAndNamedObjects()
    {
        auto w = open();
        QVERIFY(w);
        w->Canvas->setSelection({QStringLiteral("Memo1")});
        QCOMPARE(w->TextEdit->text(), QStringLiteral("[frxDBDataset1.\"磅单编号\"]"));
        w->TextEdit->setFocus();
        w->Canvas->setFocus(); // left without typing
        QCOMPARE(w->Document->undoStack()->count(), 0);
        w->TextEdit->setFocus();
        w->TextEdit->selectAll();
        QTest::keyClicks(w->TextEdit, QStringLiteral("No.[Page#]"));
        QTest::keyClick(w->TextEdit, Qt::Key_Return);
        QCOMPARE(w->Document->find(QStringLiteral("Memo1"))->attribute("Text"), QStringLiteral("No.[Page#]"));
        QCOMPARE(w->Document->undoStack()->count(), 1);

        const QPoint inMaster = at(*w, QStringLiteral("MasterData1"), {300, 30});
        QVERIFY(w->Canvas->dropField(fieldIndex(QStringLiteral("Title（单位名称和标题）")), inMaster, false).isEmpty());
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("报表中已有对象“Title”。")});
        const QStringList info
            = w->Canvas->dropField(fieldIndex(QStringLiteral("Myinfo（联系方式）")), inMaster, false);
        QCOMPARE(info, QStringList{QStringLiteral("Myinfo")});
        QCOMPARE(w->Document->bandOf(QStringLiteral("Myinfo")), QStringLiteral("MasterData1"));
        QCOMPARE(w->Document->undoStack()->count(), 2);
    }

    // Click, Shift-click and a rubber band select; the align tools, the
    // clipboard and Delete work on the selection, each one undo step.
    void selectionAndTools()
    {
        auto w = open();
        QVERIFY(w);
        DesignerCanvas* canvas = w->Canvas;
        const QStringList added = w->Document->addObjects(QStringLiteral("MasterData1"),
            {printing::NewDesignObject(QStringLiteral("TfrxMemoView"), {300, 20}),
                printing::NewDesignObject(QStringLiteral("TfrxShapeView"), {450, 10})});
        QCOMPARE(added.size(), 2);
        auto centre = [&](const QString& name) { return canvas->toWidget(canvas->paperRect(name).center()).toPoint(); };
        QTest::mouseClick(canvas, Qt::LeftButton, {}, centre(QStringLiteral("Memo1")));
        QCOMPARE(canvas->selection(), QStringList{QStringLiteral("Memo1")});
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, centre(added[1]));
        QCOMPARE(canvas->selection(), (QStringList{QStringLiteral("Memo1"), added[1]}));
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, centre(QStringLiteral("Memo1")));
        QCOMPARE(canvas->selection(), QStringList{added[1]});
        // a rubber band from empty paper over the two new objects
        const QRectF master = canvas->bandArea(QStringLiteral("MasterData1"));
        const QPoint start = canvas->toWidget(master.topLeft() + QPointF(290, 5)).toPoint();
        const QPoint end = canvas->toWidget(master.topLeft() + QPointF(460, 30)).toPoint();
        QTest::mousePress(canvas, Qt::LeftButton, {}, start);
        QTest::mouseMove(canvas, end);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, end);
        QCOMPARE(canvas->selection(), added);

        const int steps = w->Document->undoStack()->count();
        w->findChild<QAction*>(QStringLiteral("ActAlign%1").arg(int(report::AlignTool::Tops)))->trigger();
        QCOMPARE(w->Document->rectOf(added[1]).top(), w->Document->rectOf(added[0]).top());
        QCOMPARE(w->Document->undoStack()->count(), steps + 1);

        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(canvas->selection().size(), 2);
        QVERIFY(!added.contains(canvas->selection().first()));
        QCOMPARE(w->Document->objectsOf(QStringLiteral("MasterData1")).size(), 5);
        QTest::keyClick(canvas, Qt::Key_Delete);
        QCOMPARE(w->Document->objectsOf(QStringLiteral("MasterData1")).size(), 3);
        QVERIFY(canvas->selection().isEmpty());
    }

    // Inserted objects: a picture from a file (embedded), a QR code of the
    // bill number whose type can be changed; both print.
    void insertedObjectsPrint()
    {
        auto w = open();
        QVERIFY(w);
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString picture = fixture_->db.dir() + QStringLiteral("/logo.png");
        QVERIFY(image.save(picture));
        w->Canvas->setCurrentBand(QStringLiteral("ReportTitle1"));
        fixture_->dialogs.setNextChoice(FileChoice{picture, QString()});
        w->action(QStringLiteral("ActInsertPicture"))->trigger();
        const QString pictureName = w->Canvas->selection().value(0);
        QCOMPARE(w->Document->find(pictureName)->tag, QStringLiteral("TfrxPictureView"));
        w->action(QStringLiteral("ActInsertTfrxBarcode2DView"))->trigger();
        const QString code = w->Canvas->selection().value(0);
        QCOMPARE(w->Document->find(code)->attribute("BarType"), QStringLiteral("bcCodeQR"));
        QVERIFY(w->BarTypeBox->isEnabled());
        QCOMPARE(w->BarTypeBox->count(), 3);
        w->BarTypeBox->setCurrentText(QStringLiteral("bcCodeDataMatrix"));
        QCOMPARE(w->Document->find(code)->attribute("BarType"), QStringLiteral("bcCodeDataMatrix"));

        report::TableDataSet bill({QStringLiteral("磅单编号")}, {{QStringLiteral("A-0001")}});
        const report::PreparedReport prepared
            = report::prepareReport(w->Document->tpl(), {{QStringLiteral("frxDBDataset1"), &bill}}, QDateTime());
        QVERIFY(prepared.warnings.isEmpty());
        const report::PreparedItem* pictureItem = itemNamed(prepared, pictureName);
        QVERIFY(pictureItem);
        QCOMPARE(pictureItem->style->picture.size(), QSize(40, 20));
        QCOMPARE(pictureItem->style->picture.pixelColor(3, 3), QColor(Qt::red));
        const report::PreparedItem* codeItem = itemNamed(prepared, code);
        QVERIFY(codeItem);
        QCOMPARE(codeItem->text, QStringLiteral("A-0001"));
        w->Document->undoStack()->setClean();
    }

    void zoom()
    {
        auto w = open();
        QVERIFY(w);
        QCOMPARE(w->Canvas->zoom(), 1.0);
        emit w->ZoomBox->textActivated(QStringLiteral("200%"));
        QCOMPARE(w->Canvas->zoom(), 2.0);
        const QSize large = w->Canvas->size();
        emit w->ZoomBox->textActivated(QStringLiteral("50%"));
        QCOMPARE(w->Canvas->zoom(), 0.5);
        QVERIFY(w->Canvas->width() < large.width() / 3);
        // fit width: the paper as wide as the view, no wider
        emit w->ZoomBox->textActivated(QStringLiteral("适合宽度"));
        const QScrollArea* view = w->findChild<QScrollArea*>(QStringLiteral("ScrollBox1"));
        QVERIFY(w->Canvas->zoom() > 0.5);
        QVERIFY(w->Canvas->width() <= view->viewport()->width());
        QVERIFY(w->Canvas->width() > view->viewport()->width() - 10);
    }

    // Page setup: a paper fills in its size, turning it swaps the sides.
    void pageSetup()
    {
        report::PageSetup setup;
        setup.widthMm = 210;
        setup.heightMm = 148;
        // A5 turned is found as A5
        QCOMPARE(PageSetupDialog(setup).PaperBox->currentIndex(), 1);
        setup.heightMm = 100;
        PageSetupDialog dialog(setup);
        QCOMPARE(dialog.PaperBox->currentText(), QStringLiteral("自定义"));
        QVERIFY(dialog.WidthEdit->isEnabled());
        dialog.PaperBox->setCurrentIndex(3); // 241 continuous form
        QVERIFY(!dialog.WidthEdit->isEnabled());
        // in portrait, as it feeds: wider than tall
        QCOMPARE(dialog.setup().widthMm, 241.0);
        QCOMPARE(dialog.setup().heightMm, 140.0);
        QVERIFY(!dialog.setup().landscape);
        QCOMPARE(dialog.setup().paperSize, 256);
        dialog.OrientationBox->setCurrentIndex(1);
        QCOMPARE(dialog.setup().widthMm, 140.0);
        QCOMPARE(dialog.setup().heightMm, 241.0);
        QVERIFY(dialog.setup().landscape);
        dialog.PaperBox->setCurrentIndex(0); // A4, still landscape
        QCOMPARE(dialog.setup().widthMm, 297.0);
        QCOMPARE(dialog.setup().paperSize, 9);
        dialog.OrientationBox->setCurrentIndex(0);
        QCOMPARE(dialog.setup().widthMm, 210.0);
        QCOMPARE(dialog.setup().heightMm, 297.0);
    }

    // A template of two pages: the page box switches, edits reach the page shown.
    void severalPages()
    {
        report::Template tpl = original();
        QVERIFY(!ReportDesignerWindow(tpl, file(), QString()).PageBox);
        report::Node second = *tpl.pages().front();
        second.setAttribute(QStringLiteral("Name"), QStringLiteral("Page2"));
        second.children.resize(1);
        second.children[0].setAttribute(QStringLiteral("Name"), QStringLiteral("Title2"));
        second.children[0].children.clear();
        tpl.root.children.insert(tpl.root.children.end() - 1, second);
        ReportDesignerWindow w(tpl, file(), QString());
        QVERIFY(w.PageBox);
        QCOMPARE(w.PageBox->count(), 2);
        w.PageBox->setCurrentIndex(1);
        QCOMPARE(w.Document->bandNames(), QStringList{QStringLiteral("Title2")});
        QVERIFY(w.Document->setBandHeight(QStringLiteral("Title2"), 80));
        QCOMPARE(w.Document->tpl().pages()[1]->children[0].attribute("Height"), QStringLiteral("80"));
        QCOMPARE(w.Document->tpl().pages()[0]->children[0].attribute("Height"), QStringLiteral("40"));
    }

    void closingUnchangedAsksNothing()
    {
        auto w = open();
        QVERIFY(w);
        const QByteArray before = read(file());
        w->close();
        QVERIFY(!w->isVisible());
        QVERIFY(fixture_->boxes.shown().isEmpty());
        QCOMPARE(read(file()), before);
    }

    // The preview: with sample values while there is no bill, with the last
    // saved bill once there is one; "Title" filled as a print fills it.
    void previewUsesTheLastSavedBill()
    {
        auto w = open();
        QVERIFY(w);
        w->action(QStringLiteral("ActPreview"))->trigger();
        QCOMPARE(fixture_->printer.previews.size(), 1);
        QCOMPARE(fixture_->printer.lastPreview.textsOf(QStringLiteral("Memo1")).size(), 1);
        QVERIFY(!fixture_->printer.lastPreview.textsOf(QStringLiteral("Memo1")).first().isEmpty());

        fixture_->db.exec(QStringLiteral("insert into ss_sale(saleid,billcode,carno,billdate,billtime) "
                                         "values(5,'A-0005','沪B1',#2014-05-20#,#08:00:00#)"));
        fixture_->db.exec(QStringLiteral("insert into ss_sale(saleid,billcode,carno,billdate,billtime) "
                                         "values(9,'A-0009','沪B9',#2014-05-20#,#09:00:00#)"));
        w->action(QStringLiteral("ActPreview"))->trigger();
        QCOMPARE(fixture_->printer.previews.size(), 2);
        QCOMPARE(fixture_->printer.lastPreview.textsOf(QStringLiteral("Memo1")), QStringList{QStringLiteral("A-0009")});
        QCOMPARE(fixture_->printer.lastPreview.textsOf(QStringLiteral("Title")),
            QStringList{QStringLiteral("某某码头公司计量单")});
        // the preview changed neither the template nor the bill's count
        QVERIFY(!w->Document->isModified());
        QCOMPARE(w->Document->find(QStringLiteral("Title"))->attribute("Text"), QString());
        QCOMPARE(fixture_->db.scalar(QStringLiteral("select printqty from ss_sale where saleid=9")).toInt(), 0);
    }

    // Design mode of PrintBill opens the designer on the style's file, modal,
    // and logs and counts nothing.
    void printBillOpensTheDesigner()
    {
        printing::setReportPrinter(nullptr); // the real one
        const int styleId
            = fixture_->db.scalar(QStringLiteral("select RecID from pr_printcfg where PrintFile='ss_sale1.fr3'"))
                  .toInt();
        QVERIFY(styleId > 0);
        const int logRows = fixture_->db.scalar(QStringLiteral("select count(*) from xt_log")).toInt();
        QString title;
        QStringList bands;
        DialogWatch watch;
        auto ran = watch.whenShown<ReportDesignerWindow>([&](ReportDesignerWindow* w) {
            title = w->windowTitle();
            bands = w->Document->bandNames();
            QVERIFY(w->isModal());
            w->close();
        });
        printing::PrintBill(true, 0, QString(), styleId);
        QVERIFY(*ran);
        QCOMPARE(title, QStringLiteral("报表设计 - ss_sale1.fr3"));
        QCOMPARE(bands, (QStringList{"ReportTitle1", "MasterData1"}));
        QCOMPARE(fixture_->db.scalar(QStringLiteral("select count(*) from xt_log")).toInt(), logRows);
        printing::setReportPrinter(&fixture_->printer);
    }
};

QTEST_MAIN(TestDesigner)
#include "test_designer.moc"
