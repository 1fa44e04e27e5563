// The bill entry window, driven by object name on a real prepared database.
#include "base/Clock.h"
#include "bills/BillEntryWindow.h"
#include "bills/BillForm.h"
#include "core/LoggedOperator.h"
#include "core/ShareDM.h"
#include "db/Connection.h"
#include "store/BillStore.h"
#include "support/NamedChild.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// The entry form's text boxes as the window is specified: the column of
// ss_sale each one is saved to and its input limit. Written out here, not
// read from the program's column table, so that a wrong row there is caught.
struct Box {
    // Name of the ss_sale column. Some tests also build the typed text from it, so each column
    // gets a text of its own.
    QString column;
    // Object name of the QLineEdit, as edit() looks it up.
    QString box;
    // Expected maxLength of the box, in characters.
    int limit;
};
// clang-format off
const QList<Box> Boxes{
    {"carno",            "Edit1",  50},
    {"applyno",          "Edit7",  50},
    {"deliveryno",       "Edit8",  100},
    {"billcode",         "Edit2",  100},
    {"totalweight",      "Edit3",  50},
    {"boxno1",           "Edit4",  50},
    {"boxweight1",       "Edit5",  50},
    {"boxno2",           "Edit21", 50},
    {"boxweight2",       "Edit6",  50},
    {"tareweight",       "Edit9",  200},
    {"goodsname",        "Edit10", 200},
    {"goodsqty",         "Edit11", 100},
    {"netweight",        "Edit12", 200},
    {"goodssource",      "Edit13", 200},
    {"goodscompanyname", "Edit14", 200},
    {"cargoweight",      "Edit15", 200},
    {"shipname",         "Edit16", 200},
    {"flightname",       "Edit17", 200},
    {"totalamt",         "Edit18", 200},
    {"transportname",    "Edit19", 200},
    {"adr",              "Edit20", 200},
};
// clang-format on

} // namespace

// Checks the entry window from a new bill to the stored rows: numbering, saving, copying, the
// keyboard chain, previews and what failures leave behind. init prepares one station, opens the
// window and activates it; a test then fills boxes through edit and child, clicks save and reads
// ss_sale, aa_unit, xt_log and xt_tablekey back with SQL. SavedSaleId ties the two sides together:
// it is 0 until a save succeeds and then holds the new bill's key. Failure tests break the
// database after the window is open, so the window has already drawn its number and filled its
// lists by then.
class TestBillEntry : public QObject {
    Q_OBJECT
private:
    // Owns the database, message boxes and printer that the three pointers below refer to.
    std::unique_ptr<WindowFixture> fixture_;
    TestDatabase* db_ = nullptr;
    ScriptedMessageBoxes* boxes_ = nullptr;
    RecordingReportPrinter* printer_ = nullptr;
    std::unique_ptr<BillEntryWindow> window_;

