// "系统日志" inside the main window, driven by object name on a prepared
// database: periods, keywords, deleting chosen rows with the failure list,
// and the administrators-only opening.
#include "MainWithBillWindows.h"
#include "bills/BillWindows.h"
#include "bills/FailureListDialog.h"
#include "bills/SystemLogWindow.h"
#include "core/ListModel.h"
#include "core/LoggedOperator.h"
#include "shell/MainWindow.h"
#include "support/ListSelection.h"
#include "support/NamedChild.h"
#include "support/WindowDriver.h"
#include "support/WindowFixture.h"
#include "ui/ListBinding.h"
#include "ui/SharedPictures.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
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

class TestSystemLog : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fixture_;
    std::unique_ptr<MainWindow> main_;

    void logRow(int id, const QString& when, const QString& who, const QString& what, const QString& code)
    {
        auto q = [](QString t) {
            return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        };
        fixture_->db.exec(QStringLiteral("insert into xt_log(logid,opdate,opname,opcontent,billcode,billid,logflag)"
                                         "values(%1,%2,%3,%4,%5,%1,1)")
                              .arg(id)
                              .arg(q(when), q(who), q(what), q(code)));
    }

    SystemLogWindow* open()
    {
        main_->command("N15")->trigger();
        auto* window
            = qobject_cast<SystemLogWindow*>(shell::ChildFormContent(main_->findChildForm(SystemLogWindow::Caption())));
        if (window)
            QTest::qWaitForWindowExposed(window);
        return window;
    }

    static QList<int> keys(SystemLogWindow* w)
    {
        w->Model->fetchAll();
        QList<int> list;
        for (int r = 0; r < w->Model->rowCount(); ++r)
            list << w->Model->hidden(r, QStringLiteral("logid")).toInt();
        return list;
    }

    static QString panel(SystemLogWindow* w, const char* name) { return namedChild<QLabel>(w, name)->text(); }

    static void search(SystemLogWindow* w, int period, const QString& keyword)
    {
        namedChild<QComboBox>(w, "ComboBox2")->setCurrentIndex(period);
        namedChild<QLineEdit>(w, "Edit1")->setText(keyword);
        namedChild<QToolButton>(w, "SpeedButton3")->click();
    }

