// "打印配置" and "编辑样式" on a prepared database (styles 计量单 and
// 计量单241连续纸) with a Print folder and the sample template: what the
// window shows, adding, changing, importing (refused or with warnings),
// exporting, restoring and deleting styles, and the bill windows' style
// boxes following every change.
#include "SettingsDriver.h"
#include "bills/BillEntryWindow.h"
#include "bills/BillQueryWindow.h"
#include "core/InstallSettings.h"
#include "core/ListModel.h"
#include "core/ShareDM.h"
#include "printing/PrintBill.h"
#include "printing/StationPrintSettings.h"
#include "printing/TemplateCheck.h"
#include "settings/PrintConfigWindow.h"
#include "settings/PrintStyleEditDialog.h"
#include "store/PrintStyleStore.h"
#include "support/NamedChild.h"
#include "support/WindowDriver.h"
#include "support/WindowFixture.h"
#include "ui/ListBinding.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace {

// Stored by init() as the sample template. A new style or a restored one must get exactly these
// bytes, so the tests compare whole files with this constant.
const QByteArray Sample = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.0"><TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="100">
<TfrxMasterData Name="M" Height="20" DataSetName="frxDBDataset1"><TfrxMemoView Name="Code" Width="300" Height="20" Text="[frxDBDataset1.&#34;车号&#34;]"/></TfrxMasterData>
</TfrxReportPage></TfrxReport>
)";

// The printer attribute holds raw bytes that are not valid UTF-8, although the header declares
// that encoding. The constant is therefore a byte array: a trip through QString would change those
// bytes, and the import has to copy the file as it is.
const QByteArray WithWarnings = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<TfrxReport Version=\"4.0\" PrintOptions.Printer=\"\xBB\xFA\xC6\xF7\">\n"
                                "<TfrxReportPage Name=\"Page1\" PaperWidth=\"100\" PaperHeight=\"100\">\n"
                                "<TfrxReportTitle Name=\"T\" Height=\"20\"><TfrxMemoView Name=\"M\" Width=\"100\" "
                                "Height=\"20\" Text=\"车号\"/></TfrxReportTitle>\n"
                                "</TfrxReportPage></TfrxReport>\n";

// Breaks off inside an attribute value, with no closing quote and no end tags, so no XML reader
// can get to the end of it.
const QByteArray Broken = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.0\">\n"
                          "<TfrxReportPage Name=\"Page1\"><TfrxMemoView Name=\"M\" Text=\"";

