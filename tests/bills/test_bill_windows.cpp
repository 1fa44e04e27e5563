// The requests other windows make of the bill windows, inside the main
// window as the program shows them.
#include "MainWithBillWindows.h"
#include "bills/BillEditDialog.h"
#include "bills/BillEntryWindow.h"
#include "bills/BillQueryWindow.h"
#include "bills/BillWindows.h"
#include "core/LoggedOperator.h"
#include "shell/MainWindow.h"
#include "shell/PageControlEx.h"
#include "support/NamedChild.h"
#include "support/WindowDriver.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>
#include <memory>

class TestBillWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fixture_;
    std::unique_ptr<MainWindow> main_;

    BillEntryWindow* entry() const
    {
        return qobject_cast<BillEntryWindow*>(
            shell::ChildFormContent(main_->findChildForm(BillEntryWindow::Caption())));
    }

    // What the shell promises after every step: the active child window
    // fills the window area unless it is minimised (the windows behind it
    // are the window area's business), and the highlighted tab is its tab.
    QString shellOutOfStep() const
    {
        QStringList faults;
        QMdiSubWindow* active = main_->MdiArea->currentSubWindow();
        if (active && !active->isMinimized() && !active->isMaximized())
            faults << QStringLiteral("%1 restored at %2x%3")
                          .arg(active->windowTitle())
                          .arg(active->width())
                          .arg(active->height());
        // a minimised window is active only when no other one is open
        if (active && active->isMinimized())
            for (QMdiSubWindow* w : main_->MdiArea->subWindowList())
                if (!w->isMinimized())
                    faults
                        << QStringLiteral("%1 minimised in front of %2").arg(active->windowTitle(), w->windowTitle());
        const QString tab = main_->pageControl->tabText(main_->pageControl->currentIndex());
        if (!active || tab != shell::TabTextOf(active->windowTitle()))
            faults << QStringLiteral("tab %1 highlighted, %2 active").arg(tab, active ? active->windowTitle() : "none");
        return faults.join("; ");
    }