    template <typename T>
    T* child(const char* name)
    {
        return namedChild<T>(window_.get(), name);
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(name); }
    void save() { child<QPushButton>("BitBtn1")->click(); }
    QString value(const QString& sql) { return db_->scalar(sql); }

private slots:
    void init()
    {
        // The fixed clock decides the values expected below: the number 201405200001, the date
        // 2014-05-20 and the time 08:05:09.
        fixture_ = std::make_unique<WindowFixture>(
            QDateTime(QDate(2014, 5, 20), QTime(8, 5, 9)), QStringLiteral("张三"), QStringLiteral("录入人"));
        db_ = &fixture_->db;
        boxes_ = &fixture_->boxes;
        printer_ = &fixture_->printer;
        // With these settings a plain save opens no preview, and one that is asked for is recorded
        // in printer_->previews.
        loggedOperator().defaultPrint = false;
        loggedOperator().printPreview = true;
        // Must be stored before the window is built, since a new bill already shows this station.
        db_->exec("insert into aa_unit(unitid,name,namecode)values(1,'一号站','YHZ')");
        // Highest station key in use; the next new station gets 2.
        db_->exec("insert into xt_tablekey(tablename,maxkey)values('aa_unit',1)");
        window_ = std::make_unique<BillEntryWindow>();
        window_->show();
        // The tests check focusWidget, which needs an active window.
        QApplication::setActiveWindow(window_.get());
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    void cleanup()
    {
        // The window goes first, while the database it works on still exists.
        window_.reset();
        fixture_.reset();
    }

    void startsANewBill()
    {
        // The day as 20140520 followed by a four-digit counter, which starts at 0001 because no
        // bill is stored yet.
        QCOMPARE(edit("Edit2")->text(), QStringLiteral("201405200001"));
        QCOMPARE(child<QComboBox>("BoxJLZ")->currentText(), QStringLiteral("一号站"));
        QCOMPARE(child<QComboBox>("BoxCZY")->currentText(), QStringLiteral("张三"));
        QCOMPARE(child<QDateEdit>("DateTimePicker1")->text(), QStringLiteral("2014-05-20"));
        QCOMPARE(child<QTimeEdit>("DateTimePicker2")->text(), QStringLiteral("08:05:09"));
        QCOMPARE(child<QComboBox>("BoxPrintStyle")->currentData().toInt(), 1);
        QCOMPARE(QApplication::focusWidget(), edit("Edit1"));
        QVERIFY(child<QPushButton>("BitBtn1")->isEnabled());
    }

    // Every text box of the form, by name, with its input limit; typing
    // into it reaches its own column (quotesInEveryField).
    void formHoldsTheBoxesOfTheTable()
    {
        QStringList names;
        // The pattern leaves out the line edits that Qt builds into combo boxes and date pickers,
        // whose names are not Edit and a number.
        for (const QLineEdit* box : window_->Form->findChildren<QLineEdit*>(QRegularExpression("^Edit[0-9]+$")))
            names << box->objectName();
        QStringList expected;
        for (const Box& b : Boxes) {
            expected << b.box;
            QCOMPARE(edit(b.box.toLatin1().constData())->maxLength(), b.limit);
        }
        // The window and the table may list the boxes in different orders. Sorted lists still show
        // a box that is missing, added or doubled.
        names.sort();
        expected.sort();
        QCOMPARE(names, expected);
    }

    void numberingFailureIsShown()
    {
        // Numbering needs this row; without it the new bill started by BitBtn4 cannot get a
        // number.
        db_->exec("delete from xt_billconfig where billconfigid=2");
        child<QPushButton>("BitBtn4")->click();
        QCOMPARE(boxes_->texts().size(), 1);
        QVERIFY(boxes_->texts().first().startsWith(QStringLiteral("无法生成磅单编号：")));
        // The number drawn when the window opened must not stay in the box as if it belonged to
        // the new bill.
        QCOMPARE(edit("Edit2")->text(), QString());
        QCOMPARE(QApplication::focusWidget(), edit("Edit1"));
    }

    void carNumberIsRequired()
    {
        // Number, station, date and operator are already filled in, so only the missing car number
        // stops this save.
        save();
        QCOMPARE(boxes_->texts(), QStringList{"车号不能为空！"});
        QCOMPARE(db_->count("ss_sale"), 0);
        QCOMPARE(db_->count("xt_log"), 0);
        QCOMPARE(QApplication::focusWidget(), edit("Edit1"));
    }

    void onlyTheCarNumber()
    {
        child<QComboBox>("BoxJLZ")->setEditText(QString());
        edit("Edit1")->setText(QStringLiteral("苏A12345"));
        save();
        QVERIFY(boxes_->texts().isEmpty());
        QCOMPARE(window_->SavedSaleId, 1);
        // Between the first two bars unitname is empty text, not null, since a null would make the
        // whole joined result null.
        QCOMPARE(value("select saleid||'|'||unitname||'|'||billdate||'|'||billtime||'|'||opname||'|'||billcode||'|'"
                       "||carno||'|'||printqty from ss_sale"),
            QStringLiteral("1||2014-05-20|08:05:09|张三|201405200001|苏A12345|0"));
        // Boxes that were never filled must leave null in their columns, not empty text; the
        // number is left out because the window fills it in itself.
        QStringList others;
        for (const Box& b : Boxes)
            if (b.column != "carno" && b.column != "billcode")
                others << b.column + " is null";
        QCOMPARE(db_->count("ss_sale", others.join(" and ")), 1);
        QCOMPARE(db_->count("aa_unit"), 1); // an empty station adds nothing
        QCOMPARE(value("select opcontent||'|'||billcode||'|'||billid||'|'||logflag||'|'||opname from xt_log"),
            QStringLiteral("【新增】单据|201405200001|1|1|张三"));
        QVERIFY(!child<QPushButton>("BitBtn1")->isEnabled());
        QVERIFY(printer_->previews.isEmpty());
        // a disabled button cannot save the same bill twice
        save();
        QCOMPARE(db_->count("ss_sale"), 1);
    }

    void quotesInEveryField()
    {
        // The quote tests the SQL, and the column name in each text shows up two boxes that are
        // stored in each other's columns. For example Edit10 gets "goodsname's 值 ", whose trailing
        // space must survive as well.
        child<QComboBox>("BoxJLZ")->setEditText(QStringLiteral("O'站"));
        for (const Box& b : Boxes)
            edit(b.box.toLatin1().constData())->setText(b.column + QStringLiteral("'s 值 "));
        child<QComboBox>("BoxCZY")->setEditText(QStringLiteral("D'Arcy"));
        save();
        QCOMPARE(window_->SavedSaleId, 1);
        for (const Box& b : Boxes)
            QCOMPARE(value("select " + b.column + " from ss_sale"), b.column + QStringLiteral("'s 值 "));
        QCOMPARE(value("select unitname||'|'||opname from ss_sale"), QStringLiteral("O'站|D'Arcy"));
        QCOMPARE(value("select billcode from xt_log"), QStringLiteral("billcode's 值 "));
        // The quote in O'站 adds nothing to the code: O stays as it is and 站 gives Z. It is doubled
        // here only because this is an SQL literal.
        QCOMPARE(value("select namecode from aa_unit where name='O''站'"), QStringLiteral("OZ"));
    }

    void emptiedNumberGetsAFreshOne()
    {
        // The next number follows the highest one of the day, 0041 + 1 = 0042; counting the single
        // stored bill would give 0002.
        db_->exec("insert into ss_sale(saleid,billcode,carno)values(7,'201405200041','X')");
        edit("Edit2")->clear();
        edit("Edit1")->setText("A");
        save();
        // The new bill has key 1 although 7 is in the table, because keys come from xt_tablekey,
        // which has no row for ss_sale yet.
        QCOMPARE(value("select billcode from ss_sale where saleid=1"), QStringLiteral("201405200042"));
        QCOMPARE(value("select billcode from xt_log"), QStringLiteral("201405200042"));
    }

    // Another station stored the number shown when this bill was started:
    // the save draws it again under the write lock; a typed number stays.
    void generatedNumberIsDrawnAgainAtTheSave_data()
    {
        QTest::addColumn<QString>("typed"); // what the operator leaves in 磅单编号; "*": the generated number
        QTest::addColumn<QString>("stored");
        // 0001 was taken by the other bill in the meantime, so the save must store 0002.
        QTest::newRow("left as generated") << "*"
                                           << "201405200002";
        QTest::newRow("emptied") << ""
                                 << "201405200002";
        // Does not follow the pattern of generated numbers and must be kept exactly.
        QTest::newRow("typed by the operator") << "手填-7"
                                               << "手填-7";
    }
    void generatedNumberIsDrawnAgainAtTheSave()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(edit("Edit2")->text(), QStringLiteral("201405200001"));
        // Inserted after the window has shown 0001, as if another station had saved in between.
        db_->exec("insert into ss_sale(saleid,billcode,carno)values(90,'201405200001','X')");
        if (typed != QLatin1String("*"))
            edit("Edit2")->setText(typed);
        edit("Edit1")->setText("A");
        save();
        QCOMPARE(window_->SavedSaleId, 1);
        QCOMPARE(value("select billcode from ss_sale where saleid=1"), stored);
        QCOMPARE(value("select billcode from xt_log"), stored);
        // The box must follow the number that was stored, or the operator would read 0001 off the
        // screen for a bill saved as 0002.
        QCOMPARE(edit("Edit2")->text(), stored);
    }

