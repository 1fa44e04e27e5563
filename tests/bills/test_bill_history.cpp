// "单据查询" inside the main window, driven by object name on a prepared
// database: what it lists, its searches, batch print and delete with the
// failure list, change, copy, the per-bill log and export.
#include "MainWithBillWindows.h"
#include "bills/BillStore.h"
#include "bills/BillWindows.h"
#include "bills/TForm_AA_OperatorLog.h"
#include "bills/TForm_AA_ShowBillInfo.h"
#include "bills/TForm_SS_Edit1.h"
#include "bills/TForm_SS_History.h"
#include "bills/TForm_SS_Sale.h"
#include "core/ListModel.h"
#include "core/Session.h"
#include "shell/TForm_Main.h"
#include "support/NamedChild.h"
#include "support/WindowDriver.h"
#include "support/WindowFixture.h"
#include "ui/ListBinding.h"
#include "ui/TForm_XT_ShareControl.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// A template that prints the bill number.
const char* const Template = R"(<TfrxReport><TfrxReportPage Name="Page1">
<TfrxMasterData Name="M" Top="0" Height="40" DataSetName="frxDBDataset1"><TfrxMemoView Name="Code" Width="300" Height="20" Text="[frxDBDataset1.&#34;磅单编号&#34;]"/></TfrxMasterData>
</TfrxReportPage></TfrxReport>)";

} // namespace

class TestBillHistory : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fixture_;
    std::unique_ptr<TForm_Main> main_;

    void bill(int id, const QString& date, const QString& car, int printed = 0, const QString& weight = QString())
    {
        fixture_->db.exec(QStringLiteral("insert into ss_sale(saleid,unitname,carno,billcode,netweight,billdate,"
                                         "billtime,opname,printqty)values(%1,'站%1','%2','B%1','%3','%4','08:00:00',"
                                         "'张三',%5)")
                              .arg(id)
                              .arg(QString(car).replace(QLatin1Char('\''), QStringLiteral("''")), weight, date)
                              .arg(printed));
    }

    TForm_SS_History* open()
    {
        main_->command("N2")->trigger();
        auto* window
            = qobject_cast<TForm_SS_History*>(ChildFormContent(main_->findChildForm(TForm_SS_History::Caption())));
        if (window)
            QTest::qWaitForWindowExposed(window);
        return window;
    }

    static QList<int> keys(TForm_SS_History* w)
    {
        w->Model->fetchAll();
        QList<int> list;
        for (int r = 0; r < w->Model->rowCount(); ++r)
            list << w->Model->hidden(r, QStringLiteral("saleid")).toInt();
        return list;
    }

    static int rowOf(TForm_SS_History* w, int key) { return int(keys(w).indexOf(key)); }

    static QString panel(TForm_SS_History* w, const char* name) { return namedChild<QLabel>(w, name)->text(); }

    static void choose(QComboBox* box, int index) { box->setCurrentIndex(index); }

    static QStringList headers(TForm_SS_History* w)
    {
        QStringList captions;
        for (int c = 0; c < w->Model->columnCount(); ++c)
            captions << w->Model->headerData(c, Qt::Horizontal).toString();
        return captions;
    }

