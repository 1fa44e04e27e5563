// The idle lock: the wrap-proof idle rule and the timer with a fake idle
// source, the lock command and the lock dialog.
#include "support/ScriptedMessageBoxes.h"
#include "support/TestDatabase.h"
#include "support/WindowDriver.h"

#include "access/LoginDialog.h"
#include "core/IdleSource.h"
#include "core/LoggedOperator.h"
#include "core/SingleInstance.h"
#include "shell/IdleLock.h"
#include "shell/MainWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
// Hands back two plain fields, so a test sets the present tick and the tick of the last input by
// hand. Both are unsigned 32-bit, so a sum such as last + 59000 wraps past 2^32 just as a running
// tick counter does.
class FakeIdleSource : public IdleSource {
public:
    quint32 tickCount() const override { return now; }
    quint32 lastInputTick() const override { return last; }
    quint32 now = 0;
    quint32 last = 0;
};
} // namespace

// The rule is checked directly with IdleLockDue. The window tests call LockTMTimer() themselves
// instead of waiting for LockTM to run out, and the ticks in idle decide whether the lock dialog
// opens.
class TestIdleLock : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<ScriptedMessageBoxes> boxes;
    FakeIdleSource idle;

private slots:
    void init()
    {
        boxes = std::make_unique<ScriptedMessageBoxes>();
        db = std::make_unique<TestDatabase>();
        setIdleSource(&idle);
        // The empty handler keeps a confirmed exit from ending the test process;
        // exitFromTheLockDialog replaces it with one that counts.
        setTerminateHandler([] {});
        loggedOperator().name = QStringLiteral("系统管理员");
        loggedOperator().type = QStringLiteral("管理员");
        loggedOperator().loggedIn = true;
    }
    void cleanup()
    {
        setIdleSource(nullptr);
        setTerminateHandler({});
        db.reset();
        boxes.reset();
    }

    void rule_data()
    {
        QTest::addColumn<quint32>("now");
        QTest::addColumn<quint32>("last");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("due");
        QTest::newRow("just under a minute") << 59999u << 0u << 1 << false;
        // The limit itself counts as due: 60000 - 0 is exactly 1 x 60000 ms, while 59999 in the
        // row above is not enough.
        QTest::newRow("one minute") << 60000u << 0u << 1 << true;
        QTest::newRow("ten minutes, nine passed") << 540000u + 5000u << 5000u << 10 << false;
        // Here now is smaller than last, so a plain "later than" comparison would fail. The
        // unsigned difference 56000 - 0xFFFFF060 still comes out as 60000.
        QTest::newRow("across the wrap") << 56000u << 0xFFFFF060u << 1 << true; // 4000 + 56000 ms
        QTest::newRow("across the wrap, short") << 1000u << 0xFFFFF060u << 1 << false; // 5000 ms
        // The longest span that fits the type shows that zero and negative minutes switch the lock
        // off, whatever the ticks say.
        QTest::newRow("zero minutes never") << 0xFFFFFFFFu << 0u << 0 << false;
        QTest::newRow("negative never") << 0xFFFFFFFFu << 0u << -5 << false;
    }
    void rule()
    {
        QFETCH(quint32, now);
        QFETCH(quint32, last);
        QFETCH(int, minutes);
        QFETCH(bool, due);
        QCOMPARE(shell::IdleLockDue(now, last, minutes), due);
    }

    void timerLocksAfterTheIdleMinutes()
    {
        MainWindow main;
        main.show();
        QVERIFY(main.LockTM->isActive());
        loggedOperator().idleMinutes = 1;
        // This is 256 ms before the wrap, so last + 59000 is stored as 58744.
        idle.last = 0xFFFFFF00u;
        idle.now = idle.last + 59000; // wraps; 59 s
        bool locked = false;
        main.LockTMTimer();
        QVERIFY(main.LockTM->isActive());

        idle.now = idle.last + 61000;
        DialogWatch watch;
        // The answer has to be registered before LockTMTimer() is called, because that call comes
        // back after the lock dialog has been closed.
        auto unlock = watch.whenShown<LoginDialog>([&](LoginDialog* d) {
            locked = true;
            QCOMPARE(d->LoginMode, int(LoginDialog::Lock));
            QCOMPARE(d->windowTitle(), QStringLiteral("离开锁定"));
            // The timer rests while the dialog is open, so a further tick cannot open a second
            // lock on top of it. After the unlock it runs again.
            QVERIFY(!main.LockTM->isActive());
            d->passwordEdit->setText(QStringLiteral("anything")); // no password set yet
            d->okButton->click();
        });
        main.LockTMTimer();
        QVERIFY(locked);
        QVERIFY(main.LockTM->isActive());
    }

    void zeroMinutesNeverLocks()
    {
        MainWindow main;
        main.show();
        loggedOperator().idleMinutes = 0;
        idle.now = 0x7FFFFFFF;
        idle.last = 0;
        bool locked = false;
        DialogWatch watch;
        watch.whenShown<LoginDialog>([&](LoginDialog* d) {
            locked = true;
            // Matters if the lock opens against the rule: the click closes the dialog, so the test
            // ends at the check below instead of waiting for an answer.
            d->okButton->click();
        });
        main.LockTMTimer();
        QVERIFY(!locked);
        QVERIFY(main.LockTM->isActive());
    }

    void exitFromTheLockDialog()
    {
        int terminated = 0;
        setTerminateHandler([&terminated] { ++terminated; });
        MainWindow main;
        main.show();
        // Answers the exit question that the dialog's cancel button raises. It is queued
        // beforehand because the click asks at once.
        boxes->setNextAnswer(MessageButton::Yes);
        DialogWatch watch;
        auto leave = watch.whenShown<LoginDialog>([](LoginDialog* d) { d->cancelButton->click(); });
        main.command("N29")->trigger(); // "离开锁定", F12
        QVERIFY(*leave);
        QCOMPARE(terminated, 1);
        QCOMPARE(boxes->texts(), QStringList{QStringLiteral("是否确定退出？")});
        // the program ends: the timer is not started again and no exit question was asked
        QVERIFY(!main.LockTM->isActive());
    }

    void wrongPasswordKeepsTheLock()
    {
        // With a value in loginpwd the typed text is really checked; without one, as in the timer
        // test, "anything" unlocks.
        db->exec(QStringLiteral("update aa_staff set "
                                "loginpwd='$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
                                "cmVhbGx5bm90aGFzaGVkcmVhbGx5bm90aGFzaGVk'"));
        MainWindow main;
        main.show();
        int tries = 0;
        DialogWatch watch;
        auto first = watch.whenShown<LoginDialog>([&](LoginDialog* d) {
            ++tries;
            d->passwordEdit->setText(QStringLiteral("wrong"));
            d->okButton->click();
            QVERIFY(d->isVisible());
            // Queued after the refusal message has come up, so that this Yes is there for the exit
            // question.
            boxes->setNextAnswer(MessageButton::Yes);
            d->cancelButton->click(); // leave the program instead
        });
        main.lockNow();
        QCOMPARE(tries, 1);
        QCOMPARE(boxes->texts().first(), QStringLiteral("姓名或密码有误，请重新输入！"));
    }
};

QTEST_MAIN(TestIdleLock)
#include "test_idle_lock.moc"
