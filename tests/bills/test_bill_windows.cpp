// The requests other windows make of the bill windows, inside the main
// window as the program shows them.
#include "MainWithBillWindows.h"
#include "bills/BillWindows.h"
#include "bills/TForm_SS_Edit1.h"
#include "bills/TForm_SS_Sale.h"
#include "core/Session.h"
#include "shell/TForm_Main.h"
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
    std::unique_ptr<TForm_Main> main_;

    TForm_SS_Sale* entry() const
    {
        return qobject_cast<TForm_SS_Sale*>(ChildFormContent(main_->findChildForm(TForm_SS_Sale::Caption())));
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
        ClearRegistrations();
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
        main_->findChildForm(TForm_SS_Sale::Caption())->close(); // only minimises it
        QVERIFY(main_->findChildForm(TForm_SS_Sale::Caption())->isMinimized());
        CopyBillIntoEntry(5);
        QVERIFY(!main_->findChildForm(TForm_SS_Sale::Caption())->isMinimized());
        QCOMPARE(namedChild<QLineEdit>(entry(), "Edit1")->text(), QStringLiteral("苏B1"));
        QCOMPARE(namedChild<QLineEdit>(entry(), "Edit2")->text(), QStringLiteral("OLD-0001"));
        QCOMPARE(main_->MdiArea->subWindowList().size(), 1);
    }

    void anUntouchedOperatorBoxFollowsTheOperatorSwitch()
    {
        QComboBox* box = namedChild<QComboBox>(entry(), "BoxCZY");
        QCOMPARE(box->currentText(), QStringLiteral("系统管理员"));
        session().OperatorName = QStringLiteral("李四");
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
        QScrollArea* scroller = main_->findChildForm(TForm_SS_Sale::Caption())->findChild<QScrollArea*>();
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
        QVERIFY(main_->findChildForm(TForm_SS_Sale::Caption())->isMinimized());
    }

    void editBillShowsTheBillAndReportsTheSave()
    {
        auto ran = whenShown<TForm_SS_Edit1>([](TForm_SS_Edit1* dialog) {
            namedChild<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("苏B2"));
            namedChild<QPushButton>(dialog, "BitBtn1")->click();
        });
        QVERIFY(EditBill(5, main_.get()));
        QVERIFY(*ran);
        QCOMPARE(fixture_->db.scalar("select carno from ss_sale where saleid=5"), QStringLiteral("苏B2"));
    }
};

QTEST_MAIN(TestBillWindows)
#include "test_bill_windows.moc"
