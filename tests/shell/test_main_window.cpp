// The main window on a prepared database: title, status bar, tab strip with
// child windows, rights, operator switch, exit question and exit backup.
#include "support/ScriptedMessageBoxes.h"
#include "support/TestDatabase.h"
#include "support/WindowDriver.h"

#include "access/LoginDialog.h"
#include "base/Clock.h"
#include "basedata/CompanyInfoDialog.h"
#include "core/Company.h"
#include "core/InstallSettings.h"
#include "core/Installation.h"
#include "core/LoggedOperator.h"
#include "core/MainWindowState.h"
#include "core/ShareDM.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "shell/AboutDialog.h"
#include "shell/ExitBackup.h"
#include "shell/MainWindow.h"
#include "shell/PageControlEx.h"
#include "shell/StatusPanels.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace {
const QString Entry = QStringLiteral("单据录入");
const QString Query = QStringLiteral("单据查询");
const QString Staff = QStringLiteral("员工目录");
const QString SysLog = QStringLiteral("系统日志");
// Six blanks follow the caption on the tab of a window that can be closed, where the strip's close
// button SpdClose lies. The entry window's tab goes without them.
const QString Pad = QStringLiteral("      ");

QWidget* makeWindow() { return new QWidget; }

// Fills the program-wide register of child windows. Call it before showMain(): the window opens
// its openAtStart kind while it is being shown, and it enables the menu entries of the kinds it
// finds.
void registerKinds()
{
    shell::ClearRegistrations();
    // closeMinimises turns a close of this window into a minimise, so its tab stays. openAtStart
    // makes it the first tab without a command.
    shell::RegisterChildForm(
        {.caption = Entry, .menuEntry = "N1", .create = makeWindow, .closeMinimises = true, .openAtStart = true});
    shell::RegisterChildForm({.caption = Query, .menuEntry = "N2", .create = makeWindow});
    shell::RegisterChildForm({.caption = Staff, .menuEntry = "N37", .create = makeWindow});
    shell::RegisterChildForm({.caption = SysLog, .menuEntry = "N15", .create = makeWindow});
}
} // namespace

// Each test builds its own MainWindow on a new TestDatabase, mostly through showMain(), and works
// it by commands, mouse events or direct calls. Operator, window state and registrations are
// program-wide, so init() sets them back. Dialogs are answered by a DialogWatch and message boxes
// by answers queued beforehand, because the triggering call returns after the answer.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<ScriptedMessageBoxes> boxes;
    std::unique_ptr<FixedClock> clock;
    // Makes *clock the program clock as long as it lives. It refers to clock, so it is declared
    // after it and released before the next init() replaces it.
    std::unique_ptr<ScopedClock> scopedClock;

    // Shows the window and waits for it to become active. A platform that does not activate it
    // gives a warning and not a failure. Register child windows and set the operator before this
    // call, as the start steps run inside show().
    std::unique_ptr<MainWindow> showMain()
    {
        auto main = std::make_unique<MainWindow>();
        main->resize(1000, 700);
        main->show();
        QApplication::setActiveWindow(main.get());
        if (!QTest::qWaitForWindowActive(main.get()))
            qWarning("the main window did not become active");
        return main;
    }
    QStringList tabs(MainWindow& main)
    {
        QStringList texts;
        for (int i = 0; i < main.pageControl->count(); ++i)
            texts << main.pageControl->tabText(i);
        return texts;
    }
    QString selectedTab(MainWindow& main) { return main.pageControl->tabText(main.pageControl->currentIndex()); }

