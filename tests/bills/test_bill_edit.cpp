// The bill edit window on its own, given EditSaleId.
#include "base/Clock.h"
#include "bills/BillEditDialog.h"
#include "core/ShareDM.h"
#include "support/NamedChild.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>
#include <memory>

// Drives a BillEditDialog through the object names of its widgets and checks what a save, a cancel
// or a failure leaves in ss_sale, aa_unit and xt_log. init builds the fixture with bill 5 and one
// station, open shows a dialog for a bill id, the test changes boxes, and save clicks the button.
// Results are read back with SQL through db_, so they show what was really stored, while EditSaved
// and the texts in boxes_ show what the operator was told. The dialog works on the fixture's
// database and must go before it.
class TestBillEdit : public QObject {
    Q_OBJECT
private:
    // Owns what db_ and boxes_ point into, so both pointers hold only from init to cleanup.
    std::unique_ptr<WindowFixture> fixture_;
    TestDatabase* db_ = nullptr;
    ScriptedMessageBoxes* boxes_ = nullptr;
    std::unique_ptr<BillEditDialog> dialog_;

    // Searches the current dialog_, so open must have run first.
    template <typename T>
    T* child(const char* name)
    {
        return namedChild<T>(dialog_.get(), name);
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(name); }
    // Can be called again in one test: the new dialog replaces the one before. The id is set
    // before show, because the dialog needs it to find its bill.
    void open(int saleId, bool billExists = true)
    {
        dialog_ = std::make_unique<BillEditDialog>();
        dialog_->EditSaleId = saleId;
        dialog_->show();
        if (billExists) // a missing bill closes it at once
            QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    }
    void save() { child<QPushButton>("BitBtn1")->click(); }
    // Every column of the bill, nulls shown as <null>.
    QString row()
    {
        // One null operand makes a whole || chain null, so the columns that may be null are
        // wrapped. The last four are not, and init fills them for bill 5.
        return db_->scalar("select coalesce(unitname,'<null>')||'|'||coalesce(carno,'<null>')||'|'||"
                           "coalesce(applyno,'<null>')||'|'||coalesce(deliveryno,'<null>')||'|'||billcode||'|'||"
                           "billdate||'|'||billtime||'|'||opname from ss_sale where saleid=5");
    }

private slots:
    // Qt Test runs this before each test function and each data row, so no row of changes sees
    // what another row saved.
    void init()
    {
        fixture_ = std::make_unique<WindowFixture>(
            QDateTime(QDate(2014, 5, 20), QTime(8, 5, 9)), QStringLiteral("张三"), QStringLiteral("录入人"));
        db_ = &fixture_->db;
        boxes_ = &fixture_->boxes;
        // The date is stored unpadded while the picker shows 2014-05-20, so a save that rewrites
        // the column is noticed. applyno is left out and stays null, which row() tells apart from
        // empty text.
        db_->exec("insert into ss_sale(saleid,unitname,carno,deliveryno,billcode,billdate,billtime,opname)"
                  "values(5,'一号站','苏A1','TD-9','B-0001','2014-5-20','08:05:09','李四')");
        db_->exec("insert into aa_unit(unitid,name,namecode)values(1,'一号站','YHZ')");
        // Matches the highest unitid, so the next new station gets key 2.
        db_->exec("insert into xt_tablekey(tablename,maxkey)values('aa_unit',1)");
    }

    void cleanup()
    {
        dialog_.reset();
        fixture_.reset();
    }

    void loadsTheBill()
    {
        open(5);
        QCOMPARE(edit("Edit1")->text(), QStringLiteral("苏A1"));
        QCOMPARE(edit("Edit8")->text(), QStringLiteral("TD-9"));
        QCOMPARE(edit("Edit2")->text(), QStringLiteral("B-0001"));
        QCOMPARE(child<QComboBox>("BoxJLZ")->currentText(), QStringLiteral("一号站"));
        QCOMPARE(child<QComboBox>("BoxCZY")->currentText(), QStringLiteral("李四"));
        // The padded form of the stored 2014-5-20.
        QCOMPARE(child<QDateEdit>("DateTimePicker1")->text(), QStringLiteral("2014-05-20"));
        QCOMPARE(child<QTimeEdit>("DateTimePicker2")->text(), QStringLiteral("08:05:09"));
        QCOMPARE(QApplication::focusWidget(), edit("Edit1"));
    }

