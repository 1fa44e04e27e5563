// "系统字典" and its dialog on a prepared database: the station list,
// adding and changing entries with their spelling codes and duplicate
// checks, the deletes, the change guard, the record buttons, and the bill
// entry window offering the stations as they are after its next load.
#include "bills/BillEntryWindow.h"
#include "bills/BillForm.h"
#include "bills/BillWindows.h"
#include "core/ListModel.h"
#include "core/LoggedOperator.h"
#include "directory/DictionaryEditDialog.h"
#include "directory/DictionaryWindow.h"
#include "directory/DirectoryWindows.h"
#include "shell/MainWindow.h"
#include "store/DictionaryStore.h"
#include "support/ListSelection.h"
#include "support/NamedChild.h"
#include "support/WindowDriver.h"
#include "support/WindowFixture.h"
#include "ui/DialogFocus.h"
#include "ui/ListBinding.h"
#include "ui/SharedPictures.h"
#include "ui/WidgetSeams.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

// Drives the dictionary window and its entry dialog through their widgets and compares the outcome
// with the aa_unit table, the list model and the recorded message boxes. Qt Test runs init() and
// cleanup() around each test and each data row, so a test starts from the same three entries. A
// test calls show() first, because names(), rowOf() and editor() read window_. Answers for message
// boxes are queued before the click that raises the question, and dialog watches are set before
// the click that opens the dialog.
class TestSystemDictionary : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fixture_;
    // Declared after the fixture, so it is also destroyed before it; cleanup() keeps the same
    // order.
    std::unique_ptr<DictionaryWindow> window_;

    // Writes an entry straight into the table, past the dialog's checks. Quotes in the name are
    // doubled for the SQL literal, so A'站 goes in as 'A''站'; the code goes in unescaped and must
    // hold no quote.
    void addStation(int id, const QString& name, const QString& code)
    {
        // The name and code go in through one two-argument arg() call, so a percent sign within
        // the name would not be taken for a placeholder.
        fixture_->db.exec(QStringLiteral("insert into aa_unit(unitid,name,namecode)values(%1,'%2','%3')")
                              .arg(id)
                              .arg(QString(name).replace("'", "''"), code));
        // Replaces the stored highest key with this id, so the ids must be added in rising order.
        // After entries 1 to 3 it is 3, and the next entry saved through the dialog gets 4.
        fixture_->db.exec(QStringLiteral("delete from xt_tablekey where tablename='aa_unit'"));
        fixture_->db.exec(QStringLiteral("insert into xt_tablekey(tablename,maxkey)values('aa_unit',%1)").arg(id));
    }

    DictionaryWindow* show()
    {
        window_ = std::make_unique<DictionaryWindow>();
        window_->show();
        (void)QTest::qWaitForWindowExposed(window_.get());
        return window_.get();
    }

    // First column of the model in row order, so a comparison with it checks the sorting as well
    // as the content.
    QStringList names() const
    {
        QStringList list;
        for (int r = 0; r < window_->Model->rowCount(); ++r)
            list << window_->Model->text(r, 0);
        return list;
    }

    // Gives -1 for a name that isn't listed.
    int rowOf(const QString& name) const { return int(names().indexOf(name)); }

    // Opens the dialog with plain show(), so the test goes on while it is open. It works on the
    // list of window_, so the returned pointer has to be gone before window_ is reset.
    std::unique_ptr<DictionaryEditDialog> editor(bool editMode)
    {
        auto d = std::make_unique<DictionaryEditDialog>(window_->List, window_->Description, window_.get());
        // The mode is set before the dialog is shown, so that it opens already knowing whether it
        // adds or changes.
        d->EditMode = editMode;
        d->show();
        return d;
    }

    // The count comes back as text so that several results can be joined and checked in one
    // comparison: two conditions matching one row each give "11".
    QString stored(const QString& condition) { return QString::number(fixture_->db.count("aa_unit", condition)); }