private slots:
    void init()
    {
        fixture_ = std::make_unique<WindowFixture>(); // today is 2014-05-20
        CreateSharedForms();
        bill(1, "2014-05-20", "苏A12", 0, "10");
        bill(2, "2014-05-20", "苏B34", 1, "2.5");
        bill(3, "2014-05-19", "苏C12");
        bill(4, "2013-05-20", "苏D12");
        bill(5, "2014-05-20", "O'Neil");
        main_ = ShowMainWithBillWindows(QSize(1100, 700));
        QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    }
    void cleanup()
    {
        main_.reset();
        ClearRegistrations();
        fixture_.reset();
    }

    void opensOnTodaysBillsNewestFirst()
    {
        QVERIFY(main_->command("N2")->isEnabled());
        TForm_SS_History* w = open();
        QVERIFY(w);
        QCOMPARE(keys(w), (QList<int>{5, 2, 1}));
        QCOMPARE(namedChild<QComboBox>(w, "ComboBox2")->currentText(), QStringLiteral("今日业务"));
        QCOMPARE(namedChild<QComboBox>(w, "ComboBox1")->currentText(), QStringLiteral("按计量站查询"));
        QTRY_VERIFY(namedChild<QLineEdit>(w, "Edit1")->hasFocus());
        QTRY_COMPARE(panel(w, "PanelTotal"), QStringLiteral("总记录：3"));
        QCOMPARE(panel(w, "PanelCurrent"), QStringLiteral("当前行：1"));
        QCOMPARE(w->List->CurrentKey, 5);
        QCOMPARE(namedChild<QComboBox>(w, "BoxPrintStyle")->currentText(), QStringLiteral("计量单"));
        QVERIFY(namedChild<QAction>(w, "N9")->isEnabled()); // the grid column dialog (tests/settings)
    }

    void thisMonthIsTheMonthOfThisYear()
    {
        TForm_SS_History* w = open();
        choose(namedChild<QComboBox>(w, "ComboBox2"), 1);
        QCOMPARE(keys(w), (QList<int>{5, 3, 2, 1})); // not bill 4 of May last year
        choose(namedChild<QComboBox>(w, "ComboBox2"), 2);
        QCOMPARE(keys(w), (QList<int>{5, 4, 3, 2, 1}));
    }

    void searches_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("car number across all dates") << 2 << 1 << "12" << QList<int>{4, 3, 1};
        QTest::newRow("car number today") << 0 << 1 << "12" << QList<int>{1};
        QTest::newRow("a quote in the search") << 2 << 1 << "O'N" << QList<int>{5};
        QTest::newRow("station") << 2 << 0 << "站3" << QList<int>{3};
        QTest::newRow("bill number this month") << 1 << 4 << "B" << QList<int>{5, 3, 2, 1};
        QTest::newRow("empty text, the whole period") << 1 << 1 << "" << QList<int>{5, 3, 2, 1};
    }
    void searches()
    {
        QFETCH(int, period);
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        TForm_SS_History* w = open();
        choose(namedChild<QComboBox>(w, "ComboBox2"), period);
        choose(namedChild<QComboBox>(w, "ComboBox1"), field);
        QLineEdit* edit = namedChild<QLineEdit>(w, "Edit1");
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(keys(w), expected);
        QCOMPARE(edit->cursorPosition(), text.size());
    }

    void showAllSearchesOnlyWithAnEmptyText()
    {
        TForm_SS_History* w = open();
        choose(namedChild<QComboBox>(w, "ComboBox1"), 5); // "显示全部" loads the period
        QCOMPARE(keys(w), (QList<int>{5, 2, 1}));
        bill(6, "2014-05-20", "苏E1");
        namedChild<QLineEdit>(w, "Edit1")->setText(QStringLiteral("苏"));
        namedChild<QToolButton>(w, "SpeedButton3")->click();
        QCOMPARE(keys(w), (QList<int>{5, 2, 1})); // nothing happened
        namedChild<QLineEdit>(w, "Edit1")->clear();
        namedChild<QToolButton>(w, "SpeedButton3")->click();
        QCOMPARE(keys(w), (QList<int>{6, 5, 2, 1}));
    }

    void refreshReadsNewBills()
    {
        TForm_SS_History* w = open();
        bill(7, "2014-05-20", "苏F1");
        QTableView* list = namedChild<QTableView>(w, "ListView1");
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_F5);
        QCOMPARE(keys(w), (QList<int>{7, 5, 2, 1}));
    }

    void deletingWithNothingCheckedOrSelectedDoesNothing()
    {
        TForm_SS_History* w = open();
        namedChild<QTableView>(w, "ListView1")->selectionModel()->clear();
        namedChild<QPushButton>(w, "BitBtn3")->click();
        QVERIFY(fixture_->boxes.shown().isEmpty());
        QCOMPARE(fixture_->db.count("ss_sale"), 5);
    }

    void deletingRowsTwoAndFiveOfSixRemovesExactlyThose()
    {
        bill(6, "2014-05-20", "苏E1");
        TForm_SS_History* w = open();
        choose(namedChild<QComboBox>(w, "ComboBox2"), 2);
        QCOMPARE(keys(w), (QList<int>{6, 5, 4, 3, 2, 1}));
        w->Model->setChecked(1, true); // bill 5
        w->Model->setChecked(4, true); // bill 2
        QCOMPARE(panel(w, "PanelChecked"), QStringLiteral("已勾选：2"));
        w->List->selectRow(3);
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        namedChild<QPushButton>(w, "BitBtn3")->click();
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("是否确定删除？")});
        QCOMPARE(keys(w), (QList<int>{6, 4, 3, 1}));
        QCOMPARE(fixture_->db.count("ss_sale"), 4);
        // last first, each with its log row
        QCOMPARE(fixture_->db.column("select billcode from xt_log where opcontent='【删除】单据' order by logid"),
            (QStringList{"B2", "B5"}));
        QCOMPARE(w->List->CurrentRow, 1);
        QCOMPARE(w->List->CurrentKey, 6);
        QCOMPARE(panel(w, "PanelChecked"), QStringLiteral("已勾选：0"));
        QCOMPARE(panel(w, "PanelTotal"), QStringLiteral("总记录：6")); // until the next load
    }

    void aListStillBeingReadLetsThisStationDeleteAndSave()
    {
        TForm_SS_History* w = open();
        choose(namedChild<QComboBox>(w, "ComboBox2"), 2);
        w->Model->setBatchSize(2);
        namedChild<QAction>(w, "RefreshItem")->trigger();
        QVERIFY(w->Model->canFetchMore(QModelIndex())); // its cursor is open on the list connection
        w->List->selectRow(0);
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        namedChild<QPushButton>(w, "BitBtn3")->click();
        QCOMPARE(fixture_->db.count("ss_sale", "saleid=5"), 0);
        fixture_->db.exec("delete from xt_tablekey where tablename='ss_sale'"); // the bills above came in by hand
        fixture_->db.exec("insert into xt_tablekey(tablename,maxkey)values('ss_sale',100)");
        BillValues bill;
        bill.texts.insert(QStringLiteral("carno"), QStringLiteral("苏G1"));
        bill.billdate = QDate(2014, 5, 20);
        const NewBillResult saved = SaveNewBill(bill);
        QVERIFY2(saved.saleId > 0, qPrintable(saved.error));
        QCOMPARE(keys(w), (QList<int>{4, 3, 2, 1})); // the rest of the list as it was read
    }

    void aFailingDeleteIsListedWithItsNumberAndStays()
    {
        fixture_->db.refuseDeletes("ss_sale", "old.saleid=3");
        TForm_SS_History* w = open();
        choose(namedChild<QComboBox>(w, "ComboBox2"), 2);
        w->List->checkAll();
        QCOMPARE(panel(w, "PanelChecked"), QStringLiteral("已勾选：5"));
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        QString listed;
        DialogWatch watch;
        auto ran = watch.whenShown<TForm_AA_ShowBillInfo>([&listed](TForm_AA_ShowBillInfo* d) {
            listed = namedChild<QPlainTextEdit>(d, "Memo1")->toPlainText();
            namedChild<QPushButton>(d, "BitBtn3")->click();
        });
        namedChild<QPushButton>(w, "BitBtn3")->click();
        QVERIFY(*ran);
        QCOMPARE(listed, QStringLiteral("B3：删除失败！"));
        QCOMPARE(keys(w), QList<int>{3});
        QVERIFY(w->Model->isChecked(0));
        QCOMPARE(w->List->CheckedCount(), 1);
        QCOMPARE(fixture_->db.count("xt_log", "billid=3"), 0); // its log row went with it
        QCOMPARE(fixture_->db.count("xt_log", "opcontent='【删除】单据'"), 4);
    }

    void clerksMayNotDeleteOrChange()
    {
        session().OperatorType = QStringLiteral("录入人");
        TForm_SS_History* w = open();
        namedChild<QPushButton>(w, "BitBtn3")->click();
        namedChild<QAction>(w, "N5")->trigger();
        QCOMPARE(fixture_->boxes.texts().size(), 2);
        QVERIFY(fixture_->boxes.texts()[0].contains(QStringLiteral("您没有此项权限")));
        QCOMPARE(fixture_->db.count("ss_sale"), 5);
    }

    void aPrintedBillShowsItsImageAndAsksBeforeAChange()
    {
        TForm_SS_History* w = open();
        const int printed = rowOf(w, 2);
        QVERIFY(w->Model->data(w->Model->index(printed, 0), Qt::DecorationRole).isValid());
        QVERIFY(!w->Model->data(w->Model->index(rowOf(w, 1), 0), Qt::DecorationRole).isValid());

        w->List->selectRow(printed);
        fixture_->boxes.setNextAnswer(MessageButton::No);
        namedChild<QAction>(w, "N5")->trigger();
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("单据已被打印，是否确定再次修改？")});

        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        DialogWatch watch;
        auto ran = watch.whenShown<TForm_SS_Edit1>([](TForm_SS_Edit1* dialog) {
            namedChild<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("苏B99"));
            namedChild<QPushButton>(dialog, "BitBtn1")->click();
        });
        QTableView* list = namedChild<QTableView>(w, "ListView1");
        const QPoint at = list->visualRect(w->Model->index(printed, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at); // the press a double-click follows
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY2(*ran, qPrintable(fixture_->boxes.texts().join('|')));
        const int car = int(headers(w).indexOf(QStringLiteral("车号")));
        QCOMPARE(w->Model->text(printed, car), QStringLiteral("苏B99")); // refreshed in place
        QCOMPARE(w->List->CurrentKey, 2);
    }

    void printsTheCheckedBillsFirstToLast()
    {
        QDir(fixture_->db.dir()).mkpath(QStringLiteral("Print"));
        QFile file(fixture_->db.dir() + QStringLiteral("/Print/ss_sale1.fr3"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Template);
        file.close();
        TForm_SS_History* w = open();
        const int one = rowOf(w, 1);
        const int five = rowOf(w, 5);
        w->Model->setChecked(one, true);
        w->Model->setChecked(five, true);
        namedChild<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(fixture_->printer.prints.size(), 2);
        QCOMPARE(fixture_->db.column("select billid from xt_log where opcontent='【打印】单据' order by logid"),
            (QStringList{"5", "1"}));
        QVERIFY(w->Model->data(w->Model->index(one, 0), Qt::DecorationRole).isValid());
    }

    void printingWithoutStylesSaysSo()
    {
        fixture_->db.exec("delete from pr_printcfg");
        TForm_SS_History* w = open();
        namedChild<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("请先在打印配置中添加打印样式！")});
        QVERIFY(fixture_->printer.prints.isEmpty());
    }

    void aHiddenColumnIsNeitherShownNorReadAndColnoIsNoColumn()
    {
        fixture_->db.exec("update g_config set colwidth=0 where colname='carno'");
        fixture_->db.exec("insert into g_config(recid,gridname,colname,colcaption,colwidth,colno,alignment)"
                          "values(99,'单据查询主表','colno','序号',40,0,0)");
        TForm_SS_History* w = open();
        QVERIFY(!headers(w).contains(QStringLiteral("车号")));
        QVERIFY(!headers(w).contains(QStringLiteral("序号")));
        QCOMPARE(headers(w).first(), QStringLiteral("计量站"));
        QCOMPARE(headers(w).size(), 25);
        QVERIFY(!w->SelectList.split(',').contains(QStringLiteral("carno")));
        QVERIFY(!w->SelectList.split(',').contains(QStringLiteral("colno")));
    }

    void copyPutsTheSelectedBillIntoTheEntryWindow()
    {
        TForm_SS_History* w = open();
        w->List->selectRow(rowOf(w, 2));
        namedChild<QPushButton>(w, "BitBtn2")->click();
        auto* entry = qobject_cast<TForm_SS_Sale*>(ChildFormContent(main_->findChildForm(TForm_SS_Sale::Caption())));
        QVERIFY(entry);
        QCOMPARE(namedChild<QLineEdit>(entry, "Edit1")->text(), QStringLiteral("苏B34"));
    }

    void theLogOfTheSelectedBillOpens()
    {
        fixture_->db.exec("insert into xt_log(logid,opname,opdate,opcontent,billcode,billid,logflag)values"
                          "(1,'张三','2014-05-20 08:00:00','【新增】单据','B2',2,1)");
        TForm_SS_History* w = open();
        w->List->selectRow(rowOf(w, 2));
        QStringList shown;
        DialogWatch watch;
        auto ran = watch.whenShown<TForm_AA_OperatorLog>([&shown](TForm_AA_OperatorLog* log) {
            shown << log->Model->text(0, 2) << QString::number(log->Model->rowCount());
            log->reject();
        });
        namedChild<QAction>(w, "N6")->trigger();
        QVERIFY(*ran);
        QCOMPARE(shown, (QStringList{QStringLiteral("【新增】单据"), QStringLiteral("1")}));
    }

    void exportWritesEveryRowInTheShownOrder()
    {
        for (int i = 10; i < 60; ++i)
            bill(i, "2014-05-20", QStringLiteral("车%1").arg(i));
        TForm_SS_History* w = open();
        w->Model->setBatchSize(5);
        namedChild<QAction>(w, "RefreshItem")->trigger();
        QVERIFY(w->Model->rowCount() < 53);
        auto* header = namedChild<QTableView>(w, "ListView1")->horizontalHeader();
        header->moveSection(header->visualIndex(1), 0); // 车号 first
        const QString path = fixture_->db.dir() + QStringLiteral("/list.csv");
        fixture_->dialogs.setNextChoice(FileChoice{path, QStringLiteral("CSV 文件 (*.csv)")});
        namedChild<QAction>(w, "ExportItem")->trigger();
        QFile csv(path);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1 + 53);
        QVERIFY(lines[0].contains(QStringLiteral("车号,计量站")));
        QVERIFY(lines[1].startsWith(QStringLiteral("车59,")));
    }

    void escapeClosesTheWindowAndItsTab()
    {
        TForm_SS_History* w = open();
        QTest::keyClick(namedChild<QTableView>(w, "ListView1"), Qt::Key_Escape);
        QTRY_VERIFY(!main_->findChildForm(TForm_SS_History::Caption()));
    }
};

QTEST_MAIN(TestBillHistory)
#include "test_bill_history.moc"