private slots:
    void init()
    {
        fixture_ = std::make_unique<WindowFixture>();
        fixture_->db.exec("insert into ss_sale(saleid,unitname,carno,billcode,billdate,billtime,opname)"
                          "values(5,'三号站','苏B1','OLD-0001','2013-01-02','23:04:05','李四')");
        main_ = ShowMainWithBillWindows(QSize(1000, 700));
        QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    }
    void cleanup()
    {
        main_.reset();
        shell::ClearRegistrations();
        fixture_.reset();
    }

    void entryOpensWithTheProgramFromItsMenuEntry()
    {
        QVERIFY(entry());
        QVERIFY(main_->command("N1")->isEnabled());
        main_->command("N1")->trigger();
        QCOMPARE(main_->MdiArea->subWindowList().size(), 1);
    }

    void copyIntoEntryBringsBackTheMinimisedEntryWindow()
    {
        main_->findChildForm(BillEntryWindow::Caption())->close(); // only minimises it
        QVERIFY(main_->findChildForm(BillEntryWindow::Caption())->isMinimized());
        bills::CopyBillIntoEntry(5);
        QVERIFY(!main_->findChildForm(BillEntryWindow::Caption())->isMinimized());
        QCOMPARE(namedChild<QLineEdit>(entry(), "Edit1")->text(), QStringLiteral("苏B1"));
        QCOMPARE(namedChild<QLineEdit>(entry(), "Edit2")->text(), QStringLiteral("OLD-0001"));
        QCOMPARE(main_->MdiArea->subWindowList().size(), 1);
    }

    void anUntouchedOperatorBoxFollowsTheOperatorSwitch()
    {
        QComboBox* box = namedChild<QComboBox>(entry(), "BoxCZY");
        QCOMPARE(box->currentText(), QStringLiteral("系统管理员"));
        loggedOperator().name = QStringLiteral("李四");
        emit main_->operatorSwitched(QStringLiteral("系统管理员"), QStringLiteral("李四"));
        QCOMPARE(box->currentText(), QStringLiteral("李四"));
        // a name the operator chose stays
        box->setEditText(QStringLiteral("王五"));
        emit main_->operatorSwitched(QStringLiteral("李四"), QStringLiteral("系统管理员"));
        QCOMPARE(box->currentText(), QStringLiteral("王五"));
    }

    void underlinedKeysOfTheEntryWindowWinOverTheMenuBar()
    {
        // "保存新增(&S)" and the menu "系统(&S)" share Alt+S; in the entry
        // window the button's key saves the bill.
        QLineEdit* car = namedChild<QLineEdit>(entry(), "Edit1");
        car->setFocus();
        QTRY_VERIFY(car->hasFocus());
        car->setText(QStringLiteral("苏A9"));
        QTest::keyClick(car, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(fixture_->db.count("ss_sale", "carno='苏A9'"), 1);
        QVERIFY(!main_->menuBar()->activeAction()); // no menu opened
        // Alt+N: "新单(&N)" starts the next bill
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(car->text(), QString());
        QCOMPARE(fixture_->db.count("ss_sale"), 2);
    }

    void everyControlIsWithinReachAtTheMinimumSize()
    {
        main_->showNormal();
        main_->resize(main_->minimumSize());
        QTRY_COMPARE(main_->size(), main_->minimumSize());
        QScrollArea* scroller = main_->findChildForm(BillEntryWindow::Caption())->findChild<QScrollArea*>();
        QVERIFY(scroller);
        for (const char* name : {"BitBtn4", "BitBtn1", "BitBtn2", "BoxPrintStyle", "Edit2", "Edit6", "BoxCZY"}) {
            QWidget* control = namedChild<QWidget>(entry(), name);
            scroller->ensureWidgetVisible(control);
            QVERIFY2(!control->visibleRegion().isEmpty(), name);
            const QRect shown(control->mapTo(scroller->viewport(), QPoint(0, 0)), control->size());
            QVERIFY2(scroller->viewport()->rect().contains(shown), name);
        }
    }

    void escapeMinimisesTheEntryWindowInItsFrame()
    {
        QTest::keyClick(namedChild<QLineEdit>(entry(), "Edit1"), Qt::Key_Escape);
        QVERIFY(main_->findChildForm(BillEntryWindow::Caption())->isMinimized());
    }

    // Esc minimises the entry window; whatever was opened before or after,
    // the window that comes forward is maximised and its tab highlighted.
    void childWindowsStayMaximisedAndTheirTabsFollow_data()
    {
        QTest::addColumn<QStringList>("steps"); // a menu entry, or "Esc" in the entry window
        QTest::newRow("query, then Esc in the entry") << QStringList{"N2", "N1", "Esc"};
        QTest::newRow("Esc in the entry, then the query") << QStringList{"Esc", "N2"};
        QTest::newRow("Esc, query, entry again, Esc") << QStringList{"Esc", "N2", "N1", "Esc"};
        QTest::newRow("query and log, Esc in the entry") << QStringList{"N2", "N15", "N1", "Esc"};
        QTest::newRow("log, then the query") << QStringList{"Esc", "N15", "N2"};
    }
    void childWindowsStayMaximisedAndTheirTabsFollow()
    {
        QFETCH(QStringList, steps);
        main_->showMaximized();
        QTRY_VERIFY(main_->isMaximized());
        QVERIFY(shellOutOfStep().isEmpty());
        for (const QString& step : steps) {
            if (step == "Esc") {
                QLineEdit* car = namedChild<QLineEdit>(entry(), "Edit1");
                car->setFocus();
                QTest::keyClick(car, Qt::Key_Escape);
                QVERIFY(main_->findChildForm(BillEntryWindow::Caption())->isMinimized());
            } else {
                main_->command(step)->trigger();
            }
            QVERIFY2(shellOutOfStep().isEmpty(), qPrintable(step + ": " + shellOutOfStep()));
        }
        // the window in front is never shown below its minimum size
        if (QMdiSubWindow* active = main_->MdiArea->currentSubWindow(); active && !active->isMinimized()) {
            const QSize area = active->findChild<QScrollArea*>()->viewport()->size();
            const QSize least = shell::ChildFormContent(active)->minimumSize();
            QVERIFY2(area.width() >= least.width() && area.height() >= least.height(),
                qPrintable(QStringLiteral("%1x%2").arg(area.width()).arg(area.height())));
        }
    }

    // The menu bar is reached from the keyboard in the entry window too,
    // though its Alt+S saves the bill: F10, and Alt pressed and let go alone,
    // open the first menu.
    void theMenuBarOpensFromTheKeyboard_data()
    {
        QTest::addColumn<QString>("window"); // menu entry of the child window with the focus
        QTest::addColumn<bool>("f10"); // else Alt alone
        QTest::newRow("F10 in the entry window") << "N1" << true;
        QTest::newRow("Alt in the entry window") << "N1" << false;
        QTest::newRow("F10 in the query window") << "N2" << true;
        QTest::newRow("Alt in the query window") << "N2" << false;
    }
    void theMenuBarOpensFromTheKeyboard()
    {
        QFETCH(QString, window);
        QFETCH(bool, f10);
        main_->command(window)->trigger();
        QWidget* focus = QApplication::focusWidget();
        if (window == "N1") {
            focus = namedChild<QLineEdit>(entry(), "Edit1");
            focus->setFocus();
        }
        QTRY_VERIFY(focus && focus->hasFocus());
        QMenuBar* bar = main_->menuBar();
        QVERIFY(!bar->activeAction());
        // through the window system, as a desktop delivers them: the
        // modifiers of a key event are those held before it
        QWindow* desktop = main_->windowHandle();
        if (f10) {
            QTest::keyClick(desktop, Qt::Key_F10);
        } else {
            QTest::keyPress(desktop, Qt::Key_Alt, Qt::NoModifier);
            QTest::keyRelease(desktop, Qt::Key_Alt, Qt::AltModifier);
        }
        QVERIFY(bar->activeAction());
        QCOMPARE(bar->activeAction()->text(), QStringLiteral("系统(&S)"));
        QTRY_VERIFY(bar->activeAction()->menu()->isVisible());
        // the arrow keys walk the menus, Enter opens one, Esc leaves
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(bar->activeAction()->text(), QStringLiteral("基础数据(&J)"));
        QTest::keyClick(bar, Qt::Key_Escape);
        QTRY_VERIFY(!bar->activeAction() || !bar->activeAction()->menu()->isVisible());
        QCOMPARE(fixture_->db.count("ss_sale"), 1); // nothing was saved on the way
    }

    void editBillShowsTheBillAndReportsTheSave()
    {
        DialogWatch watch;
        auto ran = watch.whenShown<BillEditDialog>([](BillEditDialog* dialog) {
            namedChild<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("苏B2"));
            namedChild<QPushButton>(dialog, "BitBtn1")->click();
        });
        QVERIFY(bills::EditBill(5, main_.get()));
        QVERIFY(*ran);
        QCOMPARE(fixture_->db.scalar("select carno from ss_sale where saleid=5"), QStringLiteral("苏B2"));
    }
};

QTEST_MAIN(TestBillWindows)
#include "test_bill_windows.moc"