    // The engine cancels the save's transaction when the log row cannot be
    // written for a full disk: nothing of the bill may be committed, and the
    // next save must work once there is room again.
    void engineCancelledSaveLeavesNothingAndTheNextSaveWorks()
    {
        if (TestDatabase::onServer())
            QSKIP("a full disk is made with the file's page limit");
        db::Connection& c = ShareDM1->ShareConn;
        // No page may be added: the log row, with an operator name that
        // needs pages of its own, fails with "disk full".
        c.executeNative(QStringLiteral("PRAGMA max_page_count = ") + value("PRAGMA page_count"));
        // Only the log row carries this name. The bill takes its operator from BoxCZY, which gets
        // a short name below, so the space runs out at the log row and not earlier.
        loggedOperator().name = QString(20000, QLatin1Char('X'));
        child<QComboBox>("BoxCZY")->setEditText(QStringLiteral("张三"));
        child<QComboBox>("BoxJLZ")->setEditText(QStringLiteral("新站"));
        edit("Edit1")->setText("A");
        save();
        // 0 means that no bill was saved.
        QCOMPARE(window_->SavedSaleId, 0);
        QCOMPARE(boxes_->texts().size(), 1);
        const QString message = boxes_->texts().first();
        QVERIFY2(message.startsWith(QStringLiteral("保存新增失败！\n")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("磁盘已满")), qPrintable(message));
        // SQLite may roll back by itself when the disk is full, so the save cannot count on its
        // transaction still being open; whichever side ends it, none may remain.
        QVERIFY(!c.inTransaction());
        QCOMPARE(db_->count("ss_sale"), 0);
        QCOMPARE(db_->count("xt_log"), 0);
        QCOMPARE(db_->count("aa_unit", "name='新站'"), 0);
        // Neither table had a key row before, so a row here would be left over from the cancelled
        // save.
        QCOMPARE(db_->count("xt_tablekey", "tablename in ('ss_sale','xt_log')"), 0);

        // Lifts the page limit. The form still holds what was typed, so the second save needs no
        // new input.
        c.executeNative(QStringLiteral("PRAGMA max_page_count = 1000000"));
        loggedOperator().name = QStringLiteral("张三");
        save();
        QCOMPARE(window_->SavedSaleId, 1);
        QCOMPARE(db_->count("ss_sale"), 1);
        QCOMPARE(db_->count("xt_log", "billid=1 and opcontent='【新增】单据'"), 1);
        // The failed save used up no key: the first stored bill still gets 1.
        QCOMPARE(value("select maxkey from xt_tablekey where tablename='ss_sale'"), QStringLiteral("1"));
    }