private slots:
    void initTestCase() { ui::ReturnFocusAfterDialogs(); }

    void init()
    {
        fixture_ = std::make_unique<WindowFixture>();
        ui::CreateSharedForms();
        // The ids deliberately differ from the name order: sorted by name the rows are A'站 (2), 东站
        // (1), 西站 (3). A mix-up of row number and key therefore shows up. The quote in the second
        // name exercises the SQL quoting.
        addStation(1, QStringLiteral("东站"), QStringLiteral("DZ"));
        addStation(2, QStringLiteral("A'站"), QStringLiteral("A"));
        addStation(3, QStringLiteral("西站"), QStringLiteral("XZ"));
    }
    void cleanup()
    {
        // The window goes first, while the database it was opened on still exists.
        window_.reset();
        fixture_.reset();
    }

    void showsTheStationsByName()
    {
        DictionaryWindow* w = show();
        QCOMPARE(w->windowTitle(), QStringLiteral("系统字典"));
        QCOMPARE(w->dictionaryTree->topLevelItemCount(), 1);
        QCOMPARE(w->dictionaryTree->currentItem()->text(0), QStringLiteral("计量站列表"));
        QCOMPARE(names(), (QStringList{"A'站", "东站", "西站"}));
        QCOMPARE(w->Model->text(1, 1), QStringLiteral("DZ"));
        QCOMPARE(w->Model->columnCount(), 2);
        QCOMPARE(w->List->selectedRow(), 0);
        // Row 0 holds A'站, whose key is 2, so this tells the entry's key from its row number.
        QCOMPARE(w->List->CurrentKey, 2);
    }

    void theMainWindowOpensItForEveryone()
    {
        loggedOperator().type = QStringLiteral("录入人");
        // Starts from an empty registry, so that N33 can come only from the directory windows
        // registered next.
        shell::ClearRegistrations();
        directory::RegisterDirectoryWindows();
        MainWindow main;
        main.show();
        QVERIFY(main.command("N33")->isEnabled());
        QString title;
        DialogWatch watch;
        // Set up before the trigger, since the handler has to run while the window is open. It
        // copies the title out and closes the window; the flag checked afterwards shows that the
        // handler really ran.
        auto ran = watch.whenShown<DictionaryWindow>([&title](DictionaryWindow* w) {
            title = w->windowTitle();
            w->SpBtClose->click();
        });
        main.command("N33")->trigger();
        QVERIFY(*ran);
        QCOMPARE(title, QStringLiteral("系统字典"));
        QCOMPARE(fixture_->boxes.shown().size(), 0);
        shell::ClearRegistrations();
    }

    void aNewStationGetsItsSpellingCodeOnLeavingTheName()
    {
        show();
        auto d = editor(false);
        QCOMPARE(d->windowTitle(), QStringLiteral("计量站"));
        QCOMPARE(d->nameLabel->text(), QStringLiteral("计量站："));
        QApplication::setActiveWindow(d.get());
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        d->nameEdit->setFocus();
        // insert() counts as an edit by the user, whereas setText() would reset the box's modified
        // flag.
        d->nameEdit->insert(QStringLiteral("一号站"));
        // Return moves the focus on to the code box, and leaving the name is what makes the code:
        // 一号站 gives YHZ, the first letters of yi, hao, zhan.
        QTest::keyClick(d->nameEdit, Qt::Key_Return);
        QVERIFY(d->mnemonicEdit->hasFocus());
        QCOMPARE(d->mnemonicEdit->text(), QStringLiteral("YHZ"));
        QTest::keyClick(d->mnemonicEdit, Qt::Key_Return);
        QVERIFY(d->saveNewButton->hasFocus());
        QTest::keyClick(d->saveNewButton, Qt::Key_Return); // saves, ready for the next one
        // Key 4 follows the highest key 3 left by init().
        QCOMPARE(stored("name='一号站' and namecode='YHZ' and unitid=4"), QStringLiteral("1"));
        QVERIFY(d->nameEdit->text().isEmpty() && d->mnemonicEdit->text().isEmpty());
        QCOMPARE(window_->Model->text(window_->List->selectedRow(), 0), QStringLiteral("一号站"));
        // a typed code stays as typed
        d->nameEdit->setFocus();
        d->nameEdit->insert(QStringLiteral("二号站"));
        d->mnemonicEdit->setText(QStringLiteral("E2"));
        d->nameEdit->setFocus();
        // The name is left with E2 already in the code box. A code made from 二号站 would read EHZ,
        // so E2 shows that a filled box isn't overwritten.
        d->mnemonicEdit->setFocus();
        QCOMPARE(d->mnemonicEdit->text(), QStringLiteral("E2"));
    }

    // Saved straight from the name box, the keyboard never leaves it: the
    // code is made when the name is taken for saving.
    void theSpellingCodeIsMadeWhenSavingFromTheName_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Alt+S 保存新增") << int(Qt::Key_S) << int(Qt::AltModifier);
        QTest::newRow("Alt+A 保存退出") << int(Qt::Key_A) << int(Qt::AltModifier);
        QTest::newRow("Esc, then Yes to saving") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    }
    void theSpellingCodeIsMadeWhenSavingFromTheName()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        show();
        auto d = editor(false);
        QApplication::setActiveWindow(d.get());
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        QTRY_VERIFY(d->nameEdit->hasFocus());
        d->nameEdit->insert(QStringLiteral("三号站")); // typed: the focus stays in the box
        // Meant for the Esc row, where closing a changed entry raises the question; it has to be
        // queued before the key is sent.
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        QTest::keyClick(d->nameEdit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(stored("name='三号站'"), QStringLiteral("1"));
        QCOMPARE(fixture_->db.scalar("select namecode from aa_unit where name='三号站'"), QStringLiteral("SHZ"));
        QCOMPARE(window_->Model->text(window_->List->selectedRow(), 1), QStringLiteral("SHZ"));
    }

    // An empty row means no particular entry is chosen, as for new names. The last case collides
    // with the very entry being edited: A'站 to a'站 is refused although no other entry has that
    // name.
    void duplicatesAreRefused_data()
    {
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("name");
        QTest::newRow("a new name that exists") << false << ""
                                                << "东站";
        QTest::newRow("with a quote") << false << ""
                                      << "A'站";
        QTest::newRow("renamed to another entry") << true << "西站"
                                                  << "东站";
        QTest::newRow("only the letter case changed") << true << "A'站"
                                                      << "a'站";
    }
    void duplicatesAreRefused()
    {
        QFETCH(bool, editMode);
        QFETCH(QString, row);
        QFETCH(QString, name);
        show();
        if (!row.isEmpty())
            window_->List->selectRow(rowOf(row));
        auto d = editor(editMode);
        d->nameEdit->setText(name);
        d->saveExitButton->click();
        // Comparing the whole list also proves that one message came up and not two.
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("计量站重复！")});
        QVERIFY(d->isVisible());
        QCOMPARE(fixture_->db.count("aa_unit"), 3);
        // Both entries that the edit rows start from still have their old name and key, each
        // adding a "1" to the joined text.
        QCOMPARE(stored("name='西站' and unitid=3") + stored("name='A''站' and unitid=2"), QStringLiteral("11"));
    }

    void anEmptyNameIsRefused()
    {
        show();
        auto d = editor(false);
        // Blanks alone count as an empty name.
        d->nameEdit->setText(QStringLiteral("  "));
        d->saveNewButton->click();
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("计量站不能为空，请重新输入！")});
        QCOMPARE(fixture_->db.count("aa_unit"), 3);
    }

    void changesAreWrittenIntoTheRow()
    {
        show();
        window_->List->selectRow(rowOf(QStringLiteral("西站")));
        auto d = editor(true);
        QCOMPARE(d->nameEdit->text(), QStringLiteral("西站"));
        d->nameEdit->setText(QStringLiteral("O'西站"));
        d->saveExitButton->click();
        QVERIFY(!d->isVisible());
        // The new name leaves the existing code XZ alone.
        QCOMPARE(stored("unitid=3 and name='O''西站' and namecode='XZ'"), QStringLiteral("1"));
        // The entry keeps row 2. Sorted by name, O'西站 would come before 东站 at row 1, so this shows
        // the row is rewritten in place and not reloaded.
        QCOMPARE(window_->Model->text(2, 0), QStringLiteral("O'西站"));
        QCOMPARE(window_->Model->hidden(2, QStringLiteral("entrykey")), QStringLiteral("3"));
    }

    void changingAnEntryDeletedMeanwhileFails()
    {
        show();
        window_->List->selectRow(rowOf(QStringLiteral("西站")));
        auto d = editor(true);
        // Removed behind the window's back: the list and the open dialog still hold key 3, so the
        // save finds no row to change.
        fixture_->db.exec("delete from aa_unit where unitid=3"); // another station
        d->nameEdit->setText(QStringLiteral("北站"));
        d->saveExitButton->click();
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("保存失败！\n该条目已被删除。")});
        // The dialog stays open with the typed name, and the count of 2 shows that the entry
        // wasn't quietly inserted again.
        QVERIFY(d->isVisible());
        QCOMPARE(fixture_->db.count("aa_unit"), 2);
    }

    void saveAndExitWithoutChangesJustCloses()
    {
        show();
        // Remembered to show that closing without changes doesn't use up a key number.
        const QString before = fixture_->db.scalar("select maxkey from xt_tablekey where tablename='aa_unit'");
        auto d = editor(true);
        d->saveExitButton->click();
        QVERIFY(!d->isVisible());
        QCOMPARE(fixture_->boxes.shown().size(), 0);
        QCOMPARE(fixture_->db.count("aa_unit"), 3);
        QCOMPARE(fixture_->db.scalar("select maxkey from xt_tablekey where tablename='aa_unit'"), before);
    }

    void saveNewFromAShownEntryAddsASecondOne()
    {
        show();
        window_->List->selectRow(rowOf(QStringLiteral("东站")));
        auto d = editor(true);
        // In edit mode this button still adds an entry instead of changing the shown one, so the
        // untouched name 东站 collides with itself.
        d->saveNewButton->click();
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("计量站重复！")});
        d->nameEdit->setText(QStringLiteral("东站二"));
        d->saveNewButton->click();
        // The second entry takes over the code DZ from the shown one and gets the next key, 4,
        // while entry 1 keeps its name.
        QCOMPARE(stored("name='东站二' and namecode='DZ' and unitid=4"), QStringLiteral("1"));
        QCOMPARE(stored("name='东站' and unitid=1"), QStringLiteral("1"));
        QCOMPARE(window_->Model->rowCount(), 4);
        // Appended as the last row, index 3; by name it would stand before 西站.
        QCOMPARE(d->currentRow(), 3);
    }

    void theChangeGuardsThreeAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("name");
        QTest::newRow("yes saves") << int(MessageButton::Yes) << true << "南站";
        QTest::newRow("no discards") << int(MessageButton::No) << true << "东站";
        QTest::newRow("cancel stays") << int(MessageButton::Cancel) << false << "东站";
    }
    void theChangeGuardsThreeAnswers()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QString, name);
        show();
        window_->List->selectRow(rowOf(QStringLiteral("东站")));
        auto d = editor(true);
        d->nameEdit->setText(QStringLiteral("南站"));
        fixture_->boxes.setNextAnswer(MessageButton(answer));
        d->close(); // the close box
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("当前数据已更改，是否保存？")});
        QCOMPARE(!d->isVisible(), closed);
        // Just the "yes" answer reaches the table; after "cancel" the new name exists in the open
        // dialog alone.
        QCOMPARE(fixture_->db.scalar("select name from aa_unit where unitid=1"), name);
        if (!closed) {
            d->cancelButton->click(); // 取消退出 closes without asking
            QVERIFY(!d->isVisible());
            // Still the one question from close(), so the cancel button raised no second one.
            QCOMPARE(fixture_->boxes.shown().size(), 1);
        }
    }

    void recordButtons()
    {
        show(); // A'站, 东站, 西站
        auto d = editor(true);
        // Already on the first row, so this stays at 0. Of the three steps forward below, two lead
        // to row 2 and the third has nowhere to go.
        d->previousButton->click();
        QCOMPARE(d->currentRow(), 0);
        d->nextButton->click();
        d->nextButton->click();
        d->nextButton->click();
        QCOMPARE(d->currentRow(), 2);
        QCOMPARE(d->nameEdit->text(), QStringLiteral("西站"));
        QCOMPARE(window_->List->selectedRow(), 2);
        d.reset();

        // With no current row there is no neighbour to step to: next then shows the last entry,
        // 西站, and previous the first, A'站. Showing an entry also turns the adding dialog into an
        // editing one.
        window_->entryView->selectionModel()->clear();
        d = editor(false);
        d->nextButton->click();
        QCOMPARE(d->nameEdit->text(), QStringLiteral("西站"));
        QVERIFY(d->EditMode);
        d.reset();
        window_->entryView->selectionModel()->clear();
        d = editor(false);
        d->previousButton->click();
        QCOMPARE(d->nameEdit->text(), QStringLiteral("A'站"));
    }

    // However a row is chosen, it is the current entry: 修改 shows it and
    // 删除 removes it.
    void theCommandsActOnTheRowChosen_data() { addSelectionChanges(); }
    void theCommandsActOnTheRowChosen()
    {
        QFETCH(SelectionChange, change);
        DictionaryWindow* w = show(); // A'站, 东站, 西站
        int row = -1;
        // A failed check inside the helper returns from the helper alone, hence the test of
        // currentTestFailed() before row is used.
        changeSelection(w->List, QStringLiteral("entrykey"), change, &row);
        if (QTest::currentTestFailed())
            return;
        // Read now, because the row is gone from the model after the delete.
        const int key = w->Model->hidden(row, QStringLiteral("entrykey")).toInt();

        int edited = 0;
        DialogWatch watch;
        auto editing = watch.whenShown<DictionaryEditDialog>([&edited](DictionaryEditDialog* d) {
            edited = d->EntryKey;
            d->cancelButton->click();
        });
        w->SpBtEdit->click();
        QVERIFY(*editing);
        QCOMPARE(edited, key);

        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        w->SpBtDelete->click();
        QCOMPARE(stored(QStringLiteral("unitid=%1").arg(key)), QStringLiteral("0"));
        QCOMPARE(fixture_->db.count("aa_unit"), 2);
    }

    // Esc on a changed entry, then 否 on the question: both dialogs close at
    // once, and the keyboard is back on the dictionary's list.
    void theKeyboardComesBackAfterEscAndNo()
    {
        DictionaryWindow* w = show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->entryView->setFocus();
        QTRY_VERIFY(w->entryView->hasFocus());
        ui::InstallWidgetSeams();
        setMessageBoxes(nullptr); // the real question box
        QString question;
        DialogWatch watch;
        // Watched for before the edit dialog, since the Esc sent in that dialog's handler is what
        // brings up this box. The button is found by its caption, shortcut mark included.
        auto answered = watch.whenShown<QMessageBox>([&question](QMessageBox* box) {
            question = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("否(&N)"))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        auto closed = watch.whenShown<DictionaryEditDialog>([](DictionaryEditDialog* d) {
            QTest::keyClicks(d->nameEdit, QStringLiteral("NZ"));
            QTest::keyClick(d->nameEdit, Qt::Key_Escape);
        });
        QTest::mouseClick(w->SpBtAdd, Qt::LeftButton);
        // The recording boxes are put back before the first check: a failing QVERIFY leaves the
        // method at once and would otherwise leave the real boxes in place for the following
        // tests.
        setMessageBoxes(&fixture_->boxes);
        setDefaultMessageBoxes(nullptr);
        QVERIFY(*closed);
        QVERIFY(*answered);
        QCOMPARE(question, QStringLiteral("当前数据已更改，是否保存？"));
        QCOMPARE(fixture_->db.count("aa_unit"), 3);

        // Retried, because the focus may come back only once the event loop has run.
        QTRY_COMPARE(QApplication::focusWidget(), w->entryView);
        QCOMPARE(QApplication::activeWindow(), w);
        addStation(4, QStringLiteral("北站"), QStringLiteral("BZ"));
        // Sent to whatever has the focus, so the reload to 4 rows and the closing by Esc prove
        // that the keyboard really works on the window again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(w->Model->rowCount(), 4);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    void deletingOneAndAll()
    {
        DictionaryWindow* w = show();
        w->List->selectRow(rowOf(QStringLiteral("东站")));
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        w->SpBtDelete->click();
        QCOMPARE(fixture_->boxes.texts(), QStringList{QStringLiteral("是否确定删除数据？")});
        QCOMPARE(names(), (QStringList{"A'站", "西站"}));
        QCOMPARE(stored("unitid=1"), QStringLiteral("0"));

        // "No" must leave both remaining entries; the same command with "yes" then empties the
        // table.
        fixture_->boxes.setNextAnswer(MessageButton::No);
        w->DeleteAllItem->trigger();
        QCOMPARE(fixture_->db.count("aa_unit"), 2);
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        w->DeleteAllItem->trigger();
        // The texts pile up over the questions asked so far, so the latest is the last one.
        QCOMPARE(fixture_->boxes.texts().last(), QStringLiteral("是否确定删除所有数据？"));
        QCOMPARE(fixture_->db.count("aa_unit"), 0);
        QCOMPARE(w->Model->rowCount(), 0);
        // on an empty list it asks nothing
        fixture_->boxes.clear();
        w->DeleteAllItem->trigger();
        QCOMPARE(fixture_->boxes.shown().size(), 0);
    }

    void theBillEntryWindowOffersTheStationsOnItsNextLoad()
    {
        shell::ClearRegistrations();
        bills::RegisterBillWindows();
        directory::RegisterDirectoryWindows();
        auto main = std::make_unique<MainWindow>();
        main->resize(1100, 700);
        main->show();
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        // The cast gives null if the child form holds another kind of window, which the next check
        // catches.
        auto* entry
            = qobject_cast<BillEntryWindow*>(shell::ChildFormContent(main->findChildForm(BillEntryWindow::Caption())));
        QVERIFY(entry);
        QComboBox* box = entry->Form->BoxJLZ;
        QVERIFY(box->findText(QStringLiteral("东站")) >= 0);

        show();
        window_->List->selectRow(rowOf(QStringLiteral("东站")));
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        window_->SpBtDelete->click();
        auto d = editor(false);
        d->nameEdit->setText(QStringLiteral("新站"));
        d->saveExitButton->click();
        // The dialog goes before the window whose list it uses.
        d.reset();
        window_.reset();

        // The box is filled again here, after the dictionary window has gone: 东站 is no longer
        // found (-1) and 新站 is.
        entry->reloadListsButton->click(); // "...": the lists again
        QCOMPARE(box->findText(QStringLiteral("东站")), -1);
        QVERIFY(box->findText(QStringLiteral("新站")) >= 0);
        main.reset();
        shell::ClearRegistrations();
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestSystemDictionary)
#include "test_system_dictionary.moc"
