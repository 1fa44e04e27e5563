// "员工目录" inside the main window and its dialog "员工资料", driven by
// object name on a prepared database: the administrators' commands, row 1,
// the last administrator, duplicates, the change guard and the record
// buttons.
#include "bills/BillWindows.h"
#include "core/ListModel.h"
#include "core/LoggedOperator.h"
#include "core/ShareDM.h"
#include "core/SqlRoutines.h"
#include "directory/DirectoryWindows.h"
#include "directory/StaffDirectoryWindow.h"
#include "directory/StaffEditDialog.h"
#include "shell/MainWindow.h"
#include "shell/StatusPanels.h"
#include "store/LoginRoutines.h"
#include "store/PasswordHash.h"
#include "store/StaffStore.h"
#include "support/ListSelection.h"
#include "support/NamedChild.h"
#include "support/SqlLiteral.h"
#include "support/WindowDriver.h"
#include "support/WindowFixture.h"
#include "ui/DialogFocus.h"
#include "ui/ListBinding.h"
#include "ui/SharedPictures.h"
#include "ui/WidgetSeams.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// Drives the staff directory and its edit dialog through real widgets, then compares what the user
// sees with what is stored. init() builds a prepared database holding operators 1, 2 and 3 and a
// fresh main window, so each test, and each row of a test's data, starts from the same three rows.
// A test opens the directory by its menu command, works it through named buttons, actions and
// keys, and checks the list model, the database and the texts collected by the scripted message
// boxes. Answers to questions are scripted before the click that raises them. The edit dialog is
// either created directly by editor() or caught by a DialogWatch when the directory opens it
// itself.
const QString Denied = QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n"
                                      "建议：请在基础数据->员工目录->员工资料中增加管理员权限！");

// Values go into hand-written SQL here, and one of the prepared names is O'Neil, whose apostrophe
// would end the literal early if it were not quoted.
QString q(const QString& text) { return QuotedSql(text); }

} // namespace

