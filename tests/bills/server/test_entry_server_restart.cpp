// The database server stops while the entry window saves a bill, at the
// commit: the window says that it cannot tell whether the bill was saved
// (never that it was not), finds out once the server is back, and then
// behaves as after a save that worked or failed; the bill is stored once.
// Only the server has this state (on the file the commit runs in the
// station's own process). The COMMIT is held inside the server before its
// commit record (a trigger waiting while a gate row of the test stands) or after it (a
// standby that never answers) while the cluster is stopped; runs alone.
#include "bills/BillEntryWindow.h"
#include "core/LoggedOperator.h"
#include "core/ShareDM.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "support/NamedChild.h"
#include "support/TestServer.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Scripted boxes that also run a step of the test while a box is up.
class BoxesWithAStep : public ScriptedMessageBoxes {
public:
    std::function<void(const QString& text)> whileShown;
    MessageButton show(QWidget* parent, const MessageRequest& request) override
    {
        const MessageButton answer = ScriptedMessageBoxes::show(parent, request);
        if (whileShown)
            whileShown(request.text);
        return answer;
    }
};

const QString Unknown = QStringLiteral("无法确认是否已保存！\n");
const QString StillUnknown = QStringLiteral("仍然无法确认是否已保存：");
const QString Stored = QStringLiteral("单据已经保存，磅单编号：201405200001。");
const QString NotStored = QStringLiteral("单据没有保存，请再点“保存新增”保存。");

} // namespace

class TestEntryServerRestart : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (TestClusterFolder().isEmpty())
            QSKIP("the test server is not a cluster of scripts/test-server.sh on this machine");
    }

    void serverStopsAtTheCommitOfASave_data()
    {
        QTest::addColumn<bool>("committed"); // the server wrote the commit before it stopped
        QTest::addColumn<bool>("backBeforeTheCheck"); // the server is back when the window asks
        QTest::newRow("stored, server back at once") << true << true;
        QTest::newRow("stored, server back later") << true << false;
        QTest::newRow("not stored, server back at once") << false << true;
        QTest::newRow("not stored, server back later") << false << false;
    }
    void serverStopsAtTheCommitOfASave()
    {
        QFETCH(bool, committed);
        QFETCH(bool, backBeforeTheCheck);
        WindowFixture fixture(
            QDateTime(QDate(2014, 5, 20), QTime(8, 5, 9)), QStringLiteral("张三"), QStringLiteral("录入人"));
        loggedOperator().defaultPrint = false;
        BoxesWithAStep boxes;
        bool halted = false;
        const auto resume = [&halted] {
            if (halted) {
                const QString failure = RunTestServerScript(QStringLiteral("resume"));
                if (!failure.isEmpty())
                    qWarning("%s", qPrintable(failure));
                halted = false;
            }
        };
        BillEntryWindow window;
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* save = namedChild<QPushButton>(&window, "BitBtn1");
        namedChild<QLineEdit>(&window, "Edit1")->setText(QStringLiteral("苏A12345"));

        const QString database
            = db::ConnectionString::parse(fixture.db.connectionString()).value(QStringLiteral("Database"));
        std::unique_ptr<CommitGate> gate;
        std::optional<CommitsAwaitAStandby> standby;
        if (committed)
            standby.emplace();
        else {
            ShareDM1->ShareConn.executeNative(WaitAtCommitTrigger(QStringLiteral("ss_sale")));
            gate = std::make_unique<CommitGate>(database);
        }
        // the server is back before the standby setting goes, however the test ends
        struct Resume {
            std::function<void()> now;
            ~Resume() { now(); }
        } resumeAtTheEnd{resume};
        QString haltFailure;
        WaitInterrupter interrupter(database, committed ? "SyncRep" : "PgSleep", QStringLiteral("COMMIT"), [&](int) {
            haltFailure = RunTestServerScript(QStringLiteral("halt"));
            halted = haltFailure.isEmpty();
        });
        if (backBeforeTheCheck)
            boxes.whileShown = [&](const QString& text) {
                if (text.startsWith(Unknown)) {
                    interrupter.finish(); // the server has stopped
                    resume();
                }
            };

        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY2(interrupter.finish(), qPrintable(interrupter.error()));
        QVERIFY2(haltFailure.isEmpty(), qPrintable(haltFailure));
        boxes.whileShown = nullptr;
        QCOMPARE(boxes.texts().size(), 2);
        QVERIFY2(boxes.texts()[0].startsWith(Unknown) && boxes.texts()[0].contains(QStringLiteral("连接中断")),
            qPrintable(boxes.texts()[0]));
        if (!backBeforeTheCheck) {
            // still down: the window cannot tell yet and says how to go on
            QVERIFY2(boxes.texts()[1].startsWith(StillUnknown), qPrintable(boxes.texts()[1]));
            QCOMPARE(window.SavedSaleId, 0);
            QVERIFY(save->isEnabled());
            resume();
        }
        gate.reset();
        standby.reset();
        if (backBeforeTheCheck)
            QCOMPARE(boxes.texts()[1], committed ? Stored : NotStored);
        else {
            // the retry asks first, and saves only a bill that is not stored
            boxes.clear();
            QTest::mouseClick(save, Qt::LeftButton);
            QCOMPARE(boxes.texts(), committed ? QStringList{Stored} : QStringList());
        }
        if (!committed && backBeforeTheCheck) {
            // as after a failed save: the bill is still there to be saved
            QCOMPARE(window.SavedSaleId, 0);
            QVERIFY(save->isEnabled());
            QCOMPARE(fixture.db.count("ss_sale"), 0);
            boxes.clear();
            QTest::mouseClick(save, Qt::LeftButton);
            QVERIFY(boxes.texts().isEmpty());
        }
        // as after a save that worked, with the weighing stored once
        QCOMPARE(window.SavedSaleId, 1);
        QVERIFY(!save->isEnabled());
        QCOMPARE(namedChild<QLineEdit>(&window, "Edit2")->text(), QStringLiteral("201405200001"));
        QCOMPARE(fixture.db.count("ss_sale"), 1);
        QCOMPARE(
            fixture.db.scalar("select carno||'|'||billcode from ss_sale"), QStringLiteral("苏A12345|201405200001"));
        QCOMPARE(fixture.db.count("xt_log"), 1);
    }
};

QTEST_MAIN(TestEntryServerRestart)
#include "test_entry_server_restart.moc"