// Keeps the order of the box, so comparing the result checks the sorting as well as the names.
QStringList boxItems(QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

class TestPrintConfig : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fixture_;

    QString path(const QString& relative) const { return fixture_->db.dir() + QLatin1Char('/') + relative; }
    // Creates the folder when needed and replaces an existing file. The bytes are on disk on
    // return, because the QFile closes when it goes out of scope. QVERIFY needs a void function
    // here, and a failure ends this helper but not the test that called it.
    static void write(const QString& file, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A missing file reads as an empty array, the same as an empty one. A test that must tell the
    // two apart has to ask QFile::exists() too.
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Hidden files are listed as well, so a leftover that a plain listing would pass over still
    // fails the comparison.
    QStringList printFiles() const
    {
        return QDir(path(QStringLiteral("Print"))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    static QStringList names(PrintConfigWindow& w)
    {
        QStringList list;
        for (int r = 0; r < w.styleList->rowCount(); ++r)
            list << w.styleList->text(r, 0);
        return list;
    }
    static QString selectedName(PrintConfigWindow& w) { return w.styleList->text(w.List->selectedRow(), 0); }
    QStringList boxTexts() const { return fixture_->boxes.texts(); }
    // Station settings are kept under RecID, which the database gives out, while curno is the
    // number in the file name: curno 2 goes with ss_sale2.fr3. Tests therefore name a style by
    // curno and look up its RecID here.
    int styleRecId(int curNo) const
    {
        return fixture_->db.scalar(QStringLiteral("select RecID from pr_printcfg where curno=%1").arg(curNo)).toInt();
    }

private slots:
    void init()
    {
        fixture_ = std::make_unique<WindowFixture>();
        write(path(QStringLiteral("Print_bak/Sample.fr3")), Sample);
        // "one" and "two" are no templates. They are enough to tell which file was copied or
        // deleted; tests that design or print a style write a real template over them first.
        write(path(QStringLiteral("Print/ss_sale1.fr3")), "one");
        write(path(QStringLiteral("Print/ss_sale2.fr3")), "two");
    }
    void cleanup()
    {
        // Registrations are cleared while the fixture still exists, and its database goes after
        // them.
        shell::ClearRegistrations();
        fixture_.reset();
    }

    void showsTheStyles()
    {
        // Makes style 2 the only default. By number it would come second, so finding it in the
        // first row proves that the default flag sorts before the number.
        fixture_->db.exec(QStringLiteral("update pr_printcfg set defaultstyle=false"));
        fixture_->db.exec(QStringLiteral("update pr_printcfg set defaultstyle=true where curno=2"));
        PrintConfigWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("打印配置"));
        // Equal minimum and maximum sizes mean that the window cannot be resized.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        auto* grid = namedChild<QTableView>(&w, "DBGridEh6");
        QStringList headers;
        QList<int> widths;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            headers << grid->model()->headerData(c, Qt::Horizontal).toString();
            widths << grid->columnWidth(c);
        }
        QCOMPARE(headers,
            (QStringList{QStringLiteral("样式名称"), QStringLiteral("自定义标题"), QStringLiteral("打印文件"),
                QStringLiteral("默认样式")}));
        QCOMPARE(widths, (QList<int>{110, 70, 90, 60}));
        // "默认样式" first
        QCOMPARE(names(w), (QStringList{QStringLiteral("计量单241连续纸"), QStringLiteral("计量单")}));
        QCOMPARE(w.styleList->text(0, 3), QStringLiteral("√"));
        QCOMPARE(w.styleList->text(1, 2), QStringLiteral("ss_sale1.fr3"));
        // the first row (record 1) tinted, the second not
        QCOMPARE(grid->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(231, 242, 245));
        QVERIFY(!grid->model()->index(1, 0).data(Qt::BackgroundRole).isValid());
        QCOMPARE(grid->palette().color(QPalette::Active, QPalette::Highlight), QColor(49, 106, 197));
        QCOMPARE(grid->palette().color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::white));

        QStringList captions;
        // The buttons are fetched by object name, so the captions are compared in this fixed order
        // wherever the buttons stand in the window.
        for (const char* name :
            {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn5", "BitBtn6", "BitBtn7", "BitBtn8"})
            captions << namedChild<QPushButton>(&w, name)->text();
        QCOMPARE(captions,
            (QStringList{QStringLiteral("编辑报表"), QStringLiteral("新增样式"), QStringLiteral("修改样式"),
                QStringLiteral("导入计量单"), QStringLiteral("导出样式"), QStringLiteral("恢复默认样式"),
                QStringLiteral("删除样式"), QStringLiteral("退出(&C)")}));
        QVERIFY(w.editReportButton->isEnabled());
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    // "编辑报表": the designer on the selected style's file, through
    // PrintBill's design mode; a missing file or an empty file name is told.
    void editReportOpensTheDesigner()
    {
        write(path(QStringLiteral("Print/ss_sale1.fr3")), Sample);
        PrintConfigWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        int row = 0;
        // The row is searched by file name, since its place depends on the sorting. The loop
        // relies on the prepared database having a style with this file.
        while (w.styleList->text(row, 2) != QLatin1String("ss_sale1.fr3"))
            ++row;
        w.List->selectRow(row);
        QTest::mouseClick(w.editReportButton, Qt::LeftButton);
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join("|")));
        // The paths are compared as plain text, so the expected one is brought into its clean form
        // first.
        QCOMPARE(fixture_->printer.designs, QStringList{QDir::cleanPath(path(QStringLiteral("Print/ss_sale1.fr3")))});
        QVERIFY(boxTexts().isEmpty());

        QFile::remove(path(QStringLiteral("Print/ss_sale1.fr3")));
        QTest::mouseClick(w.editReportButton, Qt::LeftButton);
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("报表文件不存在或丢失！")});
        // The count is still 1: the missing file was reported and the designer was not opened a
        // second time.
        QCOMPARE(fixture_->printer.designs.size(), 1);

        fixture_->db.exec(QStringLiteral("update pr_printcfg set PrintFile='' where curno=1"));
        // The window shows the changed record only after reading the table again. The row is then
        // selected anew, and its empty file cell confirms that it is still the same style.
        w.LoadList();
        w.List->selectRow(row);
        QCOMPARE(w.styleList->text(row, 2), QString());
        QTest::mouseClick(w.editReportButton, Qt::LeftButton);
        QCOMPARE(boxTexts().last(), QStringLiteral("请选择您要编辑的报表！"));
        QCOMPARE(fixture_->printer.designs.size(), 1);
    }

    // From the menu: a new style, a refused rename, a rename; the entry and
    // query windows' boxes follow without being opened again.
    void addAndChangeFromTheMenu()
    {
        auto main = ShowMainWithSettings();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        QVERIFY(main->command("N5")->isEnabled());
        QVERIFY(main->findChild<QAction*>(QStringLiteral("ToolButton3"))->isEnabled());
        main->command("N2")->trigger();
        auto* entry
            = qobject_cast<BillEntryWindow*>(shell::ChildFormContent(main->findChildForm(BillEntryWindow::Caption())));
        auto* query = main->findChild<BillQueryWindow*>();
        QVERIFY(entry && query);
        // Waits until the query window's box holds the two prepared styles, so that a change seen
        // later comes from the new style.
        QTRY_COMPARE(query->BoxPrintStyle->count(), 2);
        // The new style will be sorted in ahead of this one and push it from index 1 to index 2.
        // The check of currentText() at the end thus proves that the choice follows the style and
        // not its position.
        entry->BoxPrintStyle->setCurrentIndex(1); // 计量单241连续纸 stays chosen

        // Counts up only when the window's handler reaches its end. A failed check in there leaves
        // just the lambda, so without the counter the later steps could be skipped unnoticed.
        auto step = std::make_shared<int>(0);
        DialogWatch watch;
        auto added = watch.whenShown<PrintConfigWindow>([this, step, &watch](PrintConfigWindow* w) {
            QCOMPARE(w->parentWidget(), static_cast<QWidget*>(TheMainWindow));
            // Registered from inside the outer handler, because the edit dialog opens on top of
            // the window while that handler runs. The same watch serves both, so it is captured by
            // reference and has to outlive them.
            auto opened = watch.whenShown<PrintStyleEditDialog>([](PrintStyleEditDialog* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("编辑样式"));
                QCOMPARE(boxItems(d->styleTypeBox), QStringList{QStringLiteral("计量单")});
                QVERIFY(!d->styleTypeBox->isEnabled());
                QCOMPARE(d->titleEdit->text(), QStringLiteral("计量单"));
                QVERIFY(d->printFileEdit->isReadOnly());
                QTRY_VERIFY(d->styleNameEdit->hasFocus());
                typeText(d->styleNameEdit, QStringLiteral("大字"));
                // Enter walks through the fields instead of saving at once: name, title, print
                // file, save button. Only the Enter on the button stores the style.
                QTest::keyClick(d->styleNameEdit, Qt::Key_Return);
                QVERIFY(d->titleEdit->hasFocus());
                d->defaultStyleCheck->setChecked(true);
                QTest::keyClick(d->titleEdit, Qt::Key_Return);
                QVERIFY(d->printFileEdit->hasFocus());
                QTest::keyClick(d->printFileEdit, Qt::Key_Return);
                QVERIFY(d->saveButton->hasFocus());
                QTest::keyClick(d->saveButton, Qt::Key_Return); // saves
            });
            w->newStyleButton->click();
            QVERIFY(*opened);
            // 大字 is number 3 but stands before number 2, because its ticked default flag puts it
            // forward. Ticking it does not push 计量单 from the first place.
            QCOMPARE(names(*w),
                (QStringList{QStringLiteral("计量单"), QStringLiteral("大字"), QStringLiteral("计量单241连续纸")}));
            QCOMPARE(selectedName(*w), QStringLiteral("大字"));
            // The next free number after 1 and 2 is 3, which gives the file name, and the content
            // is a copy of the sample.
            QCOMPARE(read(path(QStringLiteral("Print/ss_sale3.fr3"))), Sample);

            // to another style's name: refused, the dialog stays open
            auto renamed = watch.whenShown<PrintStyleEditDialog>([this](PrintStyleEditDialog* d) {
                QCOMPARE(d->styleNameEdit->text(), QStringLiteral("大字"));
                QCOMPARE(d->printFileEdit->text(), QStringLiteral("ss_sale3.fr3"));
                QVERIFY(d->defaultStyleCheck->isChecked());
                d->styleNameEdit->setText(QStringLiteral("计量单"));
                d->saveButton->click();
                QCOMPARE(boxTexts().last(), QStringLiteral("样式名称重复！"));
                QVERIFY(d->isVisible());
                QVERIFY(d->styleNameEdit->hasFocus());
                // The refused save left the dialog open with its other fields, so the same handler
                // can correct the name and save again.
                d->styleNameEdit->setText(QStringLiteral("大字车号"));
                d->saveButton->click();
            });
            w->changeStyleButton->click();
            QVERIFY(*renamed);
            QCOMPARE(selectedName(*w), QStringLiteral("大字车号"));
            ++*step;
            w->exitButton->click();
        });
        // Returns after the print configuration window has been closed, so the boxes can be read
        // right away.
        main->command("N5")->trigger();
        QVERIFY(*added);
        QCOMPARE(*step, 1);
        const QStringList expected{
            QStringLiteral("计量单"), QStringLiteral("大字车号"), QStringLiteral("计量单241连续纸")};
        QCOMPARE(boxItems(entry->BoxPrintStyle), expected);
        QCOMPARE(entry->BoxPrintStyle->currentText(), QStringLiteral("计量单241连续纸"));
        QCOMPARE(boxItems(query->BoxPrintStyle), expected);
        // The file keeps the name ss_sale3.fr3 from when the style was added: a rename changes the
        // record's name, not its number or file. The last -1 is the ticked default flag.
        QCOMPARE(fixture_->db.scalar(QStringLiteral("select stylename||'|'||curno||'|'||PrintFile||'|'||defaultstyle "
                                                    "from pr_printcfg where curno=3")),
            QStringLiteral("大字车号|3|ss_sale3.fr3|-1"));
    }

    void anImportTheEngineCannotLoadIsRefused()
    {
        write(path(QStringLiteral("in/坏.fr3")), Broken);
        PrintConfigWindow w;
        w.show();
        // The choice has to be set before the click, since the file dialog is answered from it
        // while click() runs.
        fixture_->dialogs.setNextChoice(FileChoice{path(QStringLiteral("in/坏.fr3")), QString()});
        bool opened = false;
        DialogWatch watch;
        // If the edit dialog did open, rejecting it here would let click() return, and the test
        // would fail on the flag instead of hanging in an open dialog.
        auto ran = watch.whenShown<PrintStyleEditDialog>([&opened](PrintStyleEditDialog* d) {
            opened = true;
            d->reject();
        });
        w.importButton->click();
        QVERIFY(!opened);
        QCOMPARE(fixture_->dialogs.requests.size(), 1);
        QCOMPARE(fixture_->dialogs.requests[0].filters, QStringList{QStringLiteral("*.fr3 (*.fr3 *.FR3)")});
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY2(boxTexts()[0].contains(QStringLiteral("坏.fr3")), qPrintable(boxTexts()[0]));
        QCOMPARE(fixture_->boxes.shown()[0].caption, QStringLiteral("提示"));
        // A refused import leaves no trace: the folder holds the two files from init() and the
        // table its two records.
        QCOMPARE(printFiles(), (QStringList{QStringLiteral("ss_sale1.fr3"), QStringLiteral("ss_sale2.fr3")}));
        QCOMPARE(fixture_->db.count(QStringLiteral("pr_printcfg")), 2);
    }

    void anImportWithWarningsShowsThemOnce()
    {
        const QString source = path(QStringLiteral("in/公司.fr3"));
        write(source, WithWarnings);
        PrintConfigWindow w;
        w.show();
        fixture_->dialogs.setNextChoice(FileChoice{source, QString()});
        DialogWatch watch;
        auto ran = watch.whenShown<PrintStyleEditDialog>([](PrintStyleEditDialog* d) {
            QCOMPARE(d->titleEdit->text(), QStringLiteral("计量单"));
            d->styleNameEdit->setText(QStringLiteral("公司"));
            d->saveButton->click();
        });
        w.importButton->click();
        QVERIFY(*ran);
        // The copy must match byte for byte, including the bytes that are not valid UTF-8; reading
        // and writing it again as text would fail here.
        QCOMPARE(read(path(QStringLiteral("Print/ss_sale3.fr3"))), WithWarnings);
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY(boxTexts()[0].startsWith(QStringLiteral("导入的报表有以下提示：\n")));
        // the first print of the copy does not show them again; the system
        // log keeps them
        const TemplateCheck check = CheckTemplateFile(source);
        QCOMPARE(
            printing::NewTemplateWarnings(path(QStringLiteral("Print/ss_sale3.fr3")), check.warnings), QStringList());
        QVERIFY(fixture_->db.count(QStringLiteral("xt_log"), QStringLiteral("opcontent like '【报表提示】%'")) > 0);
    }

    void deleteAsksFirst()
    {
        // Both styles get station settings, so that deleting one can be seen to remove its own
        // group and leave the other's in place.
        printing::WriteStationPrintSettings(fixture_->db.dir(), styleRecId(1), StationPrintSettings{{}, 2});
        printing::WriteStationPrintSettings(fixture_->db.dir(), styleRecId(2), StationPrintSettings{{}, 3});
        PrintConfigWindow w;
        w.show();
        w.List->selectRow(1);
        // The answer is set before each click, as the question is asked while click() runs. No
        // must leave both styles in the list; Yes then removes the record and its file.
        fixture_->boxes.setNextAnswer(MessageButton::No);
        w.deleteButton->click();
        QCOMPARE(fixture_->boxes.shown().last().caption, QStringLiteral("询问"));
        QCOMPARE(fixture_->boxes.shown().last().text, QStringLiteral("是否确定删除？"));
        QCOMPARE(fixture_->boxes.shown().last().icon, MessageIcon::Question);
        QCOMPARE(names(w).size(), 2);
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        w.deleteButton->click();
        QCOMPARE(names(w), QStringList{QStringLiteral("计量单")});
        QCOMPARE(printFiles(), QStringList{QStringLiteral("ss_sale1.fr3")});
        // The selection moves to the style that is left, so the buttons still have one to work on.
        QCOMPARE(selectedName(w), QStringLiteral("计量单"));
        // this computer's settings of the deleted style went with it
        QSettings ini(InstallSettings(fixture_->db.dir()).filePath(), QSettings::IniFormat);
        QCOMPARE(ini.childGroups().filter(QStringLiteral("PrintStyle")),
            QStringList{QStringLiteral("PrintStyle%1").arg(styleRecId(1))});
    }

    // "本机打印设置" of a style: shown as kelvo.ini has them (a printer this
    // computer lacks is kept and said), tried with a test print that is
    // neither logged nor counted, saved with the style.
    void stationSettingsInTheStyleDialog()
    {
        // The test print needs a template that loads, so the placeholder "two" is replaced.
        write(path(QStringLiteral("Print/ss_sale2.fr3")), Sample);
        const int recId = styleRecId(2);
        StationPrintSettings stored;
        stored.printerName = QStringLiteral("仓库针式打印机");
        stored.copies = 2;
        stored.leftOffsetMm = 1.5;
        stored.pageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF());
        printing::WriteStationPrintSettings(fixture_->db.dir(), recId, stored);
        // The dialog takes a whole row, so the record is picked from the loaded list by its id.
        PrintStyleRow row;
        for (const PrintStyleRow& r : LoadPrintStyleRows(ProgramConnection()))
            if (r.recId == recId)
                row = r;
        {
            // This dialog lives in its own block, so it is gone before the settings are read back
            // and the second one is opened.
            PrintStyleEditDialog d(PrintStyleEditDialog::Mode::Change, -1, QString(), row);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            QCOMPARE(d.printerBox->itemText(0), QStringLiteral("系统默认打印机"));
            // The remark in brackets belongs to the display only. The test print and the save must
            // both use the bare printer name, which the checks against stored.printerName confirm.
            QCOMPARE(d.printerBox->currentText(), QStringLiteral("仓库针式打印机（本机找不到）"));
            QCOMPARE(d.copiesBox->value(), 2);
            QCOMPARE(d.leftOffsetBox->value(), 1.5);
            QCOMPARE(d.topOffsetBox->value(), 0.0);
            QCOMPARE(d.pageSetupLabel->text(), QStringLiteral("A4 横向"));
            QVERIFY(d.forgetPageSetupButton->isEnabled());

            // Changed in the dialog but not saved: the test print must use 4.5 and -3 from the
            // fields, not the stored 1.5 and 0.
            d.leftOffsetBox->setValue(4.5);
            d.topOffsetBox->setValue(-3);
            QTest::mouseClick(d.testPrintButton, Qt::LeftButton);
            QCOMPARE(fixture_->printer.jobs.size(), 1);
            const StationPrintSettings tried = fixture_->printer.jobs.first().station;
            QCOMPARE(tried.printerName, stored.printerName);
            // The stored number of copies is 2, so this shows that the test print sets its own.
            QCOMPARE(tried.copies, 1); // one sheet to see where the fields fall
            QCOMPARE(tried.leftOffsetMm, 4.5);
            QCOMPARE(tried.topOffsetMm, -3.0);
            QCOMPARE(fixture_->printer.printedPages, QList<int>{1});
            QCOMPARE(fixture_->db.count(QStringLiteral("xt_log")), 0);
            QVERIFY(boxTexts().isEmpty());

            QTest::mouseClick(d.forgetPageSetupButton, Qt::LeftButton);
            QCOMPARE(d.pageSetupLabel->text(), QStringLiteral("按报表模板"));
            d.copiesBox->setValue(3);
            // nothing is written until the style is saved
            QVERIFY(printing::ReadStationPrintSettings(fixture_->db.dir(), recId) == stored);
            d.saveButton->click();
            QVERIFY(d.Saved);
        }
        StationPrintSettings saved = printing::ReadStationPrintSettings(fixture_->db.dir(), recId);
        QCOMPARE(saved.printerName, stored.printerName);
        QCOMPARE(saved.copies, 3);
        QCOMPARE(saved.leftOffsetMm, 4.5);
        QCOMPARE(saved.topOffsetMm, -3.0);
        // Dropping the page setup is saved as no layout at all, which the dialog shows as 按报表模板.
        QVERIFY(!saved.pageLayout);

        PrintStyleEditDialog d(PrintStyleEditDialog::Mode::Change, -1, QString(), row);
        d.show();
        // The first entry is the system default printer and is stored as an empty name. The 3
        // copies must survive, which shows that this dialog read the settings saved by the one
        // before it.
        d.printerBox->setCurrentIndex(0);
        d.saveButton->click();
        QCOMPARE(printing::ReadStationPrintSettings(fixture_->db.dir(), recId).printerName, QString());
        QCOMPARE(printing::ReadStationPrintSettings(fixture_->db.dir(), recId).copies, 3);
    }

    // A style saved without touching its station settings leaves kelvo.ini
    // as it was; a new style takes the settings typed for it.
    void stationSettingsOfNewAndUntouchedStyles()
    {
        const QString ini = InstallSettings(fixture_->db.dir()).filePath();
        const QByteArray before = read(ini);
        // Kept apart from the content, because read() gives an empty array for a missing file too.
        // Saving must not create the file either.
        const bool existed = QFile::exists(ini);
        PrintStyleRow row = LoadPrintStyleRows(ProgramConnection()).first();
        {
            PrintStyleEditDialog d(PrintStyleEditDialog::Mode::Change, -1, QString(), row);
            d.show();
            // Changes a field of the style itself, so there is something to save while the station
            // settings stay untouched.
            d.titleEdit->setText(QStringLiteral("过磅单"));
            d.saveButton->click();
            QVERIFY(d.Saved);
        }
        QCOMPARE(QFile::exists(ini), existed);
        QCOMPARE(read(ini), before);

        PrintStyleEditDialog d(PrintStyleEditDialog::Mode::New, -1, QString(), PrintStyleRow());
        d.show();
        d.styleNameEdit->setText(QStringLiteral("两联"));
        d.copiesBox->setValue(2);
        d.saveButton->click();
        QVERIFY(d.Saved);
        // A new style has no record id until it is saved. Its settings can be written only
        // afterwards, under the id that the dialog then gives in SavedRecId.
        QCOMPARE(printing::ReadStationPrintSettings(fixture_->db.dir(), d.SavedRecId).copies, 2);
    }

    void exportAndRestore()
    {
        PrintConfigWindow w;
        w.show();
        w.List->selectRow(1);
        const QString target = path(QStringLiteral("out/x.fr3"));
        // The target folder is made here, so the first export cannot fail for want of it.
        QDir().mkpath(path(QStringLiteral("out")));
        fixture_->dialogs.setNextChoice(FileChoice{target, QString()});
        w.exportButton->click();
        // The file dialog proposes the style's name and not the name of its file in the Print
        // folder.
        QCOMPARE(fixture_->dialogs.requests.last().fileName, QStringLiteral("计量单241连续纸.fr3"));
        QCOMPARE(boxTexts().last(), QStringLiteral("导出成功！"));
        QCOMPARE(read(target), QByteArray("two"));

        // the style's file is missing
        QVERIFY(QFile::remove(path(QStringLiteral("Print/ss_sale2.fr3"))));
        fixture_->dialogs.setNextChoice(FileChoice{path(QStringLiteral("out/y.fr3")), QString()});
        w.exportButton->click();
        QCOMPARE(boxTexts().last(), QStringLiteral("导出失败！"));
        // A failed export must not leave an empty target file behind that could be taken for a
        // good one.
        QVERIFY(!QFile::exists(path(QStringLiteral("out/y.fr3"))));

        // restored from the sample, also when missing
        w.restoreSampleButton->click();
        QCOMPARE(boxTexts().last(), QStringLiteral("恢复成功！"));
        QCOMPARE(read(path(QStringLiteral("Print/ss_sale2.fr3"))), Sample);
        QVERIFY(QFile::remove(path(QStringLiteral("Print_bak/Sample.fr3"))));
        w.restoreSampleButton->click();
        QCOMPARE(boxTexts().last(), QStringLiteral("报表文件不存在或丢失！"));
        // With the sample gone, restoring is refused and the style's file keeps its content;
        // emptying it before looking for the sample would fail here.
        QCOMPARE(read(path(QStringLiteral("Print/ss_sale2.fr3"))), Sample);
    }

    void anEmptyListOffersOnlyNewStyles()
    {
        fixture_->db.exec(QStringLiteral("delete from pr_printcfg"));
        PrintConfigWindow w;
        w.show();
        // With no style selected, these four must return quietly, without a message or a file
        // dialog.
        for (QPushButton* b : {w.changeStyleButton, w.exportButton, w.restoreSampleButton, w.deleteButton})
            b->click();
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(fixture_->dialogs.requests.size(), 0);
        DialogWatch watch;
        auto ran = watch.whenShown<PrintStyleEditDialog>([](PrintStyleEditDialog* d) {
            d->saveButton->click(); // no name yet
            // The refusal keeps the dialog open, so the same handler can add the name and save.
            d->styleNameEdit->setText(QStringLiteral("第一"));
            d->saveButton->click();
        });
        w.newStyleButton->click();
        QVERIFY(*ran);
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("样式名称不能为空！")});
        QCOMPARE(names(w), QStringList{QStringLiteral("第一")});
        // In an empty table the numbers start again at 1, so the style gets ss_sale1.fr3. That
        // file still holds "one" from init() and must be replaced by the sample.
        QCOMPARE(w.styleList->text(0, 2), QStringLiteral("ss_sale1.fr3"));
        QCOMPARE(read(path(QStringLiteral("Print/ss_sale1.fr3"))), Sample);
    }
};

QTEST_MAIN(TestPrintConfig)
#include "test_print_config.moc"
