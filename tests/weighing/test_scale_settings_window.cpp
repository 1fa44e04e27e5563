// "仪表设置": the station's [Scale] settings written into kelvo.ini, the
// raw monitor against the simulator on a pseudo-terminal, and the station's
// own reading letting go of the port while the monitor runs.
#include "scale/ScaleSettings.h"
#include "scale/ScaleSimulator.h"
#include "support/WindowFixture.h"
#include "weighing/ScaleSettingsWindow.h"
#include "weighing/StationScale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>
#include <memory>

namespace {

constexpr int Patience = 15000; // ms: the machine may be busy

scale::Reading Load(qint64 value)
{
    scale::Reading load;
    load.value = value;
    load.unit = QStringLiteral("kg");
    return load;
}

} // namespace

class TestScaleSettingsWindow : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<WindowFixture> fixture_;

    QString iniPath() const { return fixture_->db.dir() + QStringLiteral("/kelvo.ini"); }
    scale::ScaleSettings saved()
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        return scale::ReadScaleSettings(ini);
    }
    void writeSettings(const scale::ScaleSettings& settings)
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        scale::WriteScaleSettings(ini, settings);
    }
    static void choose(QComboBox* box, const QString& value)
    {
        const int index = box->findData(value);
        QVERIFY2(index >= 0, qPrintable(value));
        box->setCurrentIndex(index);
    }

private slots:
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    // The window shows what kelvo.ini holds and writes back what it shows,
    // leaving the file's other sections alone and the file owner-only.
    void writesTheStationSettings()
    {
        scale::ScaleSettings before;
        before.protocol = QStringLiteral("sics");
        before.minWeight = 50;
        writeSettings(before);
        const QString connection = QSettings(iniPath(), QSettings::IniFormat).value("Database/Server").toString();
        ScaleSettingsWindow window;
        QCOMPARE(window.protocolBox->currentText(), QStringLiteral("sics"));
        QCOMPARE(window.minWeightBox->value(), 50.0);
        QVERIFY(!window.enabledBox->isChecked());

        window.enabledBox->setChecked(true);
        choose(window.connectionBox, QStringLiteral("tcp"));
        QVERIFY(!window.portBox->isEnabled());
        window.hostEdit->setText(QStringLiteral("192.168.1.20"));
        window.tcpPortBox->setValue(502);
        choose(window.protocolBox, QStringLiteral("xk3190-a12"));
        window.samplesBox->setValue(8);
        window.toleranceBox->setValue(0.5);
        window.minWeightBox->setValue(100);
        window.unitEdit->setText(QStringLiteral("t"));
        window.fillNetBox->setChecked(true);
        window.saveButton->click();
        QCOMPARE(window.result(), int(QDialog::Accepted));

        scale::ScaleSettings expected;
        expected.enabled = true;
        expected.connection = QStringLiteral("tcp");
        expected.host = QStringLiteral("192.168.1.20");
        expected.tcpPort = 502;
        expected.protocol = QStringLiteral("xk3190-a12");
        expected.stableSamples = 8;
        expected.stableTolerance = 0.5;
        expected.minWeight = 100;
        expected.unit = QStringLiteral("t");
        expected.fillNetWeight = true;
        QCOMPARE(saved(), expected);
        QCOMPARE(QSettings(iniPath(), QSettings::IniFormat).value("Database/Server").toString(), connection);
        QVERIFY(!(QFile::permissions(iniPath()) & (QFile::ReadOther | QFile::WriteOther)));
        // switching the indicator on takes effect with the next start
        QCOMPARE(fixture_->boxes.texts(),
            QStringList{QStringLiteral("仪表设置已保存。启用或停用仪表在程序重新启动后生效。")});
    }

    // Settings that cannot reach an indicator are not saved while it is switched on.
    void refusesSettingsThatCannotWork()
    {
        ScaleSettingsWindow window;
        window.enabledBox->setChecked(true);
        choose(window.connectionBox, QStringLiteral("tcp"));
        window.hostEdit->clear();
        window.saveButton->click();
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QCOMPARE(fixture_->boxes.texts().size(), 1);
        QVERIFY(fixture_->boxes.texts().first().startsWith(QStringLiteral("仪表设置有误，没有保存：")));
        QVERIFY(fixture_->boxes.texts().first().contains(QStringLiteral("Host")));
        QCOMPARE(saved(), scale::ScaleSettings{});
    }

    // The monitor reads with the settings in the window, unsaved: the bytes
    // in hex as they come and the readings parsed from them. Meanwhile the
    // station's own reading has let go of the port, and takes it up again
    // when the monitor stops.
    void monitorShowsBytesAndReadings()
    {
        scale::ScaleSimulator simulator(QStringLiteral("xk3190-cont"));
        simulator.setInterval(30);
        simulator.setCourse({Load(1560)});
        QVERIFY(simulator.openPseudoTerminal());
        scale::ScaleSettings settings;
        settings.enabled = true;
        settings.port = simulator.portPath();
        settings.stableSamples = 3;
        StationScale station(settings);
        QTRY_VERIFY_WITH_TIMEOUT(station.reading().has_value(), Patience);

        ScaleSettingsWindow window;
        window.portBox->setEditText(simulator.portPath());
        window.samplesBox->setValue(3);
        window.monitorButton->click();
        QVERIFY(window.monitoring());
        QVERIFY(!station.connected());
        QTRY_COMPARE_WITH_TIMEOUT(window.lineLabel->text(), QStringLiteral("已连接"), Patience);
        // +001560, no decimals, XOR 0x19
        const QString frame = QStringLiteral("02 2B 30 30 31 35 36 30 30 31 39 03");
        // a line for each read, however the frames fell into reads
        QTRY_VERIFY_WITH_TIMEOUT(window.bytesView->toPlainText().replace(u'\n', u' ').contains(frame), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(window.readingsView->toPlainText().contains(QStringLiteral("1560 kg 稳定")), Patience);
        QVERIFY(!station.connected());

        window.monitorButton->click();
        QVERIFY(!window.monitoring());
        QTRY_VERIFY_WITH_TIMEOUT(station.connected() && station.reading().has_value(), Patience);
        QCOMPARE(saved(), scale::ScaleSettings{}); // nothing was saved
    }
};

QTEST_MAIN(TestScaleSettingsWindow)
#include "test_scale_settings_window.moc"