private slots:
    void init()
    {
        fixture_ = std::make_unique<WindowFixture>(); // today is 2014-05-20
        ui::CreateSharedForms();
        logRow(1, "2014-05-20 08:00:00", "张三", "【新增】单据", "B1");
        logRow(2, "2014-05-19 09:00:00", "李四", "【删除】单据", "B2");
        logRow(3, "2013-05-20 10:00:00", "王五", "【打印】单据", "B3");
        logRow(4, "2014-05-20 11:00:00", "O'Neil", "【修改】单据", "B'4");
        main_ = ShowMainWithBillWindows(QSize(1100, 700));
        QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    }
    void cleanup()
    {
        main_.reset();
        shell::ClearRegistrations();
        fixture_.reset();
    }

    void opensOnTodaysRowsNewestFirst()
    {
        SystemLogWindow* w = open();
        QVERIFY(w);
        QCOMPARE(keys(w), (QList<int>{4, 1}));
        QCOMPARE(namedChild<QComboBox>(w, "ComboBox2")->currentText(), QStringLiteral("今日日志"));
        QTRY_COMPARE(panel(w, "PanelTotal"), QStringLiteral("总记录：2"));
        QCOMPARE(panel(w, "PanelCurrent"), QStringLiteral("当前行：1"));
        QCOMPARE(w->List->CurrentKey, 4);
        QCOMPARE(w->Model->text(0, 2), QStringLiteral("B'4"));
    }

    void entryClerksAreTurnedAway()
    {
        loggedOperator().type = QStringLiteral("录入人");
        QVERIFY(!open());
        QCOMPARE(fixture_->boxes.texts().size(), 1);
        QVERIFY(fixture_->boxes.texts()[0].contains(QStringLiteral("您没有此项权限")));
    }

    void periodsAndKeywords_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("this month of this year") << 1 << "" << QList<int>{4, 2, 1};
        QTest::newRow("everything, empty keyword") << 2 << "" << QList<int>{4, 3, 2, 1};
        QTest::newRow("a quote in the keyword") << 2 << "'" << QList<int>{4};
        QTest::newRow("operator") << 2 << "王" << QList<int>{3};
        QTest::newRow("event today") << 0 << "新增" << QList<int>{1};
        QTest::newRow("time") << 2 << "09:00" << QList<int>{2};
    }
    void periodsAndKeywords()
    {
        QFETCH(int, period);
        QFETCH(QString, keyword);
        QFETCH(QList<int>, expected);
        SystemLogWindow* w = open();
        search(w, period, keyword);
        QCOMPARE(keys(w), expected);
    }

    void aPeriodChangeDropsTheKeyword()
    {
        SystemLogWindow* w = open();
        search(w, 2, QStringLiteral("王"));
        QCOMPARE(keys(w), QList<int>{3});
        namedChild<QComboBox>(w, "ComboBox2")->setCurrentIndex(1);
        QCOMPARE(keys(w), (QList<int>{4, 2, 1}));
    }

    void deletingWithNothingCheckedOrSelectedAsksNothing()
    {
        SystemLogWindow* w = open();
        namedChild<QTableView>(w, "ListView1")->selectionModel()->clear();
        namedChild<QAction>(w, "DeleteItem")->trigger();
        QVERIFY(fixture_->boxes.shown().isEmpty());
        QCOMPARE(fixture_->db.count("xt_log"), 4);
    }

    // However a row is chosen, it is the current row and 删除 removes it (or
    // the row checked).
    void deleteActsOnTheRowChosen_data() { addSelectionChanges(); }
    void deleteActsOnTheRowChosen()
    {
        QFETCH(SelectionChange, change);
        SystemLogWindow* w = open();
        search(w, 2, QString()); // all four rows
        int row = -1;
        int checked = -1;
        changeSelection(w->List, QStringLiteral("logid"), change, &row, &checked);
        if (QTest::currentTestFailed())
            return;
        const int key = keys(w).at(checked >= 0 ? checked : row);
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        namedChild<QAction>(w, "DeleteItem")->trigger();
        QCOMPARE(fixture_->db.count("xt_log", QStringLiteral("logid=%1").arg(key)), 0);
        QCOMPARE(fixture_->db.count("xt_log"), 3);
    }

    void aFailingRowOfThreeStaysCheckedAndIsListed()
    {
        fixture_->db.refuseDeletes("xt_log", "old.logid=2");
        SystemLogWindow* w = open();
        search(w, 2, QString());
        for (int r : {0, 2, 3}) // rows 4, 2, 1
            w->Model->setChecked(r, true);
        fixture_->boxes.setNextAnswer(MessageButton::Yes);
        QString listed;
        DialogWatch watch;
        auto ran = watch.whenShown<FailureListDialog>([&listed](FailureListDialog* d) {
            listed = namedChild<QPlainTextEdit>(d, "Memo1")->toPlainText();
            namedChild<QPushButton>(d, "BitBtn3")->click();
        });
        namedChild<QAction>(w, "DeleteItem")->trigger();
        QVERIFY(*ran);
        QCOMPARE(listed, QStringLiteral("B2：删除失败！"));
        QCOMPARE(keys(w), (QList<int>{3, 2}));
        QVERIFY(w->Model->isChecked(1));
        QCOMPARE(panel(w, "PanelChecked"), QStringLiteral("已勾选：1"));
        QCOMPARE(panel(w, "PanelTotal"), QStringLiteral("总记录：4")); // until the next load
        QCOMPARE(fixture_->db.count("xt_log"), 2); // rows 2 and 3, and no log row of the deletes
    }

    void aColumnClickSortsZToAFirst()
    {
        SystemLogWindow* w = open();
        search(w, 2, QString());
        QHeaderView* header = namedChild<QTableView>(w, "ListView1")->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
        QCOMPARE(keys(w), (QList<int>{3, 2, 1, 4})); // B3, B2, B1, B'4 (the quote before the digits)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
        QCOMPARE(keys(w), (QList<int>{4, 1, 2, 3}));
    }
};

QTEST_MAIN(TestSystemLog)
#include "test_system_log.moc"
