// "系统设置" on a prepared database: edits stay in the window and reach the
// tables only through "保存(&S)", each value corrected as it is kept, the
// example of a rule equal to the generator's, the warning of a rule near
// the end of its width, the title of the main window after a save, and
// another station saving bills while the window is open.
#include "SettingsDriver.h"
#include "base/Clock.h"
#include "bills/BillEntryWindow.h"
#include "bills/BillForm.h"
#include "core/LoggedOperator.h"
#include "core/ShareDM.h"
#include "settings/SystemSettingsWindow.h"
#include "store/BillCodeRule.h"
#include "store/SystemSettingsStore.h"
#include "support/NamedChild.h"
#include "support/WindowDriver.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace {

// Goes into the insert of init() between single quotes, so it must not contain a single quote
// itself. Its leading "1" is what puts the row with id 5 at the top of the settings grid.
const QString YesNo = QStringLiteral("1---是   0---否");

// Rule columns of the grid.
enum { BillType, BillMark, CodeType, Separator, StartNo, NoType, DateSeparator, Example };

} // namespace

// Each test function, and each data row of one, runs between its own init() and cleanup(), so
// edits to the tables do not carry over. Most tests open the window on the stack, work its grids
// and buttons by object name, and then compare either the cells, for what the window holds, or the
// tables, for what was kept. Rows are looked up by id because their place in the grid depends on
// the sort order.
class TestSystemSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fixture_;

    // Every value of both tables, to see that nothing was written.
    QString tables()
    {
        // The order by clauses fix the row order, so two snapshots are equal when the values are.
        // The bar after each value keeps neighbours apart: "ab" and "" give "ab||", "a" and "b"
        // give "a|b|", which would look the same without it.
        QString all;
        for (const char* sql : {"select accountsetid,cfgkey,cfgvalues,name,remark,typeflag from xt_accountset "
                                "order by accountsetid",
                 "select billconfigid,billmark,codetype,separator,startno,example,dateseparator,notype from "
                 "xt_billconfig order by billconfigid"}) {
            db::Query q(&ShareDM1->ShareConn);
            q.setSql(QString::fromUtf8(sql));
            q.open();
            for (; !q.eof(); q.next())
                for (int c = 0; c < q.fieldCount(); ++c)
                    all += q.field(c).asString() + QLatin1Char('|');
        }
        return all;
    }

    QString value(int id)
    {
        // Reads the table and not the window, so an edit that is still pending does not show here.
        return fixture_->db.scalar(QStringLiteral("select cfgvalues from xt_accountset where accountsetid=%1").arg(id));
    }

    static int rowOfSetting(SystemSettingsWindow& w, int id)
    {
        // The index in the window's list is used as the row of the grid, so both must keep the
        // same order. An unknown id gives -1, which the callers pass on unchecked.
        const QList<AccountSetting> rows = w.Settings();
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].id == id)
                return r;
        return -1;
    }

    static int rowOfRule(SystemSettingsWindow& w, int id)
    {
        const QList<NumberingRule> rows = w.Rules();
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].id == id)
                return r;
        return -1;
    }

    static QString cell(QTableView* view, int row, int column)
    {
        // This is the text on display, not the stored value: a switch reads "√" or empty here,
        // while the table holds -1 for one that is on.
        return view->model()->index(row, column).data().toString();
    }

