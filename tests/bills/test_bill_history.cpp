// "单据查询" inside the main window, driven by object name on a prepared
// database: what it lists, its searches, batch print and delete with the
// failure list, change, copy, the per-bill log and export.
#include "MainWithBillWindows.h"
#include "bills/BillEditDialog.h"
#include "bills/BillEntryWindow.h"
#include "bills/BillLogDialog.h"
#include "bills/BillQueryWindow.h"
#include "bills/BillWindows.h"
#include "bills/FailureListDialog.h"
#include "core/ListModel.h"
#include "core/LoggedOperator.h"
#include "core/ShareDM.h"
#include "db/Connection.h"
#include "printing/PrintBill.h"
#include "shell/MainWindow.h"
#include "store/BillStore.h"
#include "support/ListSelection.h"
#include "support/NamedChild.h"
#include "support/WindowDriver.h"
#include "support/WindowFixture.h"
#include "ui/DialogFocus.h"
#include "ui/ListBinding.h"
#include "ui/ProgressNote.h"
#include "ui/SharedPictures.h"
#include "ui/WidgetSeams.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

// Runs the bill query window inside a real main window, with a new fixture, database and main
// window for each test function and data row. init() inserts five known bills and shows the main
// window; open() then brings up the query window through its menu command. The tests act on child
// widgets found by object name and compare the window's list model, its status panels, the
// database rows and what the fixture's message boxes, printer and file dialogs recorded. Modal
// dialogs block the click that opens them, so their handlers have to be in place before that
// click.
class TestBillHistory : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fixture_;
    // Declared after fixture_, so even without cleanup() the main window would be destroyed before
    // the fixture it works on.
    std::unique_ptr<MainWindow> main_;

    // Inserts straight into ss_sale, so the bill gets no log row and xt_tablekey is not touched.
    // The id also forms the station and bill number: id 3 gives 站3 and B3. The time is the same
    // for all, so bills of one day differ in order by their id.
    void bill(int id, const QString& date, const QString& car, int printed = 0, const QString& weight = QString())
    {
        // Quotes in the car number are doubled for the SQL literal: O'Neil goes in as O''Neil and
        // is stored as O'Neil.
        fixture_->db.exec(QStringLiteral("insert into ss_sale(saleid,unitname,carno,billcode,netweight,billdate,"
                                         "billtime,opname,printqty)values(%1,'站%1','%2','B%1','%3','%4','08:00:00',"
                                         "'张三',%5)")
                              .arg(id)
                              .arg(QString(car).replace(QLatin1Char('\''), QStringLiteral("''")), weight, date)
                              .arg(printed));
    }

    // Opens the window the way an operator does and looks it up by its caption among the main
    // window's child forms. Returns null if no such form is there or it is of another class.
    BillQueryWindow* open()
    {
        main_->command("N2")->trigger();
        auto* window
            = qobject_cast<BillQueryWindow*>(shell::ChildFormContent(main_->findChildForm(BillQueryWindow::Caption())));
        if (window)
            QTest::qWaitForWindowExposed(window);
        return window;
    }

    // The saleid values in row order. It reads the list to its end first, so a test that needs a
    // half-read list must look at the model before calling this.
    static QList<int> keys(BillQueryWindow* w)
    {
        w->Model->fetchAll();
        QList<int> list;
        for (int r = 0; r < w->Model->rowCount(); ++r)
            list << w->Model->hidden(r, QStringLiteral("saleid")).toInt();
        return list;
    }

    // Zero-based row of a bill, or -1 if it is not listed. Like keys() it reads the whole list,
    // and the result holds only until rows are removed or reloaded.
    static int rowOf(BillQueryWindow* w, int key) { return int(keys(w).indexOf(key)); }

    static QString panel(BillQueryWindow* w, const char* name) { return namedChild<QLabel>(w, name)->text(); }

    // Choosing the index that is already current emits no currentIndexChanged, so such a call
    // cannot be used to force a reload.
    static void choose(QComboBox* box, int index) { box->setCurrentIndex(index); }

    // Captions in the model's own column order, so the position of a caption can be passed to
    // Model->text() as a column, even after sections were moved on screen.
    static QStringList headers(BillQueryWindow* w)
    {
        QStringList captions;
        for (int c = 0; c < w->Model->columnCount(); ++c)
            captions << w->Model->headerData(c, Qt::Horizontal).toString();
        return captions;
    }

