// A print through "单据查询" while the database server restarts: the
// cluster of the tests (scripts/test-server.sh) is really stopped and
// started again in the middle of the print. Runs on the test server only,
// and alone (every session of the cluster ends).
#include "bills/BillQueryWindow.h"
#include "bills/MainWithBillWindows.h"
#include "core/ListModel.h"
#include "core/LoggedOperator.h"
#include "core/ShareDM.h"
#include "db/ConnectionString.h"
#include "shell/MainWindow.h"
#include "support/NamedChild.h"
#include "support/TestServer.h"
#include "support/WindowFixture.h"
#include "ui/ListBinding.h"
#include "ui/SharedPictures.h"

#include <QAction>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

const QString Lost = QStringLiteral("连接中断");

} // namespace

class TestPrintRestart : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fixture_;
    std::unique_ptr<MainWindow> main_;

    BillQueryWindow* open()
    {
        main_->command("N2")->trigger();
        auto* window
            = qobject_cast<BillQueryWindow*>(shell::ChildFormContent(main_->findChildForm(BillQueryWindow::Caption())));
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

    void print(BillQueryWindow* w) { QTest::mouseClick(namedChild<QPushButton>(w, "BitBtn1"), Qt::LeftButton); }

    QString printCount() { return fixture_->db.scalar("select printqty from ss_sale where saleid=1"); }
    int printLogRows() { return fixture_->db.count("xt_log", "opcontent='【打印】单据' and billid=1"); }
    static bool markedPrinted(BillQueryWindow* w)
    {
        return w->Model->data(w->Model->index(0, 0), Qt::DecorationRole).isValid();
    }

private slots:
    void init()
    {
        if (TestClusterFolder().isEmpty())
            QSKIP("the test server is not a cluster of scripts/test-server.sh on this machine");
        fixture_ = std::make_unique<WindowFixture>(); // today is 2014-05-20
        ui::CreateSharedForms();
        fixture_->db.exec("insert into ss_sale(saleid,carno,billcode,billdate,billtime,printqty)"
                          "values(1,'苏A1','B1','2014-05-20','08:00:00',0)");
        QVERIFY(fixture_->writePrintTemplate());
        main_ = ShowMainWithBillWindows(QSize(1100, 700));
        QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    }

    void cleanup()
    {
        main_.reset();
        shell::ClearRegistrations();
        fixture_.reset();
    }

    // The server restarts while the pages go to the printer: the print is
    // counted once the printer has them, on a new connection, and nothing
    // needs to be said.
    void restartWhileThePagesGoOut()
    {
        loggedOperator().printPreview = false;
        BillQueryWindow* w = open();
        QVERIFY(w);
        fixture_->printer.whilePrinting = [] { RestartTestServer(); };
        print(w);
        fixture_->printer.whilePrinting = nullptr;
        QVERIFY2(fixture_->boxes.texts().isEmpty(), qPrintable(fixture_->boxes.texts().join('|')));
        QCOMPARE(fixture_->printer.prints, QStringList{"B1"});
        QCOMPARE(printCount(), QStringLiteral("1"));
        QCOMPARE(printLogRows(), 1);
        QVERIFY(markedPrinted(w));
    }

    // The server restarts while the print is being counted (the count's
    // statement waits in a trigger until the restart ends it): the operator
    // is told that the print failed and why, no preview opens and nothing
    // is counted. Printing again works.
    void restartWhileThePrintIsCountedThenAgain()
    {
        loggedOperator().printPreview = true;
        db::Connection& c = ShareDM1->ShareConn;
        c.executeNative("create function test_slow_count() returns trigger language plpgsql as "
                        "$$ begin perform pg_sleep(60); return new; end $$");
        c.executeNative("create trigger test_slow_count before update on ss_sale for each row "
                        "execute function test_slow_count()");
        BillQueryWindow* w = open();
        QVERIFY(w);

        // the restart ends the count's statement half way, in the trigger
        QString restartFailure;
        WaitInterrupter restart(
            db::ConnectionString::parse(fixture_->db.connectionString()).value(QStringLiteral("Database")),
            QStringLiteral("PgSleep"), QString(), [&](int) { restartFailure = RunTestServerScript("restart"); });
        print(w);
        QVERIFY2(restart.finish(), qPrintable(restart.error()));
        QVERIFY2(restartFailure.isEmpty(), qPrintable(restartFailure));

        QCOMPARE(fixture_->boxes.texts().size(), 1);
        const QString message = fixture_->boxes.texts().first();
        QVERIFY2(message.startsWith(QStringLiteral("打印失败！\n")) && message.contains(Lost), qPrintable(message));
        QVERIFY(fixture_->printer.previews.isEmpty());
        c.executeNative("drop trigger test_slow_count on ss_sale");
        QCOMPARE(printCount(), QStringLiteral("0"));
        QCOMPARE(printLogRows(), 0);
        QVERIFY(!markedPrinted(w));

        // the operator prints again
        print(w);
        QCOMPARE(fixture_->boxes.texts().size(), 1);
        QCOMPARE(fixture_->printer.previews, QStringList{"B1"});
        QCOMPARE(printCount(), QStringLiteral("1"));
        QCOMPARE(printLogRows(), 1);
        QVERIFY(markedPrinted(w));
    }
};

QTEST_MAIN(TestPrintRestart)
#include "test_print_restart.moc"