private slots:
    void init()
    {
        // The codes expected further down, such as 201405200001, contain this date and hold only
        // while the fixture fixes it.
        fixture_ = std::make_unique<WindowFixture>(); // today is 2014-05-20
        // a yes/no setting and row 2, as databases of earlier versions have them
        fixture_->db.exec(QStringLiteral("insert into xt_accountset(accountsetid,cfgkey,cfgvalues,name,remark,"
                                         "typeflag)values(5,'autoprint','0','自动打印','")
            + YesNo + QStringLiteral("',0)"));
        fixture_->db.exec(QStringLiteral("update xt_accountset set typeflag=0 where accountsetid=2"));
    }
    void cleanup()
    {
        // QtTest calls cleanup() after a failed test as well, so registrations do not reach the
        // next test. They are cleared while the fixture still exists.
        shell::ClearRegistrations();
        fixture_.reset();
    }

    void showsBothTablesWithTheirCaptions()
    {
        SystemSettingsWindow w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("系统设置"));
        auto* pages = namedChild<QTabWidget>(&w, "PageControl1");
        QCOMPARE(pages->tabText(0), QStringLiteral("功能配置"));
        QCOMPARE(pages->tabText(1), QStringLiteral("编号配置"));
        QCOMPARE(pages->currentIndex(), 0);
        // Ctrl+Tab from inside a grid goes to the other page and its grid
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // A widget has the focus only in an active window, and it may arrive a few events later,
        // hence the wait above and the retry here.
        QTRY_VERIFY(namedChild<QTableView>(&w, "DBGridEh2")->hasFocus());
        QTest::keyClick(namedChild<QTableView>(&w, "DBGridEh2"), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), 1);
        QTRY_VERIFY(namedChild<QTableView>(&w, "DBGridEh6")->hasFocus());
        QCOMPARE(namedChild<QPushButton>(&w, "BitBtn1")->text(), QStringLiteral("保存(&S)"));
        QCOMPARE(namedChild<QPushButton>(&w, "BitBtn2")->text(), QStringLiteral("退出(&C)"));
        // by remark, then cfgkey: the yes/no row ("1---...") first
        QCOMPARE(w.Settings().size(), 3);
        QCOMPARE(w.Settings().first().id, 5);
        auto* rules = namedChild<QTableView>(&w, "DBGridEh6");
        QCOMPARE(rules->model()->rowCount(), 2);
        QStringList titles;
        for (int c = 0; c < rules->model()->columnCount(); ++c)
            titles << rules->model()->headerData(c, Qt::Horizontal).toString();
        // The order matters as much as the words: the column enum at the top counts on these
        // positions, 0 for the bill type up to 7 for the example.
        QCOMPARE(titles,
            (QStringList{"单据类型", "单据代号", "编号方式", "分隔符", "起始编号", "当日日期连续流水", "日期包含分隔符",
                "例子"}));
        const int bills = rowOfRule(w, 2);
        QCOMPARE(cell(rules, bills, BillType), QStringLiteral("计量单"));
        QCOMPARE(cell(rules, bills, NoType), QStringLiteral("√"));
        QCOMPARE(cell(rules, bills, DateSeparator), QString());
        // The rule as prepared has no bill mark and no separator, so the code is just the date
        // 20140520 followed by the start number 0001.
        QCOMPARE(cell(rules, bills, Example), QStringLiteral("201405200001"));
    }

    // Edits that never reach "保存(&S)" write nothing: the close box, Esc
    // and "退出(&C)".
    void leavingWithoutSavingWritesNothing_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("close box") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("退出") << 2;
    }
    void leavingWithoutSavingWritesNothing()
    {
        QFETCH(int, way);
        // Taken before the window is constructed, so a write made while opening it would be
        // noticed too.
        const QString before = tables();
        SystemSettingsWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* settings = namedChild<QTableView>(&w, "DBGridEh2");
        auto* rules = namedChild<QTableView>(&w, "DBGridEh6");
        // One typed edit and one double-click in each grid, so both ways of editing are pending
        // for both tables when the window is left.
        typeIntoCell(settings, rowOfSetting(w, 1), 1, QStringLiteral("新标题"));
        doubleClickCell(settings, rowOfSetting(w, 5), 1);
        typeIntoCell(rules, rowOfRule(w, 2), BillMark, QStringLiteral("JL"));
        doubleClickCell(rules, rowOfRule(w, 2), NoType);
        // Shows that the edit did reach the window. Without this check the test would also pass if
        // the typing had gone nowhere.
        QCOMPARE(w.Settings()[rowOfSetting(w, 1)].value, QStringLiteral("新标题"));
        if (way == 0)
            w.close();
        else if (way == 1)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            namedChild<QPushButton>(&w, "BitBtn2")->click();
        QVERIFY(!w.isVisible());
        QVERIFY(!w.Saved);
        QCOMPARE(tables(), before);
    }

    void savingWritesTheEditsInOneGo()
    {
        SystemSettingsWindow w;
        w.show();
        auto* settings = namedChild<QTableView>(&w, "DBGridEh2");
        auto* rules = namedChild<QTableView>(&w, "DBGridEh6");
        // The apostrophe is deliberate: it must come back from the table as typed and not end the
        // SQL text early.
        typeIntoCell(settings, rowOfSetting(w, 1), 1, QStringLiteral("某某站'称重"));
        typeIntoCell(rules, rowOfRule(w, 2), BillMark, QStringLiteral("JL"));
        typeIntoCell(rules, rowOfRule(w, 2), CodeType, QStringLiteral("年月"));
        typeIntoCell(rules, rowOfRule(w, 2), Separator, QStringLiteral("-"));
        namedChild<QPushButton>(&w, "BitBtn1")->click();
        QVERIFY(w.Saved);
        QVERIFY(!w.isVisible());
        QCOMPARE(value(1), QStringLiteral("某某站'称重"));
        // A null in one of the four columns would make the whole joined text null and fail the
        // comparison. The example is built from the mark JL, the separator, year and month 201405
        // without the day, the separator again and 0001.
        QCOMPARE(fixture_->db.scalar("select billmark||'|'||codetype||'|'||separator||'|'||example from "
                                     "xt_billconfig where billconfigid=2"),
            QStringLiteral("JL|年月|-|JL-201405-0001"));
        // The shared connection must be left without an open transaction once the window has
        // closed.
        QVERIFY(!ShareDM1->ShareConn.inTransaction());
    }

    // The store writes whatever text a setting or a rule holds as it is.
    void theStoreKeepsAnyText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quote and statement words") << QStringLiteral("A'; delete from xt_billconfig --");
        QTest::newRow("backslash") << QStringLiteral("B\\'");
        QTest::newRow("wildcards") << QStringLiteral("%_");
        QTest::newRow("a date literal of the dialect") << QStringLiteral("#2014-05-20#");
    }
    void theStoreKeepsAnyText()
    {
        QFETCH(QString, text);
        // These lists stay untouched as the state that was loaded, and the copies below take the
        // edits. The save gets both, so it can tell which rows differ. The store is called
        // directly here, so the corrections made by the window play no part.
        const QList<AccountSetting> loadedSettings = LoadAccountSettings(ProgramConnection());
        const QList<NumberingRule> loadedRules = LoadNumberingRules(ProgramConnection());
        QList<AccountSetting> settings = loadedSettings;
        QList<NumberingRule> rules = loadedRules;
        for (AccountSetting& s : settings)
            if (s.id == 1)
                s.value = text;
        for (NumberingRule& r : rules)
            if (r.id == 1)
                r.rule.billmark = text;
        // An empty result means the save succeeded; on failure the store returns a text.
        QCOMPARE(
            SaveSystemSettings(ProgramConnection(), loadedSettings, settings, loadedRules, rules, Today()), QString());
        QCOMPARE(value(1), text);
        QCOMPARE(fixture_->db.scalar("select billmark from xt_billconfig where billconfigid=1"), text);
        // An unchanged count shows that the delete statement inside the first text was stored as
        // text and not run.
        QCOMPARE(fixture_->db.count("xt_billconfig"), loadedRules.size());

        // A null character could end the text early on its way to the database, so the store has
        // to report it. The value from the first save must then still be in place.
        for (AccountSetting& s : settings)
            if (s.id == 1)
                s.value = text + QChar(0);
        QVERIFY(
            !SaveSystemSettings(ProgramConnection(), loadedSettings, settings, loadedRules, rules, Today()).isEmpty());
        QCOMPARE(value(1), text); // refused, not cut short
    }

    // A yes/no value typed as a word is kept as 1; a double-click turns 0
    // into 1 and anything else into 0; the input box's answer loses the
    // blanks around it.
    void yesNoValues()
    {
        SystemSettingsWindow w;
        w.show();
        auto* settings = namedChild<QTableView>(&w, "DBGridEh2");
        const int row = rowOfSetting(w, 5);
        // The value goes from "yes" to 1, by double-clicks to 0 and back to 1, and last "是" is
        // typed. The table held 0 at the start, so the 1 found after saving comes from these
        // edits.
        typeIntoCell(settings, row, 1, QStringLiteral("yes"));
        QCOMPARE(cell(settings, row, 1), QStringLiteral("1"));
        doubleClickCell(settings, row, 1);
        QCOMPARE(cell(settings, row, 1), QStringLiteral("0"));
        doubleClickCell(settings, row, 1);
        QCOMPARE(cell(settings, row, 1), QStringLiteral("1"));
        typeIntoCell(settings, row, 1, QStringLiteral("是"));
        // a double-click on a setting that is no switch does nothing
        const int title = rowOfSetting(w, 1);
        doubleClickCell(settings, title, 1);
        QCOMPARE(cell(settings, title, 1), QString());

        // the ellipsis button of the title's value
        fixture_->boxes.setNextInput(QStringLiteral("  某某称重站  "));
        settings->setCurrentIndex(settings->model()->index(title, 1));
        settings->edit(settings->currentIndex());
        auto* delegate = qobject_cast<GridDelegate*>(settings->itemDelegate());
        // The ellipsis action belongs to the cell's editor, which exists only after edit() has
        // opened it, so the editor is checked before the action is looked up in it.
        QVERIFY(delegate->openEditor());
        namedChild<QAction>(delegate->openEditor(), "EllipsisAction")->trigger();
        QCOMPARE(cell(settings, title, 1), QStringLiteral("某某称重站"));
        namedChild<QPushButton>(&w, "BitBtn1")->click();
        QCOMPARE(value(5), QStringLiteral("1"));
        QCOMPARE(value(1), QStringLiteral("某某称重站"));
    }

    void rowTwoTakesAWholeNumberFromOneTo2000_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Values outside 1 to 2000, and text that is no number, are kept as 4. The two limits
        // themselves are accepted, and "0012" is kept as the number 12 without its leading zeros.
        QTest::newRow("0") << "0"
                           << "4";
        QTest::newRow("2001") << "2001"
                              << "4";
        QTest::newRow("text") << "abc"
                              << "4";
        QTest::newRow("0012") << "0012"
                              << "12";
        QTest::newRow("1") << "1"
                           << "1";
        QTest::newRow("2000") << "2000"
                              << "2000";
        QTest::newRow("-5") << "-5"
                            << "4";
    }
    void rowTwoTakesAWholeNumberFromOneTo2000()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        SystemSettingsWindow w;
        w.show();
        typeIntoCell(namedChild<QTableView>(&w, "DBGridEh2"), rowOfSetting(w, 2), 1, typed);
        namedChild<QPushButton>(&w, "BitBtn1")->click();
        QCOMPARE(value(2), stored);
    }

    // "例子" is the generator's first code for the rule as it stands after
    // every change, whichever part changed.
    void theExampleFollowsEveryPartOfTheRule()
    {
        SystemSettingsWindow w;
        w.show();
        auto* rules = namedChild<QTableView>(&w, "DBGridEh6");
        const int row = rowOfRule(w, 2);
        // Compares the cell twice: with the generator's result for the rule the window holds now,
        // and with a written-out code, so a mistake shared by window and generator still shows. A
        // failing QCOMPARE leaves only the lambda, and the steps after the call go on.
        auto check = [&](const char* expected) {
            const BillCodeRule rule = w.Rules()[row].rule;
            QCOMPARE(cell(rules, row, Example), BillCodeExample(rule, QDate(2014, 5, 20)));
            QCOMPARE(cell(rules, row, Example), QString::fromUtf8(expected));
        };
        typeIntoCell(rules, row, BillMark, QStringLiteral("A"));
        check("A201405200001");
        // The separator goes between mark, date and number, but not inside the date; that is what
        // the date separator switch adds in the next step.
        typeIntoCell(rules, row, Separator, QStringLiteral("-"));
        check("A-20140520-0001");
        doubleClickCell(rules, row, DateSeparator);
        check("A-2014-05-20-0001");
        typeIntoCell(rules, row, CodeType, QStringLiteral("月年"));
        check("A-05-2014-0001");
        // The length of the start number sets the width of the serial number, so "001" shortens it
        // from four digits to three.
        typeIntoCell(rules, row, StartNo, QStringLiteral("001"));
        check("A-05-2014-001");
        // unknown texts are corrected: "日" is no code type, "12" no start number
        typeIntoCell(rules, row, CodeType, QStringLiteral("日"));
        QCOMPARE(cell(rules, row, CodeType), QStringLiteral("自定义"));
        // With "自定义" the date part drops out altogether, while the three-digit start number stays
        // until the next step corrects it to 0001.
        check("A-001");
        typeIntoCell(rules, row, StartNo, QStringLiteral("12"));
        QCOMPARE(cell(rules, row, StartNo), QStringLiteral("0001"));
        check("A-0001");

        // the arrow keys in a pick list go from the rule's own choice, and the
        // example follows before the list is left
        const QModelIndex type = rules->model()->index(row, CodeType);
        rules->setCurrentIndex(type);
        rules->edit(type);
        QWidget* list = qobject_cast<GridDelegate*>(rules->itemDelegate())->openEditor();
        QVERIFY(list);
        // Up moves from "自定义" to "月日年", hence month, day and year in the code. The check before
        // Return shows that the move alone changes the rule.
        QTest::keyClick(list, Qt::Key_Up);
        check("A-05-20-2014-0001");
        QTest::keyClick(list, Qt::Key_Return);
        // The editor may close a few events after Return, so this is retried.
        QTRY_VERIFY(!qobject_cast<GridDelegate*>(rules->itemDelegate())->openEditor());

        // while a part is still being typed, the example already shows it
        const QModelIndex mark = rules->model()->index(row, BillMark);
        rules->setCurrentIndex(mark);
        rules->edit(mark);
        QWidget* editor = qobject_cast<GridDelegate*>(rules->itemDelegate())->openEditor();
        QVERIFY(editor);
        // End moves the cursor behind the existing "A" and drops a selection, so the "B" is added
        // to the mark and does not replace it.
        QTest::keyClick(editor, Qt::Key_End);
        typeText(editor, QStringLiteral("B"));
        QCOMPARE(cell(rules, row, Example), QStringLiteral("AB-05-20-2014-0001"));
        QTest::keyClick(editor, Qt::Key_Return);

        namedChild<QPushButton>(&w, "BitBtn1")->click();
        QCOMPARE(fixture_->db.scalar("select codetype||'|'||startno||'|'||example from xt_billconfig where "
                                     "billconfigid=2"),
            QStringLiteral("月日年|0001|AB-05-20-2014-0001"));
    }

    void doubleClickingASwitchTwiceLeavesItAsItWas()
    {
        SystemSettingsWindow w;
        w.show();
        auto* rules = namedChild<QTableView>(&w, "DBGridEh6");
        const int row = rowOfRule(w, 2);
        // The switch starts as on, so the first double-click clears the cell and the second brings
        // the mark back. After the save the column must hold -1, the stored form of on.
        doubleClickCell(rules, row, NoType);
        QCOMPARE(cell(rules, row, NoType), QString());
        doubleClickCell(rules, row, NoType);
        QCOMPARE(cell(rules, row, NoType), QStringLiteral("√"));
        // Space is the keyboard's double-click
        rules->setCurrentIndex(rules->model()->index(row, DateSeparator));
        QTest::keyClick(rules, Qt::Key_Space);
        QCOMPARE(cell(rules, row, DateSeparator), QStringLiteral("√"));
        namedChild<QPushButton>(&w, "BitBtn1")->click();
        QCOMPARE(fixture_->db.scalar("select notype from xt_billconfig where billconfigid=2"), QStringLiteral("-1"));
        QCOMPARE(
            fixture_->db.scalar("select dateseparator from xt_billconfig where billconfigid=2"), QStringLiteral("-1"));
    }

    // The warning counts as the generator does: today's codes of a daily
    // rule against the width the window is editing.
    void warnsOfARuleNearTheEndOfItsWidth()
    {
        // Today's last number is 94. With four digits that is far from the end, so no warning
        // shows at first; with the two digits of "01" the next number is 95 of at most 99.
        fixture_->db.exec("insert into ss_sale(saleid,billcode)values(1,'201405200094')");
        SystemSettingsWindow w;
        w.show();
        auto* warning = namedChild<QLabel>(&w, "LabelWarning");
        // isHidden() looks at the label's own state, whatever page or parent is showing, which
        // suits a test that stays on the first page.
        QVERIFY(warning->isHidden());
        auto* rules = namedChild<QTableView>(&w, "DBGridEh6");
        typeIntoCell(rules, rowOfRule(w, 2), StartNo, QStringLiteral("01"));
        QTRY_VERIFY(!warning->isHidden());
        QVERIFY(!namedChild<QTabWidget>(&w, "PageControl1")->tabIcon(1).isNull()); // seen from the first page
        QVERIFY2(warning->text().startsWith(QStringLiteral("计量单：下一个流水号为95，2位流水号最大为99")),
            qPrintable(warning->text()));
        // Six digits leave plenty of room again, so the warning must go away as well as appear.
        typeIntoCell(rules, rowOfRule(w, 2), StartNo, QStringLiteral("000001"));
        QTRY_VERIFY(warning->isHidden());

        // This code is 20140520 followed by 99, so the next number would be 100 and no longer fits
        // two digits. The new bill is seen when the start number is edited again, not at the
        // moment it is inserted.
        fixture_->db.exec("insert into ss_sale(saleid,billcode)values(2,'2014052099')");
        typeIntoCell(rules, rowOfRule(w, 2), StartNo, QStringLiteral("01"));
        QTRY_VERIFY2(warning->text().contains(QStringLiteral("流水号已超出编号位数")), qPrintable(warning->text()));
    }

    // The window holds nothing of the database: another station saves its
    // bills while it is open.
    void anotherStationSavesWhileTheWindowIsOpen()
    {
        SystemSettingsWindow w;
        w.show();
        typeIntoCell(namedChild<QTableView>(&w, "DBGridEh6"), rowOfRule(w, 2), BillMark, QStringLiteral("JL"));
        QProcess worker;
        // The worker is a process of its own on the same database folder, so locks left by the
        // window would really hold it up. It is given the number of bills, 3, and the text they
        // carry as car number, both of which are checked below.
        worker.start(QStringLiteral(SAVE_WORKER), {fixture_->db.dir(), QStringLiteral("3"), QStringLiteral("站B")});
        QVERIFY(worker.waitForStarted());
        QVERIFY(worker.waitForReadyRead(20000));
        // The file is created only after the worker's first output, and its exit is awaited before
        // the window saves, so the two saves do not overlap.
        QFile go(fixture_->db.dir() + QStringLiteral("/go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QVERIFY(worker.waitForFinished(30000));
        QCOMPARE(worker.exitCode(), 0);
        QCOMPARE(fixture_->db.count("ss_sale", "carno='站B'"), 3);
        // and the window's own save still goes through afterwards
        namedChild<QPushButton>(&w, "BitBtn1")->click();
        QVERIFY(w.Saved);
        QCOMPARE(fixture_->db.scalar("select billmark from xt_billconfig where billconfigid=2"), QStringLiteral("JL"));
    }

    // Only what the window changed is written: a setting another station
    // saved meanwhile stays.
    void savingKeepsWhatOthersChangedMeanwhile()
    {
        SystemSettingsWindow w;
        w.show();
        typeIntoCell(namedChild<QTableView>(&w, "DBGridEh6"), rowOfRule(w, 2), BillMark, QStringLiteral("JL"));
        // Both updates come after the window has loaded its rows, so it still holds the old
        // values. The second one is in the same table as the window's own edit, which shows that
        // unchanged rows are left out even there.
        fixture_->db.exec("update xt_accountset set cfgvalues='别的站' where accountsetid=1");
        fixture_->db.exec("update xt_billconfig set billmark='YGX' where billconfigid=1");
        namedChild<QPushButton>(&w, "BitBtn1")->click();
        QCOMPARE(value(1), QStringLiteral("别的站"));
        QCOMPARE(fixture_->db.scalar("select billmark from xt_billconfig where billconfigid=1"), QStringLiteral("YGX"));
        QCOMPARE(fixture_->db.scalar("select billmark from xt_billconfig where billconfigid=2"), QStringLiteral("JL"));
    }

    // From the menu: administrators only; a save reloads the main window's
    // title; a bill started before a rule changed is saved under the new rule.
    void fromTheMainWindow()
    {
        auto main = ShowMainWithSettings();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        QVERIFY(main->command("N14")->isEnabled());
        // (a maximised child window adds " - [单据录入]")
        QVERIFY(main->windowTitle().startsWith(MainWindow::DefaultTitle()));
        auto* entry
            = qobject_cast<BillEntryWindow*>(shell::ChildFormContent(main->findChildForm(BillEntryWindow::Caption())));
        QVERIFY(entry);
        // This code was made under the old rule when the entry window opened; the bill saved below
        // must not keep it.
        QCOMPARE(entry->GeneratedBillCode, QStringLiteral("201405200001"));

        // The callback has to be registered before the command is triggered: it edits and saves in
        // the settings window while the trigger is still running.
        DialogWatch watch;
        auto ran = watch.whenShown<SystemSettingsWindow>([](SystemSettingsWindow* w) {
            QCOMPARE(w->parentWidget(), static_cast<QWidget*>(TheMainWindow));
            auto* settings = namedChild<QTableView>(w, "DBGridEh2");
            int title = -1;
            for (int r = 0; r < w->Settings().size(); ++r)
                if (w->Settings()[r].cfgkey == QStringLiteral("softname"))
                    title = r;
            typeIntoCell(settings, title, 1, QStringLiteral("某某称重站"));
            auto* rules = namedChild<QTableView>(w, "DBGridEh6");
            typeIntoCell(rules, 1, CodeType, QStringLiteral("年月"));
            typeIntoCell(rules, 1, Separator, QStringLiteral("-"));
            namedChild<QPushButton>(w, "BitBtn1")->click();
        });
        main->command("N14")->trigger();
        // If the window never appeared, the checks in the callback did not run either, so this has
        // to be verified separately.
        QVERIFY(*ran);
        QVERIFY2(main->windowTitle().startsWith(QStringLiteral("某某称重站")), qPrintable(main->windowTitle()));

        entry->Form->carNumberEdit()->setText(QStringLiteral("苏A12345"));
        // The code is made anew while saving. The mark is empty but the separator still follows
        // it, which gives the leading "-", then 201405 and 0001.
        entry->SaveBill();
        QCOMPARE(
            fixture_->db.scalar("select billcode from ss_sale where carno='苏A12345'"), QStringLiteral("-201405-0001"));
        // The next bill counts on from the one just saved under the new rule, so it gets 0002.
        entry->NewBill();
        QCOMPARE(entry->GeneratedBillCode, QStringLiteral("-201405-0002"));
    }

    void clerksAreTurnedAway()
    {
        // Set before the main window is opened, so the window starts with this operator in place.
        loggedOperator().type = QStringLiteral("录入人");
        auto main = ShowMainWithSettings();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        DialogWatch watch;
        // The window is not expected to open. If it does, rejecting it lets the trigger return,
        // and the test fails at the check below without waiting for input.
        auto opened = watch.whenShown<SystemSettingsWindow>([](SystemSettingsWindow* w) { w->reject(); });
        main->command("N14")->trigger();
        QVERIFY(!*opened);
        // Exactly one message box, so the refusal is neither silent nor repeated.
        QCOMPARE(fixture_->boxes.texts().size(), 1);
        QVERIFY(fixture_->boxes.texts().first().startsWith(QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！")));
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included here,
// after the class is complete.
QTEST_MAIN(TestSystemSettings)
#include "test_system_settings.moc"