    void unchangedSaveWritesOnlyTheOperatorAndALogRow()
    {
        open(5);
        const QString before = row();
        save();
        QVERIFY(dialog_->EditSaved);
        // the date stored as 2014-5-20 was not rewritten: no date assignment
        QCOMPARE(row(), before);
        // The log row names 张三, who is logged in, while the bill keeps its own operator 李四.
        QCOMPARE(db_->scalar("select opcontent||'|'||billcode||'|'||billid||'|'||logflag||'|'||opname from xt_log"),
            QStringLiteral("【修改】单据|B-0001|5|1|张三"));
    }

    // Each row changes one box, and expected is the whole text of row(), so a change that spills
    // into another column fails too.
    void changes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("car number") << "Edit1"
                                    << "苏B2"
                                    << "一号站|苏B2|<null>|TD-9|B-0001|2014-5-20|08:05:09|李四";
        // An emptied box is saved as empty text, not null: in <null>||B-0001 the untouched applyno
        // is still null and deliveryno is the nothing between the two bars.
        QTest::newRow("emptied delivery note") << "Edit8"
                                               << ""
                                               << "一号站|苏A1|<null>||B-0001|2014-5-20|08:05:09|李四";
        // The quote must reach the column as typed and not end the SQL text.
        QTest::newRow("new application number") << "Edit7"
                                                << "O'1"
                                                << "一号站|苏A1|O'1|TD-9|B-0001|2014-5-20|08:05:09|李四";
        // A trailing space counts as a change and is not trimmed.
        QTest::newRow("same text, other spacing") << "Edit1"
                                                  << "苏A1 "
                                                  << "一号站|苏A1 |<null>|TD-9|B-0001|2014-5-20|08:05:09|李四";
    }
    void changes()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        open(5);
        edit(box.toLatin1().constData())->setText(text);
        save();
        QVERIFY(dialog_->EditSaved);
        QCOMPARE(row(), expected);
    }

    void billNumberChangeIsLoggedWithTheNewNumber()
    {
        open(5);
        edit("Edit2")->setText("B-0002");
        save();
        QCOMPARE(db_->scalar("select billcode from ss_sale where saleid=5"), QStringLiteral("B-0002"));
        QCOMPARE(db_->scalar("select billcode from xt_log"), QStringLiteral("B-0002"));
    }

    void dateAndTimeChanges()
    {
        open(5);
        auto* date = child<QDateEdit>("DateTimePicker1");
        date->setDate(QDate(2014, 6, 1));
        // What counts is the value at the save, not that the picker was touched: back on the old
        // date, the column keeps its unpadded 2014-5-20 while the time is written.
        date->setDate(QDate(2014, 5, 20)); // and back
        child<QTimeEdit>("DateTimePicker2")->setTime(QTime(23, 0, 1));
        save();
        QCOMPARE(db_->scalar("select billdate||' '||billtime from ss_sale where saleid=5"),
            QStringLiteral("2014-5-20 23:00:01"));
    }

    void stationChanges()
    {
        open(5);
        child<QComboBox>("BoxJLZ")->setEditText(QStringLiteral("新站"));
        save();
        QCOMPARE(db_->scalar("select unitname from ss_sale where saleid=5"), QStringLiteral("新站"));
        // An unknown station is added by the save, with key 1 + 1 = 2 and the pinyin initials of
        // 新站 as its code.
        QCOMPARE(db_->scalar("select namecode||'|'||unitid from aa_unit where name='新站'"), QStringLiteral("XZ|2"));

        open(5);
        child<QComboBox>("BoxJLZ")->setEditText(QString());
        save();
        QCOMPARE(db_->scalar("select unitname from ss_sale where saleid=5"), QString());
        // Still the first station and 新站: an empty name adds none. The log has one row for each of
        // the two saves.
        QCOMPARE(db_->count("aa_unit"), 2);
        QCOMPARE(db_->count("xt_log"), 2);
    }

    void billWithoutDateOrTimeKeepsThemEmpty()
    {
        // A bill stored without date and time: an unchanged save must not
        // invent them.
        db_->exec("insert into ss_sale(saleid,carno,billcode)values(6,'X','B-6')");
        open(6);
        save();
        QVERIFY(dialog_->EditSaved);
        // The pickers hold some date and time even for null columns, so a save that wrote what
        // they show would fail here.
        QCOMPARE(db_->count("ss_sale", "saleid=6 and billdate is null and billtime is null"), 1);
    }

    void carNumberRequired()
    {
        open(5);
        edit("Edit1")->clear();
        save();
        QCOMPARE(boxes_->texts(), QStringList{"车号不能为空！"});
        QVERIFY(!dialog_->EditSaved);
        QVERIFY(dialog_->isVisible());
        QCOMPARE(db_->count("xt_log"), 0);
    }

    void cancelLeavesTheBill()
    {
        open(5);
        const QString before = row();
        edit("Edit1")->setText("X");
        child<QPushButton>("BitBtn2")->click();
        QVERIFY(!dialog_->EditSaved);
        QVERIFY(!dialog_->isVisible());
        QCOMPARE(row(), before);
        QCOMPARE(db_->count("xt_log"), 0);
    }

    void failedSaveRollsBackEverything()
    {
        // Makes the update of the bill fail with "forced"; the new station typed below must then
        // not stay in aa_unit either.
        db_->refuseWrites("update", "ss_sale");
        open(5);
        const QString before = row();
        edit("Edit1")->setText("X");
        child<QComboBox>("BoxJLZ")->setEditText(QStringLiteral("新站"));
        save();
        QCOMPARE(boxes_->texts(), QStringList{"保存失败！\n数据库错误：forced"});
        QVERIFY(!dialog_->EditSaved);
        QVERIFY(dialog_->isVisible());
        QCOMPARE(edit("Edit1")->text(), QStringLiteral("X"));
        QCOMPARE(row(), before);
        QCOMPARE(db_->count("xt_log"), 0);
        QCOMPARE(db_->count("aa_unit"), 1);
        // The connection is shared, so a transaction left open would swallow the work that
        // follows.
        QVERIFY(!ShareDM1->ShareConn.inTransaction());
    }

    void missingBillClosesWithoutSaving()
    {
        open(99, false);
        QCOMPARE(boxes_->texts(), QStringList{"单据不存在或已被删除！"});
        // Runs the event loop until the window is hidden, so a close that is only queued also
        // passes.
        QTRY_VERIFY(!dialog_->isVisible());
        QCOMPARE(dialog_->result(), int(QDialog::Rejected));
        QVERIFY(!dialog_->EditSaved);
        QCOMPARE(db_->count("xt_log"), 0);
    }

    void aBrokenDatabaseIsNotAMissingBill()
    {
        // Without its table the read fails instead of finding no row, and the operator must get a
        // different message from that of a deleted bill.
        ShareDM1->ShareConn.executeNative(QStringLiteral("ALTER TABLE ss_sale RENAME TO ss_sale_gone"));
        open(5, false);
        QTRY_VERIFY(!dialog_->isVisible());
        QCOMPARE(boxes_->texts().size(), 1);
        QVERIFY2(
            boxes_->texts().first().startsWith(QStringLiteral("读取单据失败：")), qPrintable(boxes_->texts().first()));
    }

    void enterChainEndsOnSave()
    {
        open(5);
        // Focus is only reported for the active window, so the dialog is activated before the keys
        // are sent.
        QApplication::setActiveWindow(dialog_.get());
        QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
        edit("Edit20")->setFocus();
        QTest::keyClick(edit("Edit20"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("BitBtn1"));
        // The first Return only moved the focus to the button; the second, on the button itself,
        // saves.
        QCOMPARE(db_->count("xt_log"), 0);
        QTest::keyClick(child<QPushButton>("BitBtn1"), Qt::Key_Return);
        QVERIFY(dialog_->EditSaved);
    }
};

QTEST_MAIN(TestBillEdit)
#include "test_bill_edit.moc"