private slots:
    void init()
    {
        boxes = std::make_unique<ScriptedMessageBoxes>();
        db = std::make_unique<TestDatabase>();
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2014, 5, 20), QTime(9, 30)));
        scopedClock = std::make_unique<ScopedClock>(*clock);
        loggedOperator().name = QStringLiteral("系统管理员");
        loggedOperator().type = QStringLiteral("管理员");
        // Left from an earlier test, a name here could reach the next window; the tests share one
        // process.
        installation().softName.clear();
        // Reset so that showSteps proves that it is show() which sets it.
        mainWindowState().shown = false;
        loggedOperator().loggedIn = true;
        // Zero switches the idle lock off. LockTM still runs in these tests, but its ticks open no
        // lock dialog.
        loggedOperator().idleMinutes = 0;
        shell::ClearRegistrations();
    }
    void cleanup()
    {
        // Drops the registered functions first, since some of them hold references to locals of
        // the test that has just ended.
        shell::ClearRegistrations();
        scopedClock.reset();
        db.reset();
        boxes.reset();
    }

    void showSteps()
    {
        auto main = showMain();
        QCOMPARE(main->statusPanels->panelText(0), QStringLiteral("就绪"));
        QCOMPARE(main->statusPanels->panelText(1), QString());
        QCOMPARE(main->statusPanels->panelText(2), QStringLiteral("今天是：2014-05-20 星期二 甲午(马)年四月廿二"));
        QCOMPARE(main->statusPanels->panelText(3), QStringLiteral("姓名：系统管理员"));
        QCOMPARE(main->statusPanels->panelText(4), QStringLiteral("类型：管理员"));
        QVERIFY(main->LockTM->isActive());
        // Idle time is looked at every 10 seconds, so with a running event loop the lock can come
        // up to about that long after the idle minutes are full.
        QCOMPARE(main->LockTM->interval(), 10000);
        QVERIFY(mainWindowState().shown);
        QCOMPARE(company().name, QStringLiteral("Kelvo计量单打印软件用户"));
        // no bill entry window registered: no tab
        QCOMPARE(main->pageControl->count(), 0);
    }

    // The database gone while the program starts (a database server that
    // stops): the reads fail with their message, and the window still names
    // the operator and locks when idle.
    void showStepsWithoutTheDatabase()
    {
        ShareDM1->ShareConn.close();
        // showMain() does not fit here: show() throws, and the window has to outlive the exception
        // to be looked at afterwards.
        auto main = std::make_unique<MainWindow>();
        bool failed = false;
        try {
            main->show();
        } catch (const db::DbError&) {
            failed = true; // the program's event filter shows it
        }
        QVERIFY(failed);
        // The operator's panels, the idle timer and the shown flag are set although the reads
        // failed, so a lost database does not leave an unguarded window without a name.
        QCOMPARE(main->statusPanels->panelText(3), QStringLiteral("姓名：系统管理员"));
        QCOMPARE(main->statusPanels->panelText(4), QStringLiteral("类型：管理员"));
        QVERIFY(main->LockTM->isActive());
        QVERIFY(mainWindowState().shown);
    }

    void title_data()
    {
        QTest::addColumn<QStringList>("values"); // softname rows, by rising accountsetid from 10
        QTest::addColumn<QString>("title");
        // No row and a row of blanks both fall back to the default title. The next row shows that
        // blanks count just for this test of emptiness: around a real name they stay in the title.
        QTest::newRow("empty") << QStringList{} << MainWindow::DefaultTitle();
        QTest::newRow("blanks") << QStringList{QStringLiteral("   ")} << MainWindow::DefaultTitle();
        QTest::newRow("with blanks") << QStringList{QStringLiteral("  某某称重站  ")}
                                     << QStringLiteral("  某某称重站  ");
        QTest::newRow("smallest id wins")
            << QStringList{QStringLiteral("第一"), QStringLiteral("第二")} << QStringLiteral("第一");
    }
    void title()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, title);
        // Clears the rows a new database may bring, so that the values of the data row are the
        // sole softname entries.
        db->exec(QStringLiteral("delete from xt_accountset where cfgkey='softname'"));
        // Ids start at 10 to lie above the 5 of the SoftName row added below. If letter case were
        // ignored, that row would have the smallest id and its text would become the title.
        int id = 10;
        for (const QString& v : values)
            db->exec(QStringLiteral("insert into xt_accountset(accountsetid,cfgkey,cfgvalues)values(")
                + QString::number(id++) + QStringLiteral(",'softname','") + v + QStringLiteral("')"));
        // another letter case is another key
        db->exec(QStringLiteral("insert into xt_accountset(accountsetid,cfgkey,cfgvalues)values(5,'SoftName','大写')"));
        auto main = showMain();
        QCOMPARE(main->windowTitle(), title);
    }

    void statusWidthsFollowTheOuterWidth()
    {
        auto main = showMain();
        // resize() sets the width without the window frame, but the panels go by the width with
        // it. Taking the frame off first brings the outer width to exactly 1000.
        const int frame = main->frameGeometry().width() - main->width();
        main->resize(1000 - frame, 600);
        QCOMPARE(main->frameGeometry().width(), 1000);
        // The five widths add up to the whole 1000, so no part of the bar is left over.
        const int expected[] = {100, 300, 300, 150, 150};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(main->statusPanels->panelWidth(i), expected[i]);
        // The shared window state holds the size of the area for child windows, not that of the
        // main window.
        QCOMPARE(mainWindowState().clientWidth, main->MdiArea->width());
        QCOMPARE(mainWindowState().clientHeight, main->MdiArea->height());
        // Asks for less than the smallest size, and the window stops at 835 by 500 or above.
        main->resize(500, 300);
        QVERIFY(main->width() >= 835);
        QVERIFY(main->height() >= 500);
    }

    // The calendar line turns over with the date while the program runs,
    // as new bills do: its timer runs out at the next midnight of the
    // program clock and is fired here instead of waiting for it.
    void calendarLineFollowsTheDate()
    {
        // Two seconds before midnight, so the day timer may have at most 2000 ms left.
        clock->set(QDateTime(QDate(2014, 5, 20), QTime(23, 59, 58)));
        auto main = showMain();
        QCOMPARE(main->statusPanels->panelText(2), QStringLiteral("今天是：2014-05-20 星期二 甲午(马)年四月廿二"));
        auto* dayTimer = main->findChild<QTimer*>(QStringLiteral("DayTM"));
        QVERIFY(dayTimer);
        QVERIFY(dayTimer->isActive());
        QVERIFY2(dayTimer->remainingTime() <= 2000, qPrintable(QString::number(dayTimer->remainingTime())));
        // timeout is a private signal of QTimer and cannot be emitted from here, so it is invoked
        // by name. This runs the connected slots at once and does not wait for the real interval.
        const auto fire = [dayTimer] { QVERIFY(QMetaObject::invokeMethod(dayTimer, "timeout")); };

        clock->advanceSeconds(3); // 00:00:01 of the next day
        fire();
        QCOMPARE(main->statusPanels->panelText(2), QStringLiteral("今天是：2014-05-21 星期三 甲午(马)年四月廿三"));
        QVERIFY(dayTimer->isActive()); // and on to the next midnight
        QVERIFY(dayTimer->remainingTime() > 0);

        // a clock set back (time synchronisation) is followed too
        clock->set(QDateTime(QDate(2014, 1, 31), QTime(12, 0)));
        // The clock now lies months before the line on show. The text has to be built anew from
        // the clock; counting one day on from the old line would give the wrong date.
        fire();
        QCOMPARE(main->statusPanels->panelText(2), QStringLiteral("今天是：2014-01-31 星期五 甲午(马)年正月初一"));
        // the panel keeps room for the whole line
        QVERIFY(main->statusPanels->panelWidth(2)
            > main->statusPanels->fontMetrics().horizontalAdvance(main->statusPanels->panelText(2)));
    }

    void entryWindowIsTheFirstTab()
    {
        registerKinds();
        auto main = showMain();
        QCOMPARE(tabs(*main), QStringList{Entry});
        QMdiSubWindow* entry = main->findChildForm(Entry);
        QVERIFY(entry);
        // The entry window fills the area from the start. Its close button is hidden because this
        // window cannot be closed from the strip.
        QVERIFY(entry->isMaximized());
        QVERIFY(main->pageControl->SpdClose->isHidden());
        // neither the strip's double-click nor the close button closes it
        main->CloseActiveChild();
        QTest::mouseDClick(main->pageControl, Qt::LeftButton, {}, main->pageControl->tabRect(0).center());
        QVERIFY(main->findChildForm(Entry));
        QCOMPARE(tabs(*main), QStringList{Entry});
        // its own close only minimises it
        entry->close();
        QVERIFY(main->findChildForm(Entry));
        // The close request was turned into a minimise: window and tab are both still there.
        QVERIFY(entry->isMinimized());
        QCOMPARE(tabs(*main), QStringList{Entry});
    }

    void openingTwiceBringsTheOpenOneForward()
    {
        registerKinds();
        auto main = showMain();
        main->command("N2")->trigger();
        QCOMPARE(tabs(*main), (QStringList{Entry, Query + Pad}));
        QCOMPARE(selectedTab(*main), Query + Pad);
        QVERIFY(!main->pageControl->SpdClose->isHidden());
        // The button is a child of the strip, so its geometry and tabRect() use the same
        // coordinates and can be compared below.
        QCOMPARE(main->pageControl->SpdClose->parentWidget(), static_cast<QWidget*>(main->pageControl));
        const QRect r = main->pageControl->tabRect(1);
        // QRect::right() is the last pixel inside, so + 1 gives the true edge of the tab. The
        // button begins 19 pixels before it, over the blanks of Pad.
        QCOMPARE(main->pageControl->SpdClose->geometry().left(), r.right() + 1 - 19);

        QVERIFY(main->ActivateChildForm(Entry));
        QCOMPARE(selectedTab(*main), Entry);
        QVERIFY(main->pageControl->SpdClose->isHidden());

        // The second trigger finds the open window by its caption and brings it forward. The
        // counts stay at 2, and the selection moves back from the entry tab.
        main->command("N2")->trigger();
        QCOMPARE(main->MdiArea->subWindowList().size(), 2);
        QCOMPARE(tabs(*main).size(), 2);
        QCOMPARE(selectedTab(*main), Query + Pad);
        QCOMPARE(main->MdiArea->currentSubWindow(), main->findChildForm(Query));
        // An unknown caption is answered with false and opens nothing.
        QVERIFY(!main->ActivateChildForm(QStringLiteral("无此窗口")));
    }

    // Selection works both ways: activating a window selects its tab, and choosing a tab activates
    // its window. A change to one side must keep the other in step.
    void tabsFollowActivation()
    {
        registerKinds();
        auto main = showMain();
        main->OpenChildForm(Query);
        main->OpenChildForm(Staff);
        QCOMPARE(selectedTab(*main), Staff + Pad);
        // activating a window selects its tab
        main->MdiArea->setActiveSubWindow(main->findChildForm(Query));
        QCOMPARE(selectedTab(*main), Query + Pad);
        // choosing a tab brings its window forward
        main->pageControl->setCurrentIndex(main->pageControl->indexOfText(Staff + Pad));
        QCOMPARE(main->MdiArea->currentSubWindow(), main->findChildForm(Staff));
        // every window's tab follows it, the system log's too
        main->OpenChildForm(SysLog);
        main->MdiArea->setActiveSubWindow(main->findChildForm(Query));
        main->MdiArea->setActiveSubWindow(main->findChildForm(SysLog));
        QCOMPARE(selectedTab(*main), SysLog + Pad);
    }

    void closingRemovesTheTab()
    {
        registerKinds();
        auto main = showMain();
        main->OpenChildForm(Query);
        main->OpenChildForm(Staff);
        QTest::mouseClick(main->pageControl->SpdClose, Qt::LeftButton);
        // Retried with the event loop running, because the closed window may disappear in a later
        // event and not within the click.
        QTRY_VERIFY(!main->findChildForm(Staff));
        QCOMPARE(tabs(*main), (QStringList{Entry, Query + Pad}));
        // the window that became active selected its tab
        QMdiSubWindow* active = main->MdiArea->currentSubWindow();
        QVERIFY(active);
        // Which window comes next is left to the MDI area, so the expected tab is worked out from
        // whatever window is now active.
        QCOMPARE(selectedTab(*main), shell::TabTextOf(active->windowTitle()));
        main->MdiArea->setActiveSubWindow(main->findChildForm(Query));
        // A double-click at the right end of the strip, 5 pixels from its edge, closes the active
        // child as well; it need not hit a tab.
        QTest::mouseDClick(main->pageControl, Qt::LeftButton, {}, QPoint(main->pageControl->width() - 5, 5));
        QTRY_VERIFY(!main->findChildForm(Query));
        QCOMPARE(tabs(*main), QStringList{Entry});
    }

    void minimisedChildIsMaximisedByItsTab()
    {
        // Registers two closable kinds and no entry window, so that the window coming forward
        // after the minimise can only be the other one.
        shell::ClearRegistrations();
        shell::RegisterChildForm({.caption = Query, .menuEntry = "N2", .create = makeWindow});
        shell::RegisterChildForm({.caption = Staff, .menuEntry = "N37", .create = makeWindow});
        auto main = showMain();
        QMdiSubWindow* query = main->OpenChildForm(Query);
        main->OpenChildForm(Staff);
        // Makes Staff the window used just before Query, and so the one expected to come forward
        // when Query is minimised.
        main->ActivateChildForm(Query);
        query->showMinimized(); // its minimise button: the window used before comes forward
        QVERIFY(query->isMinimized());
        QCOMPARE(main->MdiArea->currentSubWindow(), main->findChildForm(Staff));
        QVERIFY(main->findChildForm(Staff)->isMaximized());
        main->ActivateChildForm(Staff);
        QCOMPARE(selectedTab(*main), Staff + Pad);
        // Activating the window in front leaves the minimised one alone; it takes the choice of
        // its own tab below to bring it back, and then maximised.
        QVERIFY(query->isMinimized());
        main->pageControl->setCurrentIndex(main->pageControl->indexOfText(Query + Pad));
        QVERIFY(query->isMaximized());
    }

    void dragMovesTheSelectedTab()
    {
        registerKinds();
        auto main = showMain();
        main->OpenChildForm(Query);
        main->OpenChildForm(Staff);
        PageControlEx* strip = main->pageControl;
        // drag "单据录入" (tab 0) onto the third tab
        const QPoint from = strip->tabRect(0).center();
        const QPoint to = strip->tabRect(2).center();
        QTest::mousePress(strip, Qt::LeftButton, {}, from);
        // A press counts as a drag once the mouse has gone further than startDragDistance(), so
        // the first move goes 2 pixels beyond it before heading for the target.
        QTest::mouseMove(strip, from + QPoint(QApplication::startDragDistance() + 2, 0));
        QTest::mouseMove(strip, to);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, to);
        // The dragged tab takes the place of the tab it is dropped on and the others move left: 0,
        // 1, 2 become 1, 2, 0. The moved tab stays selected.
        QCOMPARE(tabs(*main), (QStringList{Query + Pad, Staff + Pad, Entry}));
        QCOMPARE(selectedTab(*main), Entry);
        // dropped on itself: nothing changes
        const QPoint self = strip->tabRect(2).center();
        QTest::mousePress(strip, Qt::LeftButton, {}, self);
        QTest::mouseMove(strip, self + QPoint(QApplication::startDragDistance() + 2, 0));
        QTest::mouseRelease(strip, Qt::LeftButton, {}, self + QPoint(QApplication::startDragDistance() + 2, 0));
        QCOMPARE(tabs(*main), (QStringList{Query + Pad, Staff + Pad, Entry}));
    }

    // With nothing registered, commands whose windows or functions come from elsewhere stay
    // disabled, while those the main window carries out itself are enabled. A folder that
    // registers its part enables the entry without a change here.
    void unbuiltWindowsStayDisabled()
    {
        auto main = showMain();
        for (const char* name : {"N14", "N33", "N4", "N5", "N41", "N1", "N2", "N37", "N15"})
            QVERIFY2(!main->command(name)->isEnabled(), name);
        for (const char* name :
            {"N7", "N11", "N12", "N3", "N22", "N28", "N30", "N29", "N31", "N39", "N40", "N45", "N52"})
            QVERIFY2(main->command(name)->isEnabled(), name);
        for (QAction* a : main->toolBar->actions()) {
            if (a->isSeparator())
                continue;
            // ToolButton5 is the one toolbar button that works without registrations. The icon is
            // checked for disabled buttons too.
            QCOMPARE(a->isEnabled(), a->objectName() == QStringLiteral("ToolButton5"));
            QVERIFY(!a->icon().isNull());
        }
        QCOMPARE(main->command("N29")->shortcut(), QKeySequence(Qt::Key_F12));
    }

    void rightsOfAnEntryClerk_data()
    {
        QTest::addColumn<QString>("command");
        // True where the refusal also tells the operator to turn to the administrator; in these
        // rows that is the company command alone.
        QTest::addColumn<bool>("companyVariant");
        QTest::newRow("公司信息") << QStringLiteral("N7") << true;
        QTest::newRow("系统设置") << QStringLiteral("N14") << false;
        QTest::newRow("系统日志") << QStringLiteral("N15") << false;
        QTest::newRow("备份数据库") << QStringLiteral("N11") << false;
        QTest::newRow("恢复数据库") << QStringLiteral("N12") << false;
        QTest::newRow("仪表设置") << QStringLiteral("N55") << false;
        QTest::newRow("称重方式") << QStringLiteral("N58") << false;
    }
    void rightsOfAnEntryClerk()
    {
        QFETCH(QString, command);
        QFETCH(bool, companyVariant);
        registerKinds();
        // commands whose windows come from other folders, registered as those folders will
        int ran = 0;
        // Counting functions stand for the real ones, so a command that slips past the check of
        // rights shows up in ran. N7 is built in, and N15 comes from registerKinds().
        for (const char* name : {"N14", "N11", "N12", "N55", "N58"})
            shell::RegisterCommand(name, [&ran] { ++ran; });
        loggedOperator().type = QStringLiteral("录入人");
        auto main = showMain();
        const int windows = main->MdiArea->subWindowList().size();
        DialogWatch watch;
        // Would close the company dialog if it opened in spite of the missing right, and *company
        // would then tell. It must not be reached.
        auto company = watch.whenShown<CompanyInfoDialog>([](CompanyInfoDialog* d) { d->reject(); });
        // A missing right does not disable the command. The refusal comes as a message when it is
        // triggered.
        QVERIFY(main->command(command)->isEnabled());
        main->command(command)->trigger();
        QCOMPARE(ran, 0);
        QCOMPARE(boxes->texts().size(), 1);
        QVERIFY(boxes->texts().first().startsWith(QStringLiteral("操作被阻止！")));
        QCOMPARE(boxes->texts().first().contains(QStringLiteral("请联系管理员")), companyVariant);
        QVERIFY(!*company);
        // For the system log the proof is here: its window would have raised the count.
        QCOMPARE(main->MdiArea->subWindowList().size(), windows);
    }

    void anAdministratorRunsTheGuardedCommands()
    {
        QStringList ran;
        shell::RegisterCommand("N14", [&ran] { ran << "N14"; });
        shell::RegisterChildForm({.caption = SysLog, .menuEntry = "N15", .create = makeWindow});
        // Differs from the type set in init(), so the right cannot depend on the whole text being
        // equal.
        loggedOperator().type = QStringLiteral("系统管理员"); // holds "管理员"
        auto main = showMain();
        for (const char* name : {"N14", "N11", "N15"}) // the backup's file dialog is left unanswered
            main->command(name)->trigger();
        // Cancels the question of the restore, so the test database is not overwritten.
        boxes->setNextAnswer(MessageButton::Cancel);
        main->command("N12")->trigger();
        // The list holds one entry, so the command ran once and through its registered function.
        QCOMPARE(ran, QStringList{"N14"});
        QVERIFY(main->findChildForm(SysLog));
        // no denial: the restore asked its question
        QCOMPARE(boxes->texts().size(), 1);
        QVERIFY(boxes->texts().first().contains(QStringLiteral("数据更新将会覆盖现有所有数据")));
    }

    void companyFromTheMenu()
    {
        auto main = showMain();
        DialogWatch watch;
        auto ran = watch.whenShown<CompanyInfoDialog>([](CompanyInfoDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("公司信息"));
            QCOMPARE(d->parentWidget(), static_cast<QWidget*>(TheMainWindow));
            d->companyNameEdit->setText(QStringLiteral("某某称重站"));
            d->saveButton->click();
        });
        main->command("N7")->trigger();
        QVERIFY(*ran);
        QCOMPARE(boxes->texts(), QStringList{QStringLiteral("保存成功！")});
        // The saved name is in the shared company data at once, without a new start.
        QCOMPARE(company().name, QStringLiteral("某某称重站"));
    }

    void operatorSwitch()
    {
        // Name, type and idle minutes all differ from those of the present operator, so each
        // taken-over value can be told from the old one. No password is given, so choosing the
        // name and clicking OK is enough to log in.
        db->exec(QStringLiteral(
            "insert into aa_staff(staffid,name,type,loginflag,idlemin)values(2,'李四','录入人',true,3)"));
        auto main = showMain();
        QSignalSpy switched(main.get(), &MainWindow::operatorSwitched);
        // cancelled: status bar as it was, the idle lock still guarding the
        // operator who stays logged in
        DialogWatch watch;
        auto cancel = watch.whenShown<LoginDialog>([](LoginDialog* d) {
            QCOMPARE(d->LoginMode, int(LoginDialog::SwitchOperator));
            QCOMPARE(d->parentWidget(), static_cast<QWidget*>(TheMainWindow));
            d->cancelButton->click();
        });
        main->command("N30")->trigger();
        QVERIFY(*cancel);
        QCOMPARE(main->statusPanels->panelText(3), QStringLiteral("姓名：系统管理员"));
        QVERIFY(main->LockTM->isActive());
        // A cancelled switch sends no signal, so listeners do not reload for an operator who has
        // not changed.
        QCOMPARE(switched.size(), 0);
        // accepted: the new operator in the status bar, the idle lock on
        auto accept = watch.whenShown<LoginDialog>([](LoginDialog* d) {
            d->BoxOp->setEditText(QStringLiteral("李四"));
            d->okButton->click();
        });
        main->command("N30")->trigger();
        QVERIFY(*accept);
        QCOMPARE(main->statusPanels->panelText(3), QStringLiteral("姓名：李四"));
        QCOMPARE(main->statusPanels->panelText(4), QStringLiteral("类型：录入人"));
        // The idle limit comes from the new operator's own row; the old one was 0, which would
        // have kept the lock off.
        QCOMPARE(loggedOperator().idleMinutes, 3);
        QVERIFY(main->LockTM->isActive());
        QCOMPARE(switched.size(), 1);
        // The signal carries the old name first and the new name second. Receivers depend on that
        // order.
        QCOMPARE(switched.first(), (QVariantList{QStringLiteral("系统管理员"), QStringLiteral("李四")}));
    }

    void clickOnTheSelectedTabOfAMinimisedWindowRestoresIt()
    {
        registerKinds();
        auto main = showMain();
        QMdiSubWindow* entry = main->findChildForm(Entry);
        QVERIFY(entry->isMaximized());
        entry->close(); // Esc or its close box: it only minimises
        QVERIFY(entry->isMinimized());
        QCOMPARE(selectedTab(*main), Entry); // its tab stays selected
        // This click does not change the selected index, so code that reacts to a change of tab
        // alone would miss it. The click itself has to restore the window.
        QTest::mouseClick(main->pageControl, Qt::LeftButton, {}, main->pageControl->tabRect(0).center());
        QVERIFY(!entry->isMinimized());
        QVERIFY(entry->isMaximized());
    }

    // Without a maker's address in the settings the commands that open web pages are disabled, and
    // the toolbar hint does not mention the site.
    void helpPagesNeedTheMakersAddress()
    {
        auto main = showMain(); // no address in kelvo.ini
        for (const char* name : {"N43", "N46", "N48", "N49"})
            QVERIFY2(!main->command(name)->isEnabled(), name);
        QVERIFY(
            !main->findChild<QAction*>(QStringLiteral("ToolButton3"))->toolTip().contains(QStringLiteral("官方网站")));
    }

    void shellRequests()
    {
        // Written before the window is built, because the help commands stay disabled without an
        // address.
        QSettings(InstallSettings(installation().programDir).filePath(), QSettings::IniFormat)
            .setValue(QStringLiteral("Maker/WebAddress"), QStringLiteral("https://www.example.com"));
        // Takes down the requests instead of opening programs or pages. It has to live until the
        // comparison at the end.
        RecordingShell shell;
        auto main = showMain();
        main->command("N39")->trigger();
        main->command("N40")->trigger();
        main->command("N43")->trigger();
        main->command("N45")->trigger();
        main->command("N46")->trigger();
        main->command("N48")->trigger();
        main->command("N49")->trigger();
        // The requests stand in the order of the triggers. N46 and N48 open the address as it is,
        // N43 and N49 add a path to it, and N45 opens a file of the program folder.
        QCOMPARE(shell.requests,
            (QStringList{QStringLiteral("folder:") + installation().programDir, QStringLiteral("calculator"),
                QStringLiteral("web:https://www.example.com/news/class/?102.html"),
                QStringLiteral("document:") + QDir(installation().programDir).filePath(QStringLiteral("自述文件.txt")),
                QStringLiteral("web:https://www.example.com"), QStringLiteral("web:https://www.example.com"),
                QStringLiteral("web:https://www.example.com/page/contact/feedback.php")}));
    }

    void aboutBox()
    {
        auto main = showMain();
        DialogWatch watch;
        auto ran = watch.whenShown<AboutDialog>([](AboutDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("关于..."));
            QCOMPARE(d->versionLabel->text(), QStringLiteral("15.0.5253.39089(Build2014052001)"));
            // Escape has to close the dialog, as the trigger below returns only then.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        main->command("N52")->trigger();
        QVERIFY(*ran);
    }

    void exitAnsweredNo()
    {
        // The folder is made so that the missing file below is due to the answer No; without the
        // folder no backup would be written in any case.
        QDir(db->dir()).mkdir(QStringLiteral("自动备份数据"));
        auto main = showMain();
        boxes->setNextAnswer(MessageButton::No);
        // close() returns false when the window refuses it, which is how the answer No reaches the
        // caller.
        QVERIFY(!main->close());
        QVERIFY(main->isVisible());
        QCOMPARE(boxes->texts(), QStringList{QStringLiteral("是否确定退出？")});
        QCOMPARE(boxes->shown().first().caption, QStringLiteral("询问"));
        QVERIFY(!QFile::exists(shell::ExitBackupPath(db->dir(), QDate(2014, 5, 20))));
    }

    void exitWritesTheDaysBackup()
    {
        // A server backup is a dump and cannot be opened as a database file, as is done at the end
        // of this test.
        if (TestDatabase::onServer())
            QSKIP("this reads the backup as a database file; the server's dump at closing is "
                  "tested in test_server_exit_backup");
        QDir(db->dir()).mkdir(QStringLiteral("自动备份数据"));
        const QString target = QDir(db->dir()).filePath(QStringLiteral("自动备份数据/2014-05-20_data.bak"));
        {
            // The block destroys the first window before the second is built, so the second exit
            // starts from a new window as a new run would.
            auto main = showMain();
            boxes->setNextAnswer(MessageButton::Yes);
            QVERIFY(main->close());
        }
        QVERIFY(QFile::exists(target));
        // closing again on the same day replaces the file with the later state
        db->exec(QStringLiteral("insert into aa_staff(staffid,name,type,loginflag)values(9,'后来者','录入人',true)"));
        {
            auto main = showMain();
            boxes->setNextAnswer(MessageButton::Yes);
            QVERIFY(main->close());
        }
        // The name holds the day, so the second exit writes to the same name. One file in the
        // folder also means that no temporary copy was left behind.
        QCOMPARE(QDir(db->dir() + QStringLiteral("/自动备份数据")).entryList(QDir::Files),
            QStringList{QStringLiteral("2014-05-20_data.bak")});
        // The backup is opened as a database of its own. A row added between the two exits proves
        // that it holds the later state and not the first copy.
        db::Connection copy;
        copy.open(target, db->password());
        db::Query q(&copy);
        q.setSql(QStringLiteral("select name from aa_staff where staffid=9"));
        q.open();
        QVERIFY(!q.eof());
        QCOMPARE(q.field(0).asString(), QStringLiteral("后来者"));
    }

    // The folder is what switches the backup on. Without it the exit goes through, writes nothing
    // and does not create the folder.
    void exitWithoutTheBackupFolder()
    {
        auto main = showMain();
        boxes->setNextAnswer(MessageButton::Yes);
        QVERIFY(main->close());
        QVERIFY(!QFileInfo::exists(QDir(db->dir()).filePath(QStringLiteral("自动备份数据"))));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
