// The bill entry window with the station's indicator: the live weight,
// taking it into 总重 and 皮重 by key, the refusals, a line that drops and
// comes back, where the saved weights came from, and the window without an
// indicator. The indicator is the simulator on a pseudo-terminal.
#include "bills/BillEntryWindow.h"
#include "bills/BillForm.h"
#include "bills/MainWithBillWindows.h"
#include "core/LoggedOperator.h"
#include "scale/ScaleSettings.h"
#include "scale/ScaleSimulator.h"
#include "shell/StatusPanels.h"
#include "support/NamedChild.h"
#include "support/WindowFixture.h"
#include "weighing/LiveWeightPanel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>
#include <functional>
#include <memory>

using scale::Reading;
Q_DECLARE_METATYPE(scale::Reading)

namespace {

constexpr int Patience = 15000; // ms: the machine may be busy

Reading Load(qint64 value, int decimals = 0)
{
    Reading load;
    load.value = value;
    load.decimals = decimals;
    load.unit = QStringLiteral("kg");
    return load;
}

// A weight that never stands still: no run of readings agrees.
QList<Reading> Moving() { return {Load(1000), Load(1040), Load(1080), Load(1120)}; }

} // namespace

class TestLiveWeight : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<WindowFixture> fixture_;
    std::unique_ptr<scale::ScaleSimulator> simulator_;
    std::unique_ptr<BillEntryWindow> window_;

    QLineEdit* edit(const char* name) { return namedChild<QLineEdit>(window_.get(), name); }
    QLabel* label(const char* name) { return namedChild<QLabel>(window_.get(), name); }
    QStringList messages() { return fixture_->boxes.texts(); }

    // The station's [Scale] settings: the simulator's line, three readings
    // in a row for stability, nothing under 20 kg.
    void writeScaleSettings(bool enabled, const std::function<void(scale::ScaleSettings&)>& change = {})
    {
        scale::ScaleSettings settings;
        settings.enabled = enabled;
        settings.port = simulator_->portPath();
        settings.stableSamples = 3;
        settings.minWeight = 20;
        if (change)
            change(settings);
        QSettings ini(fixture_->db.dir() + QStringLiteral("/kelvo.ini"), QSettings::IniFormat);
        scale::WriteScaleSettings(ini, settings);
    }
    void openWindow()
    {
        window_ = std::make_unique<BillEntryWindow>();
        window_->show();
        QApplication::setActiveWindow(window_.get());
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    // The indicator shows this weight as stable, in the window.
    bool showsStable(const QString& weight)
    {
        return label("LabelLiveWeight")->text() == weight && label("LabelScaleState")->text() == QStringLiteral("稳定");
    }
    void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    void save()
    {
        edit("Edit1")->setText(QStringLiteral("苏A12345"));
        namedChild<QPushButton>(window_.get(), "BitBtn1")->click();
        QVERIFY(window_->SavedSaleId > 0);
    }
    QString logText()
    {
        return fixture_->db.scalar(
            QStringLiteral("select opcontent from xt_log where logflag=1 and billid=%1").arg(window_->SavedSaleId));
    }

private slots:
    void init()
    {
        fixture_ = std::make_unique<WindowFixture>();
        loggedOperator().defaultPrint = false;
        simulator_ = std::make_unique<scale::ScaleSimulator>(QStringLiteral("xk3190-cont"));
        simulator_->setInterval(30);
        simulator_->setCourse({Load(1560)});
        QVERIFY(simulator_->openPseudoTerminal());
    }

    void cleanup()
    {
        window_.reset();
        simulator_.reset();
        fixture_.reset();
    }

    // A stable weight goes into 总重 with F2 and into 皮重 with F3, wherever
    // the focus is in the window, and stays where the operator typed on;
    // the bill's log row says both came from the indicator.
    void takesStableWeightsByKey()
    {
        writeScaleSettings(true);
        openWindow();
        QCOMPARE(namedChild<QPushButton>(window_.get(), "BtnTakeGross")->text(), QStringLiteral("取总重 F2"));
        QCOMPARE(namedChild<QPushButton>(window_.get(), "BtnTakeTare")->text(), QStringLiteral("取皮重 F3"));
        QTRY_VERIFY_WITH_TIMEOUT(showsStable("1560"), Patience);
        QCOMPARE(label("LabelLiveUnit")->text(), QStringLiteral("kg"));
        QCOMPARE(QApplication::focusWidget(), edit("Edit1"));
        press(Qt::Key_F2);
        QCOMPARE(edit("Edit3")->text(), QStringLiteral("1560"));
        QCOMPARE(QApplication::focusWidget(), edit("Edit1"));

        simulator_->setCourse({Load(5425, 1)});
        QTRY_VERIFY_WITH_TIMEOUT(showsStable("542.5"), Patience);
        edit("Edit10")->setFocus();
        press(Qt::Key_F3);
        QCOMPARE(edit("Edit9")->text(), QStringLiteral("542.5"));
        QCOMPARE(edit("Edit3")->text(), QStringLiteral("1560"));
        QCOMPARE(edit("Edit12")->text(), QString()); // 净重 is left alone by default
        QVERIFY(messages().isEmpty());

        save();
        QCOMPARE(logText(), QStringLiteral("【新增】单据（总重取自仪表，皮重取自仪表）"));
        QCOMPARE(fixture_->db.scalar(QStringLiteral("select totalweight from ss_sale")), QStringLiteral("1560"));
        QCOMPARE(fixture_->db.scalar(QStringLiteral("select tareweight from ss_sale")), QStringLiteral("542.5"));
    }

    // A weight changed by hand after it was taken, and one typed, are
    // logged as typed; the buttons take the weight as the keys do.
    void handChangedWeightsAreLoggedAsTyped()
    {
        writeScaleSettings(true);
        openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(showsStable("1560"), Patience);
        namedChild<QPushButton>(window_.get(), "BtnTakeGross")->click();
        QCOMPARE(edit("Edit3")->text(), QStringLiteral("1560"));
        edit("Edit3")->setFocus();
        edit("Edit3")->end(false);
        QTest::keyClick(edit("Edit3"), Qt::Key_Backspace);
        QTest::keyClick(edit("Edit3"), Qt::Key_0);
        QCOMPARE(edit("Edit3")->text(), QStringLiteral("1560")); // the same digits, typed
        namedChild<QPushButton>(window_.get(), "BtnTakeTare")->click();
        QCOMPARE(edit("Edit9")->text(), QStringLiteral("1560"));
        QTest::keyClicks(edit("Edit9"), QStringLiteral("0"));
        save();
        QCOMPARE(logText(), QStringLiteral("【新增】单据（总重手工录入，皮重手工录入）"));
    }

    // Nothing but a stable weight of at least the minimum is taken; the
    // operator is told why, and the box keeps what it had.
    void refusesWhatMayNotBeTaken_data()
    {
        QTest::addColumn<QList<Reading>>("course");
        QTest::addColumn<QString>("shownState");
        QTest::addColumn<QString>("message");
        QTest::newRow("in motion") << Moving() << QStringLiteral("动态")
                                   << QStringLiteral("重量不稳定（动态），请等读数稳定后再取重量。");
        QTest::newRow("below the minimum") << QList<Reading>{Load(15)} << QStringLiteral("稳定")
                                           << QStringLiteral("重量 15 kg 低于最小称量 20 kg，不能取重量。");
        QTest::newRow("empty platform") << QList<Reading>{Load(0)} << QStringLiteral("稳定")
                                        << QStringLiteral("重量 0 kg 低于最小称量 20 kg，不能取重量。");
    }
    void refusesWhatMayNotBeTaken()
    {
        QFETCH(QList<Reading>, course);
        QFETCH(QString, shownState);
        QFETCH(QString, message);
        simulator_->setCourse(course, true);
        writeScaleSettings(true);
        openWindow();
        edit("Edit3")->setText(QStringLiteral("999"));
        QTRY_COMPARE_WITH_TIMEOUT(label("LabelScaleState")->text(), shownState, Patience);
        press(Qt::Key_F2);
        press(Qt::Key_F3);
        QCOMPARE(messages(), (QStringList{message, message}));
        QCOMPARE(edit("Edit3")->text(), QStringLiteral("999"));
        QCOMPARE(edit("Edit9")->text(), QString());
    }

    // The indicator's line is dropped and restored: the window shows it is
    // gone, refuses to take a weight meanwhile, and reads again by itself.
    void survivesTheLineDroppingAndComingBack()
    {
        writeScaleSettings(true);
        openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(showsStable("1560"), Patience);
        simulator_->dropConnection();
        QTRY_COMPARE_WITH_TIMEOUT(label("LabelScaleState")->text(), QStringLiteral("未连接"), Patience);
        QCOMPARE(label("LabelLiveWeight")->text(), QStringLiteral("----"));
        press(Qt::Key_F2);
        QCOMPARE(messages(), QStringList{QStringLiteral("仪表未连接或没有读数，不能取重量。")});
        QCOMPARE(edit("Edit3")->text(), QString());

        simulator_->setCourse({Load(2480)});
        QVERIFY(simulator_->restoreConnection());
        QTRY_VERIFY_WITH_TIMEOUT(showsStable("2480"), Patience);
        press(Qt::Key_F2);
        QCOMPARE(edit("Edit3")->text(), QStringLiteral("2480"));
    }

    // With the live display the Enter chain walks the form as before: the
    // panel's buttons take no focus.
    void enterChainIsUnchanged()
    {
        writeScaleSettings(true);
        openWindow();
        const QStringList chain{"Edit1", "Edit7", "Edit8", "Edit2", "Edit3", "Edit4", "Edit5", "Edit21", "Edit6",
            "Edit9", "Edit10", "Edit11", "Edit12", "Edit13", "Edit14", "Edit15", "Edit16", "Edit17", "Edit18", "Edit19",
            "Edit20"};
        for (const QString& name : chain) {
            QCOMPARE(QApplication::focusWidget()->objectName(), name);
            press(Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("BitBtn1"));
    }

    // With the station's FillNetWeight, 净重 follows 总重 − 皮重 while both
    // are numbers, whether taken or typed.
    void fillsTheNetWeightWhenAsked_data()
    {
        QTest::addColumn<QString>("tare");
        QTest::addColumn<QString>("net");
        QTest::newRow("whole") << QStringLiteral("560") << QStringLiteral("1000");
        QTest::newRow("decimals of the tare") << QStringLiteral("559.75") << QStringLiteral("1000.25");
        QTest::newRow("heavier tare") << QStringLiteral("1600") << QStringLiteral("-40");
        QTest::newRow("no number") << QStringLiteral("约560") << QString();
    }
    void fillsTheNetWeightWhenAsked()
    {
        QFETCH(QString, tare);
        QFETCH(QString, net);
        writeScaleSettings(true, [](scale::ScaleSettings& s) { s.fillNetWeight = true; });
        openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(showsStable("1560"), Patience);
        press(Qt::Key_F2);
        edit("Edit9")->setFocus();
        edit("Edit9")->insert(tare);
        QCOMPARE(edit("Edit12")->text(), net);
    }

    // Switched off (or never set up), nothing of the indicator shows: no
    // panel, the keys do nothing, and the log row is the plain one.
    void withoutIndicatorNothingShows_data()
    {
        QTest::addColumn<bool>("section");
        QTest::newRow("Enabled=0") << true;
        QTest::newRow("no [Scale] section") << false;
    }
    void withoutIndicatorNothingShows()
    {
        QFETCH(bool, section);
        if (section)
            writeScaleSettings(false);
        openWindow();
        QVERIFY(!window_->findChild<LiveWeightPanel*>());
        QVERIFY(!window_->findChild<QPushButton*>(QStringLiteral("BtnTakeGross")));
        press(Qt::Key_F2);
        press(Qt::Key_F3);
        QCOMPARE(edit("Edit3")->text(), QString());
        QCOMPARE(edit("Edit9")->text(), QString());
        QVERIFY(messages().isEmpty());
        edit("Edit3")->setText(QStringLiteral("1560"));
        save();
        QCOMPARE(logText(), QStringLiteral("【新增】单据"));
    }

    // The main window's status bar shows the indicator's state while the
    // entry window reads it, and nothing of it without an indicator.
    void statusBarShowsTheIndicator_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("switched off") << false;
    }
    void statusBarShowsTheIndicator()
    {
        QFETCH(bool, enabled);
        writeScaleSettings(enabled);
        auto main = ShowMainWithBillWindows(QSize(1366, 768));
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        QVERIFY(main->findChildForm(BillEntryWindow::Caption()));
        if (enabled) {
            QTRY_COMPARE_WITH_TIMEOUT(main->statusPanels->panelText(1), QStringLiteral("仪表：1560 kg 稳定"), Patience);
            simulator_->dropConnection();
            QTRY_VERIFY_WITH_TIMEOUT(
                main->statusPanels->panelText(1).startsWith(QStringLiteral("仪表：未连接")), Patience);
        } else {
            QCOMPARE(main->statusPanels->panelText(1), QString());
        }
        main.reset();
        shell::ClearRegistrations();
    }
};

QTEST_MAIN(TestLiveWeight)
#include "test_live_weight.moc"