    // What cannot be stored is dropped as it is typed or pasted; the rest
    // is stored as it was typed.
    void boxesDropWhatCannotBeStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("NUL") << QStringLiteral("A") + QChar(0) + QStringLiteral("B") << "AB";
        // Drops U+0001, U+007F and the tab. The hex escapes end by themselves, as y and z are not
        // hex digits.
        QTest::newRow("control characters") << QStringLiteral("x\x01y\x7fz\t") << "xyz";
        // Half of a surrogate pair with no low half after it is not a character.
        QTest::newRow("lone high surrogate") << QStringLiteral("车") + QChar(0xD840) + QStringLiteral("号") << "车号";
        QTest::newRow("lone low surrogate") << QChar(0xDC00) + QStringLiteral("号") << "号";
        // U+20000 is the pair D840 DC00 in UTF-16: the same two halves that are dropped when alone
        // must be kept together.
        QTest::newRow("pair beyond the first plane")
            << QStringLiteral("\U00020000站") << QStringLiteral("\U00020000站");
    }
    void boxesDropWhatCannotBeStored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        for (const Box& b : Boxes) {
            // Edit2 already holds the generated number, which would otherwise be joined to the
            // inserted text.
            edit(b.box.toLatin1().constData())->clear();
            // insert adds the text at the cursor, the way typing and pasting do.
            edit(b.box.toLatin1().constData())->insert(typed);
        }
        child<QComboBox>("BoxJLZ")->lineEdit()->clear();
        child<QComboBox>("BoxJLZ")->lineEdit()->insert(typed);
        save();
        QCOMPARE(window_->SavedSaleId, 1);
        for (const Box& b : Boxes)
            QCOMPARE(value("select " + b.column + " from ss_sale"), stored);
        QCOMPARE(value("select unitname from ss_sale"), stored);
    }

    // Text that reaches the save without passing a box is refused with a
    // reason, never cut short or stored as "?".
    void unstorableTextFailsTheSaveWithAReason_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("NUL") << QStringLiteral("A") + QChar(0) + QStringLiteral("B") << "NUL";
        QTest::newRow("lone surrogate") << QStringLiteral("A") + QChar(0xD840) << "代理字符";
    }
    void unstorableTextFailsTheSaveWithAReason()
    {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        // Filled by hand and passed straight to SaveNewBill, so no box can drop the character
        // first. carno is fine; only goodsname holds text that cannot be stored.
        BillValues bill;
        bill.texts.insert("carno", "A");
        bill.texts.insert("goodsname", text);
        const NewBillResult saved = SaveNewBill(ProgramConnection(), bill);
        // A failed save returns key 0 together with its reason in error.
        QCOMPARE(saved.saleId, 0);
        QVERIFY2(saved.error.contains(reason), qPrintable(saved.error));
        QCOMPARE(db_->count("ss_sale"), 0);
        QVERIFY(!ShareDM1->ShareConn.inTransaction());
    }

    void newStationIsAddedOnce()
    {
        child<QComboBox>("BoxJLZ")->setEditText(QStringLiteral("二号站"));
        edit("Edit1")->setText("A");
        save();
        // The pinyin initials of 二号站.
        QCOMPARE(value("select namecode from aa_unit where name='二号站'"), QStringLiteral("EHZ"));
        // The button is disabled after a save, so the second bill has to be started first.
        child<QPushButton>("BitBtn4")->click();
        child<QComboBox>("BoxJLZ")->setEditText(QStringLiteral("二号站"));
        edit("Edit1")->setText("B");
        save();
        QCOMPARE(db_->count("ss_sale"), 2);
        QCOMPARE(db_->count("aa_unit", "name='二号站'"), 1);
        // The first save raised the key from 1 to 2; the second found the station and took none.
        QCOMPARE(value("select maxkey from xt_tablekey where tablename='aa_unit'"), QStringLiteral("2"));
    }

    void newBillResets()
    {
        edit("Edit1")->setText("A");
        save();
        // Moves the clock from 08:05:09 to 08:06:09, so a time kept from the first bill would be
        // noticed.
        fixture_->clock.advanceSeconds(60);
        child<QPushButton>("BitBtn4")->click();
        QCOMPARE(window_->SavedSaleId, 0);
        QVERIFY(child<QPushButton>("BitBtn1")->isEnabled());
        QCOMPARE(edit("Edit1")->text(), QString());
        // 0001 is stored by now, so the next number is 0002.
        QCOMPARE(edit("Edit2")->text(), QStringLiteral("201405200002"));
        QCOMPARE(child<QTimeEdit>("DateTimePicker2")->text(), QStringLiteral("08:06:09"));
    }

    void copyKeepsNumberDateTimeAndOperator()
    {
        db_->exec("insert into ss_sale(saleid,unitname,carno,billcode,billdate,billtime,opname,goodsname)"
                  "values(5,'三号站','苏B1','OLD-0001','2013-01-02','23:04:05','李四','钢材')");
        // Takes over all that the source shows, its date, time and operator included, instead of
        // today's values and the person logged in.
        window_->CopyBill(5);
        QCOMPARE(edit("Edit2")->text(), QStringLiteral("OLD-0001"));
        QCOMPARE(edit("Edit10")->text(), QStringLiteral("钢材"));
        QCOMPARE(child<QComboBox>("BoxJLZ")->currentText(), QStringLiteral("三号站"));
        QCOMPARE(child<QComboBox>("BoxCZY")->currentText(), QStringLiteral("李四"));
        QCOMPARE(child<QDateEdit>("DateTimePicker1")->text(), QStringLiteral("2013-01-02"));
        QCOMPARE(child<QTimeEdit>("DateTimePicker2")->text(), QStringLiteral("23:04:05"));
        QCOMPARE(window_->SavedSaleId, 0);
        save();
        QCOMPARE(window_->SavedSaleId, 1); // a new key: the source was stored without one
        // The copied number counts as given and is not drawn again at the save, although another
        // bill already has it.
        QCOMPARE(db_->count("ss_sale", "billcode='OLD-0001'"), 2);
    }

    void copyOfAMissingBill()
    {
        // Typed text must not survive into the bill that is started when the copy fails.
        edit("Edit1")->setText("typed");
        window_->CopyBill(999);
        QCOMPARE(boxes_->texts(), QStringList{"单据不存在或已被删除！"});
        QCOMPARE(edit("Edit1")->text(), QString()); // a new bill was started
        QCOMPARE(edit("Edit2")->text(), QStringLiteral("201405200001"));
    }

    void copyWithoutADatabaseSaysSo()
    {
        ReleaseDatabase(); // the data module is gone
        window_->CopyBill(1);
        // the new bill gets no number, and there is no bill to copy
        QCOMPARE(boxes_->texts().size(), 2);
        QVERIFY(boxes_->texts().first().startsWith(QStringLiteral("无法生成磅单编号：")));
        // CopyBill starts the new bill before it reads the source, so the numbering message comes
        // first and this one last.
        QCOMPARE(boxes_->texts().last(), QStringLiteral("读取单据失败：数据库没有连接。"));
        QCOMPARE(edit("Edit1")->text(), QString());
    }

    void copyOnABrokenDatabaseSaysWhatFailed()
    {
        ShareDM1->ShareConn.executeNative(QStringLiteral("ALTER TABLE ss_sale RENAME TO ss_sale_gone"));
        window_->CopyBill(1);
        // the new bill cannot be numbered either; the copy says why it failed
        QVERIFY2(
            boxes_->texts().last().startsWith(QStringLiteral("读取单据失败：")), qPrintable(boxes_->texts().last()));
        // The message must carry the database's own error, which names the table.
        QVERIFY(boxes_->texts().last().contains(QStringLiteral("ss_sale")));
        // A failed read must not be reported as a deleted bill.
        QVERIFY(!boxes_->texts().contains(QStringLiteral("单据不存在或已被删除！")));
    }

    void reloadKeepsTypedText()
    {
        edit("Edit1")->setText("typed");
        child<QComboBox>("BoxJLZ")->setEditText(QStringLiteral("别的站"));
        // Added behind the window's back; only the reload by SpeedButton1 brings it into the list.
        db_->exec("insert into aa_unit(unitid,name)values(2,'A站')");
        child<QToolButton>("SpeedButton1")->click();
        QCOMPARE(edit("Edit1")->text(), QStringLiteral("typed"));
        // Unlike the text boxes, the station box does not keep what was typed: after the reload it
        // shows an entry of the list.
        QCOMPARE(child<QComboBox>("BoxJLZ")->currentText(), QStringLiteral("A站"));
        QCOMPARE(child<QComboBox>("BoxJLZ")->count(), 2);
    }

    void keyboardChain()
    {
        child<QComboBox>("BoxJLZ")->setFocus();
        QStringList visited;
        // 21 text boxes and then the save button. The station box, where the chain starts, is not
        // counted.
        for (int i = 0; i < 22; ++i) {
            // Sent to whichever widget has the focus, so each step depends on the one before.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QWidget* focus = QApplication::focusWidget();
            visited << focus->objectName();
        }
        // The order on the form, not that of the names: Edit21 comes between Edit5 and Edit6, as
        // in Boxes.
        QCOMPARE(visited,
            (QStringList{"Edit1", "Edit7", "Edit8", "Edit2", "Edit3", "Edit4", "Edit5", "Edit21", "Edit6", "Edit9",
                "Edit10", "Edit11", "Edit12", "Edit13", "Edit14", "Edit15", "Edit16", "Edit17", "Edit18", "Edit19",
                "Edit20", "BitBtn1"}));
        QCOMPARE(db_->count("ss_sale"), 0); // moving never saves
        edit("Edit1")->setText("A");
        child<QPushButton>("BitBtn1")->setFocus();
        QTest::keyClick(child<QPushButton>("BitBtn1"), Qt::Key_Return); // Enter on the button saves
        QCOMPARE(db_->count("ss_sale"), 1);
        // after the save the chain ends on the new-bill button
        edit("Edit20")->setFocus();
        // The save button is disabled now and cannot take the focus, so the chain has to end
        // elsewhere.
        QTest::keyClick(edit("Edit20"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("BitBtn4"));

        // Date, time and operator form a chain of their own, apart from the text boxes.
        child<QDateEdit>("DateTimePicker1")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("DateTimePicker2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("BoxCZY"));
    }

    void previewAfterSaveWhenTicked()
    {
        // The preview needs a template to print from.
        QVERIFY(fixture_->writePrintTemplate());
        child<QCheckBox>("CheckBox1")->setChecked(true);
        edit("Edit1")->setText("A");
        save();
        QCOMPARE(printer_->previews.size(), 1);
        // The preview opened by the save already counts as a print, and it is logged with the
        // bill's key.
        QCOMPARE(value("select printqty from ss_sale"), QStringLiteral("1"));
        QCOMPARE(db_->count("xt_log", "opcontent='【打印】单据' and billid=1"), 1);
        child<QPushButton>("BitBtn2")->click(); // again, any number of times
        QCOMPARE(printer_->previews.size(), 2);
    }

    void previewNeedsASavedBillAndAStyle()
    {
        // Nothing has been saved yet, so there is no bill to preview.
        child<QPushButton>("BitBtn2")->click();
        QCOMPARE(boxes_->texts(), QStringList{"请先保存新增后再打印预览！"});
        edit("Edit1")->setText("A");
        save();
        db_->exec("delete from pr_printcfg");
        // The window read the print styles when it opened; the reload makes it notice that they
        // are gone.
        child<QToolButton>("SpeedButton1")->click();
        child<QPushButton>("BitBtn2")->click();
        // The first refusal is still in the list, so only the last text belongs to this click.
        QCOMPARE(boxes_->texts().last(), QStringLiteral("请先在打印配置中添加打印样式！"));
        QVERIFY(printer_->previews.isEmpty());
    }

    void failureAtEachStepLeavesNothing_data()
    {
        // A row fills either this or refusedTable; the test runs the statement if there is one and
        // otherwise installs the refusal.
        QTest::addColumn<QString>("sabotage"); // a statement, or else
        QTest::addColumn<QString>("refusedTable"); // a table whose inserts fail
        QTest::addColumn<QString>("refusedRows");
        QTest::addColumn<bool>("emptyNumber");
        QTest::addColumn<QString>("reason"); // shown on the second line
        // The number is emptied so that the save has to draw one, which fails without its
        // configuration row. The error comes from the program or database and not from a forced
        // refusal, so only its start is given.
        QTest::newRow("number generation") << "delete from xt_billconfig where billconfigid=2"
                                           << ""
                                           << "" << true << "数据库错误：";
        // The condition refuses the key row of ss_sale alone; other rows of xt_tablekey can still
        // be inserted.
        QTest::newRow("key allocation") << ""
                                        << "xt_tablekey"
                                        << "new.tablename='ss_sale'" << false << "数据库错误：forced";
        // 1=1 refuses each row inserted into the table.
        QTest::newRow("new station") << ""
                                     << "aa_unit"
                                     << "1=1" << false << "数据库错误：forced";
        QTest::newRow("bill row") << ""
                                  << "ss_sale"
                                  << "1=1" << false << "数据库错误：forced";
    }
    void failureAtEachStepLeavesNothing()
    {
        QFETCH(QString, sabotage);
        QFETCH(QString, refusedTable);
        QFETCH(QString, refusedRows);
        QFETCH(bool, emptyNumber);
        QFETCH(QString, reason);
        if (sabotage.isEmpty())
            db_->refuseWrites("insert", refusedTable, refusedRows);
        else
            db_->exec(sabotage);
        // An unknown station makes the save write aa_unit and its key as well, so there is more to
        // undo than the bill.
        child<QComboBox>("BoxJLZ")->setEditText(QStringLiteral("新站"));
        edit("Edit1")->setText("A");
        if (emptyNumber)
            edit("Edit2")->clear();
        save();
        QCOMPARE(boxes_->texts().size(), 1);
        QVERIFY2(boxes_->texts().first().startsWith(QStringLiteral("保存新增失败！\n") + reason),
            qPrintable(boxes_->texts().first()));
        QCOMPARE(window_->SavedSaleId, 0);
        // The button stays enabled and the text stays in the form, so the operator can try again
        // without typing it anew.
        QVERIFY(child<QPushButton>("BitBtn1")->isEnabled());
        QCOMPARE(edit("Edit1")->text(), QStringLiteral("A"));
        QCOMPARE(db_->count("ss_sale"), 0);
        QCOMPARE(db_->count("xt_log"), 0);
        QCOMPARE(db_->count("aa_unit", "name='新站'"), 0);
        QCOMPARE(db_->count("xt_tablekey", "tablename in ('ss_sale','xt_log')"), 0);
        // The new station's key 2 must be taken back together with its row.
        QCOMPARE(value("select maxkey from xt_tablekey where tablename='aa_unit'"), QStringLiteral("1"));
        QVERIFY(!ShareDM1->ShareConn.inTransaction());
    }

    // A failure at the log row drops the row alone (the log never stops
    // the work it records); a failure after it, at the commit, keeps
    // nothing, the log row included, and is a plain failure.
    void failureAtOrAfterTheLogRow_data()
    {
        // Names the step that fails; the test picks its sabotage by it.
        QTest::addColumn<QString>("where");
        // Whether the bill must be stored in spite of the failure.
        QTest::addColumn<bool>("saved");
        QTest::newRow("log row") << "log row" << true;
        QTest::newRow("log row's key") << "log key" << true;
        QTest::newRow("commit after the log row") << "commit" << false;
    }
    void failureAtOrAfterTheLogRow()
    {
        // The first two cases refuse an insert during the save. For the third, the constraint
        // trigger is deferred: the log row goes in without an error and the exception comes only
        // when the transaction commits, after all the other work has succeeded.
        QFETCH(QString, where);
        QFETCH(bool, saved);
        if (where == "log row")
            db_->refuseWrites("insert", "xt_log");
        else if (where == "log key")
            db_->refuseWrites("insert", "xt_tablekey", "new.tablename='xt_log'");
        else if (!TestDatabase::onServer())
            QSKIP("the file checks nothing at the commit (no deferred checks)");
        else
            ShareDM1->ShareConn.executeNative(QStringLiteral(
                "create function refuse_at_commit() returns trigger language plpgsql as $f$ begin "
                "raise exception 'forced'; end $f$; "
                "create constraint trigger refuse_at_commit after insert on xt_log deferrable initially deferred "
                "for each row execute function refuse_at_commit();"));
        edit("Edit1")->setText("A");
        save();
        // Holds for all three cases: no log row is left, and no key is used up for one.
        QCOMPARE(db_->count("xt_log"), 0);
        QCOMPARE(db_->count("xt_tablekey", "tablename='xt_log'"), 0);
        QVERIFY(!ShareDM1->ShareConn.inTransaction());
        if (saved) {
            // The operator is not told of a log row that could not be written.
            QVERIFY(boxes_->texts().isEmpty());
            QCOMPARE(window_->SavedSaleId, 1);
            QCOMPARE(db_->count("ss_sale"), 1);
            return;
        }
        QCOMPARE(boxes_->texts(), QStringList{QStringLiteral("保存新增失败！\n数据库错误：forced")});
        QCOMPARE(window_->SavedSaleId, 0);
        QVERIFY(child<QPushButton>("BitBtn1")->isEnabled());
        QCOMPARE(db_->count("ss_sale"), 0);
        // The bill's key was allocated before the commit failed, so it must be gone as well.
        QCOMPARE(db_->count("xt_tablekey", "tablename='ss_sale'"), 0);
    }
};

QTEST_MAIN(TestBillEntry)
#include "test_bill_entry.moc"