private slots:
    // Called once for the whole run, before the first init(), and cleanup() does nothing to undo
    // it.
    void initTestCase() { ui::ReturnFocusAfterDialogs(); }

    // The order matters: bill() needs the fixture's database, and the bills are in place before a
    // window can read them. Bills 1, 2 and 5 are of today, 3 of yesterday and 4 of the same day
    // last year. Bill 2 alone counts as printed, and 12 occurs in the car numbers of 1, 3 and 4.
    void init()
    {
        fixture_ = std::make_unique<WindowFixture>(); // today is 2014-05-20
        ui::CreateSharedForms();
        bill(1, "2014-05-20", "苏A12", 0, "10");
        bill(2, "2014-05-20", "苏B34", 1, "2.5");
        bill(3, "2014-05-19", "苏C12");
        bill(4, "2013-05-20", "苏D12");
        bill(5, "2014-05-20", "O'Neil");
        main_ = ShowMainWithBillWindows(QSize(1100, 700));
        // The focus and key tests need an active window; without one hasFocus() stays false.
        QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    }
    void cleanup()
    {
        // The window goes while the fixture's database still exists. The registrations live
        // outside main_, so they are cleared separately before the next init() shows a main window
        // again.
        main_.reset();
        shell::ClearRegistrations();
        fixture_.reset();
    }

    void opensOnTodaysBillsNewestFirst()
    {
        QVERIFY(main_->command("N2")->isEnabled());
        BillQueryWindow* w = open();
        QVERIFY(w);
        QCOMPARE(keys(w), (QList<int>{5, 2, 1}));
        QCOMPARE(namedChild<QComboBox>(w, "ComboBox2")->currentText(), QStringLiteral("今日业务"));
        QCOMPARE(namedChild<QComboBox>(w, "ComboBox1")->currentText(), QStringLiteral("按计量站查询"));
        // Focus arrives through the event loop, hence the retrying check here and on the total
        // below.
        QTRY_VERIFY(namedChild<QLineEdit>(w, "Edit1")->hasFocus());
        QTRY_COMPARE(panel(w, "PanelTotal"), QStringLiteral("总记录：3"));
        // The panel counts rows from 1, so the first row, bill 5, reads as 1.
        QCOMPARE(panel(w, "PanelCurrent"), QStringLiteral("当前行：1"));
        QCOMPARE(w->List->CurrentKey, 5);
        QCOMPARE(namedChild<QComboBox>(w, "BoxPrintStyle")->currentText(), QStringLiteral("计量单"));
        QVERIFY(namedChild<QAction>(w, "N9")->isEnabled()); // the grid column dialog (tests/settings)
    }

    // Period 1 compares month and year: bill 3 of 19 May 2014 comes in, bill 4 of 20 May 2013 does
    // not. Period 2 has no date limit and brings in bill 4.
    void thisMonthIsTheMonthOfThisYear()
    {
        BillQueryWindow* w = open();
        choose(namedChild<QComboBox>(w, "ComboBox2"), 1);
        QCOMPARE(keys(w), (QList<int>{5, 3, 2, 1})); // not bill 4 of May last year
        choose(namedChild<QComboBox>(w, "ComboBox2"), 2);
        QCOMPARE(keys(w), (QList<int>{5, 4, 3, 2, 1}));
    }

    // period is an index into ComboBox2 and field an index into ComboBox1. The text may stand
    // anywhere in the value: 12 finds 苏A12, 苏C12 and 苏D12. All bill numbers contain B, so in that
    // row the month alone decides, and it drops bill 4.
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
        BillQueryWindow* w = open();
        choose(namedChild<QComboBox>(w, "ComboBox2"), period);
        choose(namedChild<QComboBox>(w, "ComboBox1"), field);
        QLineEdit* edit = namedChild<QLineEdit>(w, "Edit1");
        edit->setText(text);
        // Return in the search box starts the search, without a click on the button.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(keys(w), expected);
        // The text is still there with the cursor behind it: for 12 the position is 2, where a box
        // cleared by the search would give 0.
        QCOMPARE(edit->cursorPosition(), text.size());
    }

    // Bill 6 is inserted after the list was loaded and works as a probe: it can appear only
    // through a new read. Its absence after the first click shows that no read took place, its
    // presence after the second that one did.
    void showAllSearchesOnlyWithAnEmptyText()
    {
        BillQueryWindow* w = open();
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

    // Bill 7 is added behind the window's back, so it can be listed only if F5 read the database
    // again.
    void refreshReadsNewBills()
    {
        BillQueryWindow* w = open();
        bill(7, "2014-05-20", "苏F1");
        QTableView* list = namedChild<QTableView>(w, "ListView1");
        list->setFocus();
        // The key is sent once the list really has the focus, as it would be for an operator
        // pressing F5 there.
        QTRY_VERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_F5);
        QCOMPARE(keys(w), (QList<int>{7, 5, 2, 1}));
    }

    void deletingWithNothingCheckedOrSelectedDoesNothing()
    {
        BillQueryWindow* w = open();
        // Opening the window makes bill 5 current, so the selection model has to be emptied,
        // current index included, before there is nothing to delete.
        namedChild<QTableView>(w, "ListView1")->selectionModel()->clear();
        namedChild<QPushButton>(w, "BitBtn3")->click();
        // Not even the confirmation question may appear.
        QVERIFY(fixture_->boxes.shown().isEmpty());
        QCOMPARE(fixture_->db.count("ss_sale"), 5);
    }

    // Checks rows 1 and 4, counted from 0, of 6, 5, 4, 3, 2, 1, which are bills 5 and 2. A batch
    // that deleted from the top without allowing for shifted rows would hit the wrong bill for the
    // second one.
    void deletingRowsTwoAndFiveOfSixRemovesExactlyThose()
    {
        bill(6, "2014-05-20", "苏E1");
        BillQueryWindow* w = open();
        choose(namedChild<QComboBox>(w, "ComboBox2"), 2);
        QCOMPARE(keys(w), (QList<int>{6, 5, 4, 3, 2, 1}));
        w->Model->setChecked(1, true); // bill 5
        w->Model->setChecked(4, true); // bill 2
        QCOMPARE(panel(w, "PanelChecked"), QStringLiteral("已勾选：2"));
        // Bill 3 is selected but not checked. It must survive, since checked bills take precedence
        // over the current row.
        w->List->selectRow(3);
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        namedChild<QPushButton>(w, "BitBtn3")->click();
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("是否确定删除？")});
        QCOMPARE(keys(w), (QList<int>{6, 4, 3, 1}));
        QCOMPARE(fixture_->db.count("ss_sale"), 4);
        // last first, each with its log row
        QCOMPARE(fixture_->db.column("select billcode from xt_log where opcontent='【删除】单据' order by logid"),
            (QStringList{"B2", "B5"}));
        // CurrentRow counts from 1, unlike selectRow(): after the delete the first row, bill 6, is
        // current, not bill 3 that was selected before.
        QCOMPARE(w->List->CurrentRow, 1);
        QCOMPARE(w->List->CurrentKey, 6);
        QCOMPARE(panel(w, "PanelChecked"), QStringLiteral("已勾选：0"));
        // Four bills are left, but this panel keeps the number found when the list was loaded.
        QCOMPARE(panel(w, "PanelTotal"), QStringLiteral("总记录：6")); // until the next load
    }

    // The first delete and the save both have to succeed while the list query is only partly read.
    // keys() is not called until the end because it would finish that read and remove the
    // condition under test.
    void aListStillBeingReadLetsThisStationDeleteAndSave()
    {
        BillQueryWindow* w = open();
        choose(namedChild<QComboBox>(w, "ComboBox2"), 2);
        w->Model->setBatchSize(2);
        // The list was already read with the former batch size; reading it again with batches of
        // two leaves rows of the five unread.
        namedChild<QAction>(w, "RefreshItem")->trigger();
        QVERIFY(w->Model->canFetchMore(QModelIndex())); // its cursor is open on the list connection
        w->List->selectRow(0);
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        namedChild<QPushButton>(w, "BitBtn3")->click();
        QCOMPARE(fixture_->db.count("ss_sale", "saleid=5"), 0);
        fixture_->db.exec("delete from xt_tablekey where tablename='ss_sale'"); // the bills above came in by hand
        // Puts the stored maximum key at 100, clear of the ids 1 to 5 that bill() inserted without
        // touching this table.
        fixture_->db.exec("insert into xt_tablekey(tablename,maxkey)values('ss_sale',100)");
        BillValues bill;
        bill.texts.insert(QStringLiteral("carno"), QStringLiteral("苏G1"));
        bill.billdate = QDate(2014, 5, 20);
        const NewBillResult saved = SaveNewBill(ProgramConnection(), bill);
        QVERIFY2(saved.saleId > 0, qPrintable(saved.error));
        // The new bill is in the database but not here, because the remaining rows come from the
        // query started before it was saved. Bill 5 is gone because its row was deleted.
        QCOMPARE(keys(w), (QList<int>{4, 3, 2, 1})); // the rest of the list as it was read
    }

    void aFailingDeleteIsListedWithItsNumberAndStays()
    {
        // The database itself refuses the delete of bill 3, so the other four show that one
        // failure does not end the batch.
        fixture_->db.refuseDeletes("ss_sale", "old.saleid=3");
        BillQueryWindow* w = open();
        choose(namedChild<QComboBox>(w, "ComboBox2"), 2);
        w->List->checkAll();
        QCOMPARE(panel(w, "PanelChecked"), QStringLiteral("已勾选：5"));
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        QString listed;
        DialogWatch watch;
        // Registered before the click: the click returns only after the failure list has been
        // closed, so nothing placed after it could answer the dialog.
        auto ran = watch.whenShown<FailureListDialog>([&listed](FailureListDialog* d) {
            listed = namedChild<QPlainTextEdit>(d, "Memo1")->toPlainText();
            namedChild<QPushButton>(d, "BitBtn3")->click();
        });
        namedChild<QPushButton>(w, "BitBtn3")->click();
        QVERIFY(*ran);
        QCOMPARE(listed, QStringLiteral("B3：删除失败！"));
        QCOMPARE(keys(w), QList<int>{3});
        // The failed bill keeps its check mark while the deleted rows are gone, so the same
        // command could be given again for just that bill.
        QVERIFY(w->Model->isChecked(0));
        QCOMPARE(w->List->CheckedCount(), 1);
        QCOMPARE(fixture_->db.count("xt_log", "billid=3"), 0); // its log row went with it
        QCOMPARE(fixture_->db.count("xt_log", "opcontent='【删除】单据'"), 4);
    }

    // Each of the two commands is answered with a message instead of being carried out, which
    // makes two texts. The operator type is set before the window opens.
    void clerksMayNotDeleteOrChange()
    {
        loggedOperator().type = QStringLiteral("录入人");
        BillQueryWindow* w = open();
        namedChild<QPushButton>(w, "BitBtn3")->click();
        namedChild<QAction>(w, "N5")->trigger();
        QCOMPARE(fixture_->boxes.texts().size(), 2);
        QVERIFY(fixture_->boxes.texts()[0].contains(QStringLiteral("您没有此项权限")));
        QCOMPARE(fixture_->db.count("ss_sale"), 5);
    }

    void aPrintedBillShowsItsImageAndAsksBeforeAChange()
    {
        BillQueryWindow* w = open();
        const int printed = rowOf(w, 2);
        // The printed mark is the decoration of the first column: bill 2 has printqty 1 and shows
        // it, bill 1 has 0 and shows none.
        QVERIFY(w->Model->data(w->Model->index(printed, 0), Qt::DecorationRole).isValid());
        QVERIFY(!w->Model->data(w->Model->index(rowOf(w, 1), 0), Qt::DecorationRole).isValid());

        w->List->selectRow(printed);
        // Answering No must leave it at the question. The answer is queued beforehand because the
        // box is asked while trigger() is still running.
        fixture_->boxes.setNextAnswer(MessageButton::No);
        namedChild<QAction>(w, "N5")->trigger();
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("单据已被打印，是否确定再次修改？")});

        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        DialogWatch watch;
        auto ran = watch.whenShown<BillEditDialog>([](BillEditDialog* dialog) {
            namedChild<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("苏B99"));
            namedChild<QPushButton>(dialog, "BitBtn1")->click();
        });
        QTableView* list = namedChild<QTableView>(w, "ListView1");
        const QPoint at = list->visualRect(w->Model->index(printed, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at); // the press a double-click follows
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        // On failure the recorded box texts are printed, which tells a wrong or unexpected
        // question from an edit window that never opened.
        QVERIFY2(*ran, qPrintable(fixture_->boxes.texts().join('|')));
        const int car = int(headers(w).indexOf(QStringLiteral("车号")));
        // The row number found before the edit still fits, because the row is updated where it
        // stands and the list is not read anew.
        QCOMPARE(w->Model->text(printed, car), QStringLiteral("苏B99")); // refreshed in place
        QCOMPARE(w->List->CurrentKey, 2);
    }

    // However a row is chosen, it is the current bill: 修改单据, 操作日志,
    // 复制单据 and 删除 act on it (删除 on a checked bill if there is one).
    void theCommandsActOnTheRowChosen_data() { addSelectionChanges(); }
    // The helper changes the selection in the way the data row names and reports the row that
    // should now be current, and the checked row or -1 if none is checked. The commands that
    // change nothing run first and the delete last, so that row numbers and the stored car number
    // stay valid until then.
    void theCommandsActOnTheRowChosen()
    {
        QFETCH(SelectionChange, change);
        BillQueryWindow* w = open();
        choose(namedChild<QComboBox>(w, "ComboBox2"), 2); // all five bills
        int row = -1;
        int checked = -1;
        changeSelection(w->List, QStringLiteral("saleid"), change, &row, &checked);
        // A failed check inside the helper returns from the helper alone, so the test has to stop
        // itself here before it uses row.
        if (QTest::currentTestFailed())
            return;
        const int key = keys(w).at(row);
        const QString printedQuestion = QStringLiteral("单据已被打印，是否确定再次修改？");

        // Bill 2 is the one with a print count, so an answer is queued for it alone; for the
        // others the question must not come, as checked below.
        if (key == 2) // the printed bill
            fixture_->boxes.setNextAnswer(MessageButton::Yes);
        DialogWatch watch;
        int edited = 0;
        auto editing = watch.whenShown<BillEditDialog>([&edited](BillEditDialog* d) {
            edited = d->EditSaleId;
            // Rejecting leaves the bill unchanged for the steps that follow.
            d->reject();
        });
        namedChild<QAction>(w, "N5")->trigger();
        QVERIFY(*editing);
        QCOMPARE(edited, key);
        QCOMPARE(fixture_->boxes.texts().contains(printedQuestion), key == 2);

        int logged = 0;
        auto log = watch.whenShown<BillLogDialog>([&logged](BillLogDialog* d) {
            logged = d->LogBillId;
            d->reject();
        });
        namedChild<QAction>(w, "N6")->trigger();
        QVERIFY(*log);
        QCOMPARE(logged, key);

        namedChild<QPushButton>(w, "BitBtn2")->click();
        auto* entry
            = qobject_cast<BillEntryWindow*>(shell::ChildFormContent(main_->findChildForm(BillEntryWindow::Caption())));
        QVERIFY(entry);
        // The expected car number is read from the database by key, so the check holds whichever
        // row the data row chose.
        QCOMPARE(namedChild<QLineEdit>(entry, "Edit1")->text(),
            fixture_->db.scalar(QStringLiteral("select carno from ss_sale where saleid=%1").arg(key)));

        // the batch commands act on the checked bill, else on the current one
        const int deleted = checked >= 0 ? keys(w).at(checked) : key;
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        namedChild<QPushButton>(w, "BitBtn3")->click();
        QCOMPARE(fixture_->db.count("ss_sale", QStringLiteral("saleid=%1").arg(deleted)), 0);
        // Exactly one bill is gone: with a checked bill, the current one must still be there.
        QCOMPARE(fixture_->db.count("ss_sale"), 4);
    }

    // Bill 5 is current while bill 1 is double-clicked. The text shown in the edit window and the
    // two stored car numbers tell whether the clicked bill or the formerly current one was
    // changed.
    void aDoubleClickChangesTheBillClickedAndRefreshesItsRow()
    {
        BillQueryWindow* w = open(); // today's bills 5, 2, 1; bill 5 is current
        QCOMPARE(w->List->CurrentKey, 5);
        const int row = rowOf(w, 1);
        QString shown;
        DialogWatch watch;
        auto ran = watch.whenShown<BillEditDialog>([&shown](BillEditDialog* d) {
            shown = namedChild<QLineEdit>(d, "Edit1")->text();
            namedChild<QLineEdit>(d, "Edit1")->setText(QStringLiteral("苏A99"));
            namedChild<QPushButton>(d, "BitBtn1")->click();
        });
        QTableView* list = namedChild<QTableView>(w, "ListView1");
        const QPoint at = list->visualRect(w->Model->index(row, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at); // the press a double-click follows
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(*ran);
        QCOMPARE(shown, QStringLiteral("苏A12"));
        QVERIFY(fixture_->boxes.shown().isEmpty()); // bill 1 was never printed
        QCOMPARE(fixture_->db.scalar("select carno from ss_sale where saleid=1"), QStringLiteral("苏A99"));
        QCOMPARE(fixture_->db.scalar("select carno from ss_sale where saleid=5"), QStringLiteral("O'Neil"));
        const int car = int(headers(w).indexOf(QStringLiteral("车号")));
        QCOMPARE(w->Model->text(row, car), QStringLiteral("苏A99")); // its row, refreshed in place
        QCOMPARE(w->Model->text(rowOf(w, 5), car), QStringLiteral("O'Neil"));
        QCOMPARE(w->List->CurrentKey, 1);
        // Bill 1 is at index 2 of 5, 2, 1, so the panel reads 3.
        QCOMPARE(panel(w, "PanelCurrent"), QStringLiteral("当前行：%1").arg(row + 1));
    }

    // A double-click on a printed bill: the question, then the edit window
    // closed with Esc. The keyboard is back on the list: F5 reads a new bill.
    void theKeyboardComesBackAfterTheQuestionAndTheEditWindow()
    {
        BillQueryWindow* w = open();
        QTableView* list = namedChild<QTableView>(w, "ListView1");
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        // From here to the restore below, questions go to a real message box instead of the
        // fixture's recorder, because a recorded box would never take the focus away from the
        // list.
        ui::InstallWidgetSeams();
        setMessageBoxes(nullptr); // the real question box
        QString question;
        DialogWatch watch;
        // Both handlers are set up before the double-click, which returns only when the question
        // and then the edit window have been closed.
        auto answered = watch.whenShown<QMessageBox>([&question](QMessageBox* box) {
            question = box->text();
            QTest::keyClick(box, Qt::Key_Y);
        });
        int edited = 0;
        auto closed = watch.whenShown<BillEditDialog>([&edited](BillEditDialog* d) {
            edited = d->EditSaleId;
            QTest::keyClick(d, Qt::Key_Escape);
        });
        const QPoint at = list->visualRect(w->Model->index(rowOf(w, 2), 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at); // the press a double-click follows
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        // Put back before the first check: a failing check leaves the function at once and would
        // otherwise skip this.
        setMessageBoxes(&fixture_->boxes);
        setDefaultMessageBoxes(nullptr);
        QVERIFY(*answered);
        QCOMPARE(question, QStringLiteral("单据已被打印，是否确定再次修改？"));
        QVERIFY(*closed);
        QCOMPARE(edited, 2);

        QTRY_COMPARE(QApplication::focusWidget(), list);
        QCOMPARE(QApplication::activeWindow(), main_.get());
        bill(7, "2014-05-20", "苏F1");
        // Sent to whatever widget has the focus, not to the list by name, so the reload proves
        // that the keyboard really came back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(keys(w), (QList<int>{7, 5, 2, 1}));
    }

    // Bill 1 is checked before bill 5, yet 5 is logged first: the printing follows the rows of the
    // list, not the order of checking.
    void printsTheCheckedBillsFirstToLast()
    {
        QVERIFY(fixture_->writePrintTemplate());
        BillQueryWindow* w = open();
        const int one = rowOf(w, 1);
        const int five = rowOf(w, 5);
        w->Model->setChecked(one, true);
        w->Model->setChecked(five, true);
        namedChild<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(fixture_->printer.prints.size(), 2);
        QCOMPARE(fixture_->db.column("select billid from xt_log where opcontent='【打印】单据' order by logid"),
            (QStringList{"5", "1"}));
        // The mark appears on the row without a reload.
        QVERIFY(w->Model->data(w->Model->index(one, 0), Qt::DecorationRole).isValid());
    }

    // A print that did not happen (the style's template file is gone, the
    // printer took nothing) leaves the bill as it was: not counted, not
    // logged, not marked printed; the batch ends at the first such bill.
    void aPrintThatDidNotHappenLeavesTheBillUnprinted_data()
    {
        QTest::addColumn<bool>("templateThere");
        QTest::addColumn<bool>("printerWorks");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("printerAsked");
        // Without a template the printer is not even asked, and the operator gets one message for
        // the two checked bills.
        QTest::newRow("template file missing") << false << true << QStringList{printing::MissingTemplateMessage()} << 0;
        // The printer is asked once although two bills are checked, because the batch ends at the
        // first one that fails. No message box is expected here.
        QTest::newRow("printer takes nothing") << true << false << QStringList{} << 1;
    }

    void aPrintThatDidNotHappenLeavesTheBillUnprinted()
    {
        QFETCH(bool, templateThere);
        QFETCH(bool, printerWorks);
        QFETCH(QStringList, messages);
        QFETCH(int, printerAsked);
        if (templateThere)
            QVERIFY(fixture_->writePrintTemplate());
        loggedOperator().printPreview = false;
        fixture_->printer.printerWorks = printerWorks;
        int asked = 0;
        // Counts attempts, while prints holds the finished ones, so a refused print gives 1
        // attempt and 0 prints. The callback refers to a local variable and is therefore dropped
        // further down, before that variable goes away.
        fixture_->printer.whilePrinting = [&asked] { ++asked; };
        BillQueryWindow* w = open();
        const int one = rowOf(w, 1);
        const int five = rowOf(w, 5);
        w->Model->setChecked(one, true);
        w->Model->setChecked(five, true);
        QTest::mouseClick(namedChild<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(fixture_->boxes.texts(), messages);
        QCOMPARE(asked, printerAsked);
        QVERIFY(fixture_->printer.prints.isEmpty());
        QCOMPARE(fixture_->db.count("xt_log", "opcontent='【打印】单据'"), 0);
        QCOMPARE(fixture_->db.column("select printqty from ss_sale where saleid in (1,5) order by saleid"),
            (QStringList{"0", "0"}));
        for (int row : {one, five})
            QVERIFY(!w->Model->data(w->Model->index(row, 0), Qt::DecorationRole).isValid());
        fixture_->printer.whilePrinting = nullptr;

        // and the change asks nothing about a print
        w->List->selectRow(one);
        DialogWatch watch;
        // No answer is queued: had the bill been counted as printed, the question would show up as
        // an extra text in the check below.
        auto ran = watch.whenShown<BillEditDialog>([](BillEditDialog* dialog) { dialog->close(); });
        namedChild<QAction>(w, "N5")->trigger();
        QVERIFY(*ran);
        QCOMPARE(fixture_->boxes.texts(), messages);
    }

    // Another station holds the database while bills are deleted (a second
    // connection in a write transaction, taken after the first bill): the
    // progress note says so while the next bill waits, and the operator may
    // stop there. Bills deleted stay deleted, each in its own transaction;
    // the failure list lists every bill not deleted.
    void aBusyDatabaseIsToldAndTheDeleteCanBeStopped_data()
    {
        // Deletion runs from the last row up, so bill 1 of 5, 2, 1 is gone before the database is
        // taken, and 2 and 5 are left in that order. Stopping and running out of time leave the
        // same bills but different texts; letting go deletes all three and gives no list.
        QTest::addColumn<QString>("whenBusy"); // what happens once the note says so
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<QString>("listed");
        const QString stopped = QStringLiteral("B2：未删除（已停止）\nB5：未删除（已停止）");
        QTest::newRow("stop button") << "stop" << QList<int>{5, 2} << stopped;
        QTest::newRow("Esc on the note") << "escape" << QList<int>{5, 2} << stopped;
        QTest::newRow("the other station lets go") << "release" << QList<int>{} << QString();
        QTest::newRow("the wait runs out")
            << "wait" << QList<int>{5, 2} << QStringLiteral("B2：删除失败！\nB5：删除失败！");
    }

    void aBusyDatabaseIsToldAndTheDeleteCanBeStopped()
    {
        QFETCH(QString, whenBusy);
        QFETCH(QList<int>, left);
        QFETCH(QString, listed);
        // The wait ends after 1000 ms on the program's connection, so the row in which nobody lets
        // go finishes soon.
        ShareDM1->ShareConn.setLockWait(1000); // instead of half a minute
        db::Connection other;
        other.setConnectionString(fixture_->db.connectionString());
        other.open();
        BillQueryWindow* w = open();
        QCOMPARE(keys(w), (QList<int>{5, 2, 1}));
        w->List->checkAll();
        // the other station takes the database once bill 1 is deleted
        QProgressBar* bar = TheProgressNote->progressBar;
        // The bar reaching 1 marks the moment between the first and the second bill, which fixes
        // the point of the lock without relying on time.
        auto taken = connect(bar, &QProgressBar::valueChanged, [&other](int value) {
            if (value == 1)
                other.beginTrans();
        });
        bool sawBusy = false;
        // The timers fire while the click on the delete button is still running, which is the only
        // time the note can be watched and answered.
        QTimer onBusy;
        onBusy.setInterval(10);
        connect(&onBusy, &QTimer::timeout, [&] {
            // sawBusy lets this act once: the timer comes back every 10 ms, and a second commit or
            // a second click must not follow the first.
            if (sawBusy || !TheProgressNote->isVisible()
                || !TheProgressNote->textLabel->text().contains(QStringLiteral("其他站点正在使用数据库")))
                return;
            sawBusy = true;
            QVERIFY(TheProgressNote->stopButton->isVisible());
            if (whenBusy == "stop")
                QTest::mouseClick(TheProgressNote->stopButton, Qt::LeftButton);
            else if (whenBusy == "escape")
                QTest::keyClick(TheProgressNote, Qt::Key_Escape);
            else if (whenBusy == "release")
                other.commitTrans();
        });
        onBusy.start();
        // the failure list, answered by a watcher that ends with this test
        bool failureList = false;
        QString shown;
        QTimer answer;
        answer.setInterval(10);
        // Polls for the dialog because it may rightly never come, as in the row where the lock is
        // released. failureList records whether it did and is checked against the expected text.
        connect(&answer, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<FailureListDialog*>(top); d && d->isVisible()) {
                    failureList = true;
                    shown = namedChild<QPlainTextEdit>(d, "Memo1")->toPlainText();
                    namedChild<QPushButton>(d, "BitBtn3")->click();
                }
        });
        answer.start();
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        QTest::mouseClick(namedChild<QPushButton>(w, "BitBtn3"), Qt::LeftButton);
        onBusy.stop();
        answer.stop();
        // The bar outlives this test function, while the handler refers to the local connection,
        // so the link is cut before that connection goes out of scope.
        disconnect(taken);
        // Still open unless the release row committed it; ended here so that the lock is gone
        // before the checks.
        if (other.inTransaction())
            other.rollbackTrans();

        QVERIFY(sawBusy);
        QCOMPARE(failureList, !listed.isEmpty());
        QCOMPARE(shown, listed);
        QCOMPARE(keys(w), left);
        // The date leaves bills 3 and 4 out, and the descending order matches left: 5, 2 becomes
        // "5", "2".
        QCOMPARE(fixture_->db.column("select saleid from ss_sale where billdate='2014-05-20' order by saleid desc"),
            [&left] {
                QStringList ids;
                for (int id : left)
                    ids << QString::number(id);
                return ids;
            }());
        // One log row per deleted bill: 3 - 2 = 1 where two are left, 3 where none is. The bills
        // not deleted leave no log row behind.
        QCOMPARE(fixture_->db.count("xt_log", "opcontent='【删除】单据'"), 3 - int(left.size()));
        QVERIFY(!TheProgressNote->isVisible());
    }

    // The styles are removed before the window opens, so it starts with none to choose from.
    void printingWithoutStylesSaysSo()
    {
        fixture_->db.exec("delete from pr_printcfg");
        BillQueryWindow* w = open();
        namedChild<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("请先在打印配置中添加打印样式！")});
        QVERIFY(fixture_->printer.prints.isEmpty());
    }

    // Width 0 takes 车号 out of both the headings and the query. colno is given width 40, so its
    // absence cannot come from the width rule.
    void aHiddenColumnIsNeitherShownNorReadAndColnoIsNoColumn()
    {
        fixture_->db.exec("update g_config set colwidth=0 where colname='carno'");
        fixture_->db.exec("insert into g_config(recid,gridname,colname,colcaption,colwidth,colno,alignment)"
                          "values(99,'单据查询主表','colno','序号',40,0,0)");
        BillQueryWindow* w = open();
        QVERIFY(!headers(w).contains(QStringLiteral("车号")));
        QVERIFY(!headers(w).contains(QStringLiteral("序号")));
        QCOMPARE(headers(w).first(), QStringLiteral("计量站"));
        QCOMPARE(headers(w).size(), 25);
        // Split into whole names, so a longer column name that contains carno would not be
        // mistaken for it.
        QVERIFY(!w->SelectList.split(',').contains(QStringLiteral("carno")));
        QVERIFY(!w->SelectList.split(',').contains(QStringLiteral("colno")));
    }

    // Bill 5 is current on opening, so finding the car number of bill 2 shows that the copy
    // follows the selection.
    void copyPutsTheSelectedBillIntoTheEntryWindow()
    {
        BillQueryWindow* w = open();
        w->List->selectRow(rowOf(w, 2));
        namedChild<QPushButton>(w, "BitBtn2")->click();
        auto* entry
            = qobject_cast<BillEntryWindow*>(shell::ChildFormContent(main_->findChildForm(BillEntryWindow::Caption())));
        QVERIFY(entry);
        QCOMPARE(namedChild<QLineEdit>(entry, "Edit1")->text(), QStringLiteral("苏B34"));
    }

    // bill() writes no log, so the one row is inserted here with billid 2. The row count of 1 and
    // the content in column 2 show that exactly this row was read.
    void theLogOfTheSelectedBillOpens()
    {
        fixture_->db.exec("insert into xt_log(logid,opname,opdate,opcontent,billcode,billid,logflag)values"
                          "(1,'张三','2014-05-20 08:00:00','【新增】单据','B2',2,1)");
        BillQueryWindow* w = open();
        w->List->selectRow(rowOf(w, 2));
        QStringList shown;
        DialogWatch watch;
        auto ran = watch.whenShown<BillLogDialog>([&shown](BillLogDialog* log) {
            shown << log->Model->text(0, 2) << QString::number(log->Model->rowCount());
            log->reject();
        });
        namedChild<QAction>(w, "N6")->trigger();
        QVERIFY(*ran);
        QCOMPARE(shown, (QStringList{QStringLiteral("【新增】单据"), QStringLiteral("1")}));
    }

    void exportWritesEveryRowInTheShownOrder()
    {
        // Fifty more bills of today, ids 10 to 59, make 53 with bills 1, 2 and 5.
        for (int i = 10; i < 60; ++i)
            bill(i, "2014-05-20", QStringLiteral("车%1").arg(i));
        BillQueryWindow* w = open();
        w->Model->setBatchSize(5);
        namedChild<QAction>(w, "RefreshItem")->trigger();
        // The list must be only partly read at this point, so the export has to fetch the
        // remaining rows itself.
        QVERIFY(w->Model->rowCount() < 53);
        auto* header = namedChild<QTableView>(w, "ListView1")->horizontalHeader();
        // moveSection() takes screen positions, so the model column 1 is first translated into its
        // present position and then moved to the front.
        header->moveSection(header->visualIndex(1), 0); // 车号 first
        const QString path = fixture_->db.dir() + QStringLiteral("/list.csv");
        fixture_->dialogs.setNextChoice(FileChoice{path, QStringLiteral("CSV 文件 (*.csv)")});
        namedChild<QAction>(w, "ExportItem")->trigger();
        QFile csv(path);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // One heading line and 53 bills; the empty piece after a final line break is skipped by
        // the split.
        QCOMPARE(lines.size(), 1 + 53);
        QVERIFY(lines[0].contains(QStringLiteral("车号,计量站")));
        // The newest bill, id 59, comes first, and its line begins with the car number because
        // that column was moved to the front.
        QVERIFY(lines[1].startsWith(QStringLiteral("车59,")));
    }

    // The form is looked up by its caption again until it is gone, since closing may finish only
    // in the event loop. w is not used after the key.
    void escapeClosesTheWindowAndItsTab()
    {
        BillQueryWindow* w = open();
        QTest::keyClick(namedChild<QTableView>(w, "ListView1"), Qt::Key_Escape);
        QTRY_VERIFY(!main_->findChildForm(BillQueryWindow::Caption()));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestBillHistory)
#include "test_bill_history.moc"