// The fixture holds the database and the scripted boxes that the windows work with, so it is
// created before the main window and released after it. Tests keep plain pointers to the directory
// window, which belongs to the main window; only dialogs made by editor() are owned by the test.
class TestStaffDirectory : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fixture_;
    // Declared after fixture_, so even without cleanup() the window would be destroyed first,
    // while its database still exists.
    std::unique_ptr<MainWindow> main_;

    // Puts an operator straight into the table, past the store and its checks for duplicates. An
    // open list does not show the row until it is refreshed, so most callers add their operators
    // before open().
    void addStaff(int id, const QString& code, const QString& name, const QString& type, bool login = true)
    {
        fixture_->db.exec(QStringLiteral("insert into aa_staff(staffid,tablecode,name,namecode,type,loginflag)values(")
            + QString::number(id) + QLatin1Char(',') + q(code) + QLatin1Char(',') + q(name) + QStringLiteral(",'',")
            + q(type) + QLatin1Char(',') + (login ? QStringLiteral("true") : QStringLiteral("false"))
            + QLatin1Char(')'));
        // A row inserted by hand does not move the key counter, so it is raised here; otherwise a
        // later save in the dialog could be given a key already in use. The condition only lets it
        // grow: after ids 2 and 3 it is at least 3, and adding a smaller id leaves it alone.
        fixture_->db.exec(QStringLiteral("update xt_tablekey set maxkey=") + QString::number(id)
            + QStringLiteral(" where tablename='aa_staff' and maxkey<") + QString::number(id));
    }

    // Goes through the main window's command, as a user would, and then looks the window up by its
    // caption. Gives null when no such child is there or its content is of another type.
    StaffDirectoryWindow* open()
    {
        main_->command("N37")->trigger();
        auto* window = qobject_cast<StaffDirectoryWindow*>(
            shell::ChildFormContent(main_->findChildForm(StaffDirectoryWindow::Caption())));
        // Mouse positions and focus need a window that is really on screen. The result is dropped:
        // a window not exposed in time is still returned, and the test's own checks decide.
        if (window)
            (void)QTest::qWaitForWindowExposed(window);
        return window;
    }

    // Finds an operator by the hidden key rather than by position, so a test does not depend on
    // the order of the list. Gives -1 when no row in the model has the key.
    static int rowOfKey(StaffDirectoryWindow* w, int key)
    {
        for (int r = 0; r < w->Model->rowCount(); ++r)
            if (w->Model->hidden(r, QStringLiteral("staffid")).toInt() == key)
                return r;
        return -1;
    }

    // Column 1 holds the name. The names come in row order, so comparing the result checks the
    // sorting as well as the content.
    static QStringList names(StaffDirectoryWindow* w)
    {
        QStringList list;
        for (int r = 0; r < w->Model->rowCount(); ++r)
            list << w->Model->text(r, 1);
        return list;
    }

    // The edit dialog as the directory opens it, shown without a modal loop.
    static std::unique_ptr<StaffEditDialog> editor(StaffDirectoryWindow* w, bool editMode)
    {
        // The dialog has the directory as its parent but is owned by the caller's pointer. It goes
        // at the end of the test, before cleanup() destroys the parent, and a child deleted first
        // takes itself off its parent's list, so nothing is deleted twice.
        auto dialog = std::make_unique<StaffEditDialog>(w->List, w);
        // Set before show(), because the tests read the fields as soon as this function returns:
        // true shows the selected row, false starts a new entry.
        dialog->StaffEditMode = editMode;
        dialog->show();
        return dialog;
    }

    // After a dialog closed, the keyboard is back on the directory's list:
    // F5 reads a row added meanwhile, Esc closes the directory.
    void checkTheKeysReachTheList(StaffDirectoryWindow* w)
    {
        // Focus may come back only after further events, hence the waiting compare. The keys below
        // go to whatever widget has the focus, not to staffView by name, so they prove where the
        // keyboard really is.
        QTRY_COMPARE(QApplication::focusWidget(), w->staffView);
        QCOMPARE(QApplication::activeWindow(), main_.get());
        addStaff(9, QStringLiteral("YG0009"), QStringLiteral("李四"), QStringLiteral("录入人"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        // Three rows from init() and the one just added. A test that calls this helper must not
        // have added or deleted operators before.
        QCOMPARE(w->Model->rowCount(), 4);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!main_->findChildForm(StaffDirectoryWindow::Caption()));
    }

private slots:
    // Done once for the whole run; init() is repeated for each test and each data row.
    void initTestCase() { ui::ReturnFocusAfterDialogs(); }

    // The order matters: the database comes first because addStaff() writes to it, and the windows
    // are registered before the main window is built, so that its commands can open them. Clearing
    // the registrations first keeps them from piling up from test to test.
    void init()
    {
        fixture_ = std::make_unique<WindowFixture>(); // administrator 系统管理员
        ui::CreateSharedForms();
        addStaff(2, QStringLiteral("YG0002"), QStringLiteral("张三"), QStringLiteral("录入人"));
        addStaff(3, QStringLiteral("YG0003"), QStringLiteral("O'Neil"), QStringLiteral("录入人"));
        shell::ClearRegistrations();
        bills::RegisterBillWindows();
        directory::RegisterDirectoryWindows();
        main_ = std::make_unique<MainWindow>();
        main_->resize(1100, 700);
        main_->show();
        // A widget has the keyboard focus only inside the active window, so the tests that send
        // keys or ask hasFocus() depend on this activation having succeeded.
        QApplication::setActiveWindow(main_.get());
        QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    }
    // Runs after failed tests too. The main window and its children go while the database is still
    // there; the fixture is released last.
    void cleanup()
    {
        main_.reset();
        shell::ClearRegistrations();
        fixture_.reset();
    }

    // Opening the directory selects the first row. The panel counts from 1, so row 0 reads
    // "当前行：1", while CurrentKey is the operator's key, which is also 1 here.
    void listsEveryOperatorByCode()
    {
        QVERIFY(main_->command("N37")->isEnabled());
        StaffDirectoryWindow* w = open();
        QVERIFY(w);
        QCOMPARE(names(w), (QStringList{"系统管理员", "张三", "O'Neil"}));
        QCOMPARE(w->Model->text(0, 0), QStringLiteral("YG0001"));
        QCOMPARE(w->Model->text(0, 3), QStringLiteral("管理员"));
        QCOMPARE(namedChild<QLabel>(w, "PanelTotal")->text(), QStringLiteral("总记录：3"));
        QCOMPARE(namedChild<QLabel>(w, "PanelCurrent")->text(), QStringLiteral("当前行：1"));
        QCOMPARE(w->List->CurrentKey, 1);
        // no check boxes, and "全部删除" is never shown
        QVERIFY(!w->findChild<QAction*>("CheckAllItem"));
        QVERIFY(!namedChild<QAction>(w, "DeleteAllItem")->isVisible());
    }

    void anEntryClerkIsTurnedAwayButMayRefresh()
    {
        // Changing the type of the logged operator is enough to lose the rights; his row in the
        // database stays as it is. It is set before the directory opens.
        loggedOperator().type = QStringLiteral("录入人");
        StaffDirectoryWindow* w = open();
        QVERIFY(w); // the directory itself opens for everyone
        w->List->selectRow(1);
        // a dialog that opened would be closed again, and counted
        DialogWatch watch;
        auto opened = watch.whenShown<StaffEditDialog>([](StaffEditDialog* d) { d->done(0); });
        namedChild<QToolButton>(w, "SpBtAdd")->click();
        namedChild<QToolButton>(w, "SpBtEdit")->click();
        // The double-click goes to the viewport, where a table view takes its mouse events, at the
        // middle of a cell in row 1.
        const QPoint at = w->staffView->visualRect(w->Model->index(1, 0)).center();
        QTest::mouseClick(w->staffView->viewport(), Qt::LeftButton, {}, at); // the press a double-click follows
        QTest::mouseDClick(w->staffView->viewport(), Qt::LeftButton, {}, at);
        namedChild<QToolButton>(w, "SpBtDelete")->click();
        namedChild<QAction>(w, "ExportItem")->trigger();
        namedChild<QAction>(w, "ClearPasswordItem")->trigger();
        QVERIFY(!*opened);
        // Six tries, six refusals: add, edit, double-click, delete, export and clear password. The
        // exact number also shows that the single press before the double-click raises no message.
        QCOMPARE(fixture_->boxes.texts(), QStringList(6, Denied));
        // The export is refused before it asks for a file name.
        QCOMPARE(fixture_->dialogs.requests.size(), 0);
        QCOMPARE(fixture_->db.count("aa_staff"), 3);

        // Added behind the open list, so the fourth row can only come from the refresh, which an
        // entry clerk is allowed to use.
        fixture_->db.exec("insert into aa_staff(staffid,tablecode,name,type)values(9,'YG0009','李四','录入人')");
        namedChild<QAction>(w, "RefreshItem")->trigger();
        QCOMPARE(w->Model->rowCount(), 4);
        QCOMPARE(namedChild<QLabel>(w, "PanelTotal")->text(), QStringLiteral("总记录：4"));
    }

    // The logged operator is an administrator here, so it is the row and not a missing right that
    // stops the delete. No answer is scripted, since no box is expected.
    void rowOneIsNeverDeleted()
    {
        StaffDirectoryWindow* w = open();
        w->List->selectRow(rowOfKey(w, 1));
        namedChild<QToolButton>(w, "SpBtDelete")->click();
        QCOMPARE(fixture_->boxes.shown().size(), 0); // not even the question
        QCOMPARE(w->Model->rowCount(), 3);
        QCOMPARE(fixture_->db.count("aa_staff", "staffid=1"), 1);
    }

    // The same row is tried twice, first answered No and then Yes. The two identical texts show
    // that the question comes each time, and that a successful delete adds no further message.
    void deletingAnOperatorAfterTheQuestion()
    {
        StaffDirectoryWindow* w = open();
        w->List->selectRow(rowOfKey(w, 3));
        fixture_->boxes.setNextAnswer(MessageButton::No);
        namedChild<QToolButton>(w, "SpBtDelete")->click();
        QCOMPARE(fixture_->db.count("aa_staff", "staffid=3"), 1);
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        namedChild<QToolButton>(w, "SpBtDelete")->click();
        QCOMPARE(fixture_->boxes.texts(), QStringList(2, QStringLiteral("是否确定删除数据？")));
        QCOMPARE(fixture_->db.count("aa_staff", "staffid=3"), 0);
        // The list drops the row by itself; no refresh is triggered between the delete and this
        // check.
        QCOMPARE(names(w), (QStringList{"系统管理员", "张三"}));
        QCOMPARE(namedChild<QLabel>(w, "PanelTotal")->text(), QStringLiteral("总记录：2"));
    }

    void theLastAdministratorIsNotDeleted()
    {
        // row 1 is no administrator any more; operator 4 is the last one
        fixture_->db.exec("update aa_staff set type='录入人' where staffid=1");
        // The session still counts as an administrator's, because only the stored row 1 was
        // changed. The command is therefore allowed, and the refusal comes after the question,
        // from the operators in the database.
        addStaff(4, QStringLiteral("YG0004"), QStringLiteral("管理员乙"), QStringLiteral("管理员"));
        StaffDirectoryWindow* w = open();
        w->List->selectRow(rowOfKey(w, 4));
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        namedChild<QToolButton>(w, "SpBtDelete")->click();
        QCOMPARE(fixture_->boxes.texts().last(), LastAdministratorDeleteMessage());
        QCOMPARE(fixture_->db.count("aa_staff", "staffid=4"), 1);
        // Four rows: the three of init() and operator 4, who is still there.
        QCOMPARE(w->Model->rowCount(), 4);
    }

    // The code box is left empty on purpose. With YG0001 to YG0003 taken, the save gives YG0004,
    // and the key is 4 because addStaff() had moved the counter to 3.
    void aNewOperatorGetsRuleOnesCodeAndLogsInAtOnce()
    {
        StaffDirectoryWindow* w = open();
        auto d = editor(w, false);
        QCOMPARE(d->typeBox->currentText(), QStringLiteral("管理员"));
        QVERIFY(d->loginAllowedCheck->isChecked());
        d->nameEdit->setText(QStringLiteral("李四"));
        d->typeBox->setEditText(QStringLiteral("录入人"));
        d->saveExitButton->click();
        QVERIFY(!d->isVisible());
        QCOMPARE(fixture_->db.scalar("select tablecode from aa_staff where name='李四'"), QStringLiteral("YG0004"));
        // The new operator's row is selected after the save, so it is read through the selection
        // and not searched for.
        const int row = w->List->selectedRow();
        QCOMPARE(w->Model->text(row, 0), QStringLiteral("YG0004"));
        QCOMPARE(w->Model->text(row, 1), QStringLiteral("李四"));
        QCOMPARE(w->Model->hidden(row, QStringLiteral("staffid")), QStringLiteral("4"));
        QCOMPARE(namedChild<QLabel>(w, "PanelTotal")->text(), QStringLiteral("总记录：4"));
        // The login list and the login itself are asked straight after the save. The new operator
        // has no password, so the empty one must do.
        QVERIFY(LoginOperatorNames(ProgramConnection()).contains(QStringLiteral("李四")));
        QVERIFY(CheckLogin(ProgramConnection(), QStringLiteral("李四"), QString()));
    }

    // Follows Enter through the form: name, spelling code, type, then the save button. The code is
    // made when the name box loses the focus, from the initials of the syllables: 王五 is Wang Wu,
    // which gives WW.
    void theSpellingCodeIsFilledOnLeavingTheName()
    {
        StaffDirectoryWindow* w = open();
        auto d = editor(w, false);
        QApplication::setActiveWindow(d.get());
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        d->nameEdit->setFocus();
        d->nameEdit->insert(QStringLiteral("王五"));
        QTest::keyClick(d->nameEdit, Qt::Key_Return); // Enter moves on to the spelling code
        QVERIFY(d->mnemonicEdit->hasFocus());
        QCOMPARE(d->mnemonicEdit->text(), QStringLiteral("WW"));
        // a typed code stays
        d->mnemonicEdit->setText(QStringLiteral("ABC"));
        // Going to the name and away again would make the code once more if the box were empty;
        // ABC is already there and has to survive.
        d->nameEdit->setFocus();
        d->mnemonicEdit->setFocus();
        QCOMPARE(d->mnemonicEdit->text(), QStringLiteral("ABC"));
        QTest::keyClick(d->mnemonicEdit, Qt::Key_Return);
        QVERIFY(d->typeBox->hasFocus());
        QTest::keyClick(d->typeBox, Qt::Key_Return);
        QVERIFY(d->saveNewButton->hasFocus());
    }

    // Saved straight from the name box (Alt+S), the keyboard never leaves
    // it: the code is made when the name is taken for saving.
    void theSpellingCodeIsMadeWhenSavingFromTheName()
    {
        StaffDirectoryWindow* w = open();
        auto d = editor(w, false);
        QApplication::setActiveWindow(d.get());
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        d->nameEdit->setFocus();
        d->nameEdit->insert(QStringLiteral("王五")); // typed: the focus stays in the box
        QTest::keyClick(d->nameEdit, Qt::Key_S, Qt::AltModifier);
        // A button reached by its Alt key is pressed with a short animation, and the click itself
        // comes a moment later, so the row has to be waited for.
        QTRY_COMPARE(fixture_->db.count("aa_staff", "name='王五'"), 1);
        QCOMPARE(fixture_->db.scalar("select namecode from aa_staff where name='王五'"), QStringLiteral("WW"));
    }

    // The save-new button inserts even though the dialog was opened to edit. Operator 2 must come
    // out unchanged, with the changed values stored as a fourth operator.
    void saveNewWhileARowIsShown()
    {
        StaffDirectoryWindow* w = open();
        w->List->selectRow(rowOfKey(w, 2));
        auto d = editor(w, true);
        QCOMPARE(d->codeEdit->text(), QStringLiteral("YG0002"));
        QCOMPARE(d->nameEdit->text(), QStringLiteral("张三"));
        QCOMPARE(d->typeBox->currentText(), QStringLiteral("录入人"));
        QVERIFY(d->loginAllowedCheck->isChecked()); // the login flag as loaded from the list
        d->saveNewButton->click(); // the shown values as a new operator: the code is taken
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("编号重复！")});
        // At first both code and name are taken, yet only the code is reported. Freeing the code
        // brings the complaint about the name, which shows the order of the two checks.
        d->codeEdit->setText(QStringLiteral("YG0010"));
        d->saveNewButton->click(); // and so is the name
        QCOMPARE(fixture_->boxes.texts().last(), QStringLiteral("姓名重复！"));
        QCOMPARE(fixture_->db.count("aa_staff"), 3);
        d->nameEdit->setText(QStringLiteral("张三丰"));
        d->saveNewButton->click();
        QCOMPARE(fixture_->boxes.texts().size(), 2);
        QCOMPARE(fixture_->db.count("aa_staff", "tablecode='YG0010' and name='张三丰' and type='录入人'"), 1);
        QCOMPARE(fixture_->db.count("aa_staff", "staffid=2 and name='张三'"), 1);
        // the dialog is ready for the next new operator, on the new row
        QVERIFY(d->isVisible());
        QVERIFY(d->codeEdit->text().isEmpty() && d->nameEdit->text().isEmpty());
        // Rows 0 to 2 were there before, so the new operator is row 3, and dialog and list agree
        // on it.
        QCOMPARE(d->currentRow(), 3);
        QCOMPARE(w->List->selectedRow(), 3);
        QCOMPARE(w->Model->text(3, 1), QStringLiteral("张三丰"));
    }

    void aChangeIsWrittenIntoTheRow()
    {
        StaffDirectoryWindow* w = open();
        w->List->selectRow(rowOfKey(w, 3));
        auto d = editor(w, true);
        QCOMPARE(d->nameEdit->text(), QStringLiteral("O'Neil"));
        // An apostrophe in the code checks that the save copes with it; in the literal of the
        // query below it is written twice.
        d->codeEdit->setText(QStringLiteral("Q'1"));
        d->loginAllowedCheck->setChecked(false);
        d->saveExitButton->click();
        QVERIFY(!d->isVisible());
        QCOMPARE(fixture_->db.count("aa_staff", "staffid=3 and tablecode='Q''1' and loginflag=false"), 1);
        // Searched again by key, since a changed code may move the row in a list sorted by code.
        const int row = rowOfKey(w, 3);
        QCOMPARE(w->Model->text(row, 0), QStringLiteral("Q'1"));
        QCOMPARE(w->Model->hidden(row, QStringLiteral("loginflag")), QStringLiteral("0"));
        // and as the list reads it from the database
        namedChild<QAction>(w, "RefreshItem")->trigger();
        w->List->selectRow(rowOfKey(w, 3));
        // The second dialog is built and shown before the assignment destroys the first, so for a
        // moment both exist over the same list.
        d = editor(w, true);
        QVERIFY(!d->loginAllowedCheck->isChecked());
        // Operator 2 still may log in. Showing him next proves that the box follows the row and is
        // not simply left unchecked.
        w->List->selectRow(rowOfKey(w, 2));
        d = editor(w, true);
        QVERIFY(d->loginAllowedCheck->isChecked());
    }

    void refusalsKeepTheDialogOpen_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        // The code is a single blank, not an empty text: blanks alone count as empty. Each data
        // row fills the whole form, but only one field differs from what is stored, so the message
        // can have one cause only.
        QTest::newRow("empty code") << 2 << " "
                                    << "张三"
                                    << "录入人"
                                    << "编号不能为空！";
        QTest::newRow("empty name") << 2 << "YG0002"
                                    << ""
                                    << "录入人"
                                    << "姓名不能为空！";
        QTest::newRow("code of another") << 2 << "YG0003"
                                         << "张三"
                                         << "录入人"
                                         << "编号重复！";
        QTest::newRow("name of another") << 2 << "YG0002"
                                         << "O'Neil"
                                         << "录入人"
                                         << "姓名重复！";
        // init() adds entry clerks only, which leaves operator 1 as the single administrator.
        QTest::newRow("the last administrator demoted") << 1 << "YG0001"
                                                        << "系统管理员"
                                                        << "录入人" << LastAdministratorChangeMessage();
    }
    void refusalsKeepTheDialogOpen()
    {
        QFETCH(int, key);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, message);
        StaffDirectoryWindow* w = open();
        w->List->selectRow(rowOfKey(w, key));
        auto d = editor(w, true);
        d->codeEdit->setText(code);
        d->nameEdit->setText(name);
        d->typeBox->setEditText(type);
        d->saveExitButton->click();
        // Comparing the whole list of texts shows that one refusal gives exactly one message.
        QCOMPARE(fixture_->boxes.texts(), QStringList{message});
        QVERIFY(d->isVisible());
        // Both operators edited by the data rows are checked each time, whichever one was shown,
        // so a save that went to the wrong row would be noticed too.
        QCOMPARE(fixture_->db.count("aa_staff", "staffid=1 and type='管理员'"), 1);
        QCOMPARE(fixture_->db.count("aa_staff", "staffid=2 and name='张三' and tablecode='YG0002'"), 1);
        d->cancelButton->click();
    }

    // The answer travels as an int and is turned back into a MessageButton in the test. The name
    // in "stored" is expected both in the database and in the list, so only Yes may change either.
    void theChangeGuardsThreeAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("yes saves and closes") << int(MessageButton::Yes) << true << "张三丰";
        QTest::newRow("no closes without saving") << int(MessageButton::No) << true << "张三";
        QTest::newRow("cancel stays") << int(MessageButton::Cancel) << false << "张三";
    }
    void theChangeGuardsThreeAnswers()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        StaffDirectoryWindow* w = open();
        w->List->selectRow(rowOfKey(w, 2));
        auto d = editor(w, true);
        d->nameEdit->setText(QStringLiteral("张三丰"));
        fixture_->boxes.setNextAnswer(MessageButton(answer));
        // Esc on a changed form goes through the guard; it does not close the dialog outright.
        QTest::keyClick(d.get(), Qt::Key_Escape);
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("当前数据已更改，是否保存？")});
        QCOMPARE(fixture_->boxes.shown()[0].buttons,
            (QList<MessageButton>{MessageButton::Yes, MessageButton::No, MessageButton::Cancel}));
        QCOMPARE(!d->isVisible(), closed);
        QCOMPARE(fixture_->db.scalar("select name from aa_staff where staffid=2"), stored);
        QCOMPARE(w->Model->text(rowOfKey(w, 2), 1), stored);
    }

    // Two ways out without a question: Esc when nothing was changed, and the cancel button even
    // when something was. The second drops the new name.
    void cancelAndUnchangedFormsCloseWithoutAsking()
    {
        StaffDirectoryWindow* w = open();
        auto d = editor(w, true);
        QTest::keyClick(d.get(), Qt::Key_Escape);
        QVERIFY(!d->isVisible());
        d = editor(w, true);
        d->nameEdit->setText(QStringLiteral("改了"));
        d->cancelButton->click();
        QVERIFY(!d->isVisible());
        QCOMPARE(fixture_->boxes.shown().size(), 0);
        QCOMPARE(fixture_->db.count("aa_staff", "name='改了'"), 0);
    }

    void recordButtonsStopAtTheEnds()
    {
        StaffDirectoryWindow* w = open(); // rows: 系统管理员, 张三, O'Neil
        w->List->selectRow(0);
        auto d = editor(w, true);
        d->previousButton->click();
        QCOMPARE(d->currentRow(), 0);
        QCOMPARE(d->nameEdit->text(), QStringLiteral("系统管理员"));
        // From row 0 two steps lead to row 2, the last one. The third step further down has to
        // stay there instead of wrapping round or leaving the list.
        d->nextButton->click();
        d->nextButton->click();
        QCOMPARE(d->nameEdit->text(), QStringLiteral("O'Neil"));
        // The record buttons move the selection of the list along with the dialog, and the panel,
        // counting from 1, shows 3.
        QCOMPARE(w->List->selectedRow(), 2);
        QCOMPARE(namedChild<QLabel>(w, "PanelCurrent")->text(), QStringLiteral("当前行：3"));
        d->nextButton->click();
        QCOMPARE(d->currentRow(), 2);
        QCOMPARE(d->StaffKey, 3);
        // moving away from a change asks first; Cancel stays on the row
        d->nameEdit->setText(QStringLiteral("改了"));
        fixture_->boxes.setNextAnswer(MessageButton::Cancel);
        d->previousButton->click();
        QCOMPARE(d->currentRow(), 2);
        QCOMPARE(d->nameEdit->text(), QStringLiteral("改了"));
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("当前数据已更改，是否保存？")});
    }

    void recordButtonsFromANewEntryWithoutASelectedRow_data()
    {
        QTest::addColumn<bool>("previous");
        QTest::addColumn<QString>("shown");
        QTest::newRow("前一记录 goes to the first row") << true << "系统管理员";
        QTest::newRow("后一记录 goes to the last row") << false << "O'Neil";
    }
    void recordButtonsFromANewEntryWithoutASelectedRow()
    {
        QFETCH(bool, previous);
        QFETCH(QString, shown);
        StaffDirectoryWindow* w = open();
        // clear() drops the current index together with the selection, so the list has no row left
        // to start from, and the dialog reports -1.
        w->staffView->selectionModel()->clear();
        auto d = editor(w, false);
        QCOMPARE(d->currentRow(), -1);
        (previous ? d->previousButton : d->nextButton)->click();
        QCOMPARE(d->nameEdit->text(), shown);
        // Stepping to a record turns the new entry into an edit of that record, so a save
        // afterwards would change it and not insert a copy.
        QVERIFY(d->StaffEditMode);
        QCOMPARE(w->Model->text(w->List->selectedRow(), 1), shown);
    }

    void theEditCommandOpensTheDialogOnTheSelectedRow()
    {
        StaffDirectoryWindow* w = open();
        w->List->selectRow(rowOfKey(w, 2));
        QString seen;
        // The watch is set up before the click, because the dialog runs inside the click and the
        // test gets control back only once it is closed. The handler reads the fields and then
        // closes it.
        DialogWatch watch;
        auto ran = watch.whenShown<StaffEditDialog>([&seen](StaffEditDialog* d) {
            seen = d->nameEdit->text() + (d->StaffEditMode ? "/edit" : "/new");
            d->cancelButton->click();
        });
        namedChild<QToolButton>(w, "SpBtEdit")->click();
        QVERIFY(*ran);
        QCOMPARE(seen, QStringLiteral("张三/edit"));
    }

    // However a row is chosen, it is the current operator: 修改 shows him,
    // 清除密码 names him and 删除 removes him (operator 1 never).
    void theCommandsActOnTheRowChosen_data() { addSelectionChanges(); }
    // Runs once for each way of choosing a row supplied by the shared selection data. The same row
    // then goes through edit, clear password and delete, in that order, as the delete may remove
    // it.
    void theCommandsActOnTheRowChosen()
    {
        QFETCH(SelectionChange, change);
        StaffDirectoryWindow* w = open(); // 系统管理员, 张三, O'Neil
        int row = -1;
        changeSelection(w->List, QStringLiteral("staffid"), change, &row);
        // A failed check inside the helper returns only from the helper. Without this test the
        // code below would go on with a row that may still be -1.
        if (QTest::currentTestFailed())
            return;
        // Key and name are taken before the commands run, because the row may be gone from the
        // model afterwards.
        const int key = w->Model->hidden(row, QStringLiteral("staffid")).toInt();
        const QString name = w->Model->text(row, 1);

        int edited = 0;
        DialogWatch watch;
        auto editing = watch.whenShown<StaffEditDialog>([&edited](StaffEditDialog* d) {
            edited = d->StaffKey;
            d->cancelButton->click();
        });
        namedChild<QToolButton>(w, "SpBtEdit")->click();
        QVERIFY(*editing);
        QCOMPARE(edited, key);

        fixture_->boxes.setNextAnswer(MessageButton::No);
        namedChild<QAction>(w, "ClearPasswordItem")->trigger();
        QCOMPARE(fixture_->boxes.texts().size(), 1);
        // The name is looked for with its quotation marks, so a longer name that merely contains
        // it would not pass.
        QVERIFY(fixture_->boxes.texts()[0].contains(QStringLiteral("“") + name + QStringLiteral("”")));

        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        namedChild<QToolButton>(w, "SpBtDelete")->click();
        // For operator 1 the delete does nothing and all three rows stay; for 2 or 3 that row goes
        // and two are left.
        QCOMPARE(fixture_->db.count("aa_staff", QStringLiteral("staffid=%1").arg(key)), key == 1 ? 1 : 0);
        QCOMPARE(fixture_->db.count("aa_staff"), key == 1 ? 3 : 2);
    }

    void theKeyboardComesBackAfterTheEditDialogClosesWithEsc()
    {
        StaffDirectoryWindow* w = open();
        w->staffView->setFocus();
        QTRY_VERIFY(w->staffView->hasFocus());
        DialogWatch watch;
        auto closed = watch.whenShown<StaffEditDialog>([](StaffEditDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
        // A mouse press, not click(), so that whatever a real press does to the focus is part of
        // the test.
        QTest::mouseClick(namedChild<QToolButton>(w, "SpBtEdit"), Qt::LeftButton);
        QVERIFY(*closed);
        checkTheKeysReachTheList(w);
    }

    void theKeyboardComesBackAfterADenial()
    {
        loggedOperator().type = QStringLiteral("录入人");
        StaffDirectoryWindow* w = open();
        w->staffView->setFocus();
        QTRY_VERIFY(w->staffView->hasFocus());
        ui::InstallWidgetSeams();
        // Only a real box takes the focus away from the list; a scripted one would leave nothing
        // to give back.
        setMessageBoxes(nullptr); // the real message box
        QString denial;
        DialogWatch watch;
        auto closed = watch.whenShown<QMessageBox>([&denial](QMessageBox* box) {
            denial = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::mouseClick(namedChild<QToolButton>(w, "SpBtEdit"), Qt::LeftButton);
        // The scripted boxes are put back before the first check. A failing QVERIFY leaves the
        // function at once, and the tests after it would then meet real boxes that nobody answers.
        setMessageBoxes(&fixture_->boxes);
        setDefaultMessageBoxes(nullptr);
        QVERIFY(*closed);
        QCOMPARE(denial, Denied);
        checkTheKeysReachTheList(w);
    }

    void anAdministratorClearsAPasswordAfterTheQuestion()
    {
        // Stored as a hash, the way a set password is, so that there is something to clear.
        fixture_->db.exec("update aa_staff set loginpwd=" + q(HashPassword("secret")) + " where staffid=2");
        StaffDirectoryWindow* w = open();
        w->List->selectRow(rowOfKey(w, 2));
        fixture_->boxes.setNextAnswer(MessageButton::No);
        namedChild<QAction>(w, "ClearPasswordItem")->trigger();
        QCOMPARE(fixture_->db.count("aa_staff", "staffid=2 and loginpwd is null"), 0);
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        namedChild<QAction>(w, "ClearPasswordItem")->trigger();
        QVERIFY(fixture_->boxes.texts()[0].contains(QStringLiteral("张三")));
        QCOMPARE(fixture_->boxes.shown()[0].buttons, (QList<MessageButton>{MessageButton::Yes, MessageButton::No}));
        QCOMPARE(fixture_->db.count("aa_staff", "staffid=2 and loginpwd is null"), 1);
        // Counted after both tries: exactly one entry means that the No wrote nothing to the log.
        QCOMPARE(fixture_->db.count("xt_log", "opname='系统管理员' and opcontent='【清除密码】张三'"), 1);
        // Once the stored password is null the login succeeds with whatever text is given.
        QVERIFY(CheckLogin(ProgramConnection(), QStringLiteral("张三"), QStringLiteral("any")));
    }

    // An operator who renames himself is known by name in three places: the session, the status
    // panel and the stored row. All three have to change together.
    void renamingOneselfKeepsTheSessionRight()
    {
        StaffDirectoryWindow* w = open();
        w->List->selectRow(rowOfKey(w, 1));
        auto d = editor(w, true);
        d->nameEdit->setText(QStringLiteral("站长"));
        d->saveExitButton->click();
        QCOMPARE(loggedOperator().name, QStringLiteral("站长"));
        QCOMPARE(main_->statusPanels->panelText(3), QStringLiteral("姓名：站长"));
        // the password change finds the operator under the new name
        QCOMPARE(ChangeOperatorPassword(ProgramConnection(), loggedOperator().name, QString(), QStringLiteral("pw")),
            PasswordChange::Changed);
    }
};

// The windows are real widgets, so the run needs a QApplication. The class with Q_OBJECT stands in
// this .cpp, which is why its moc output is included after it.
QTEST_MAIN(TestStaffDirectory)
#include "test_staff_directory.moc"
