#include "scale/ScaleSettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestScaleSettings : public QObject {
    Q_OBJECT
private slots:
    void absentKeysReadAsDefaults()
    {
        QTemporaryDir dir;
        QSettings ini(dir.filePath("kelvo.ini"), QSettings::IniFormat);
        const scale::ScaleSettings read = scale::ReadScaleSettings(ini);
        QCOMPARE(read, scale::ScaleSettings{});
        QVERIFY(!read.enabled);
        QVERIFY(scale::ScaleSettingsProblems(read).isEmpty());
    }

    // The keys as a technician writes them into kelvo.ini.
    void handWrittenSection()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("kelvo.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Database]\nDatabasePassword=x\n[Scale]\nEnabled=1\nConnection=tcp\nHost=192.168.1.20\n"
                   "TcpPort=502\nProtocol=xk3190-a12\nStableSamples=8\nStableTolerance=0.5\nMinWeight=100\n"
                   "Unit=t\nBaud=oops\nFillNetWeight=1\n");
        file.close();
        QSettings ini(file.fileName(), QSettings::IniFormat);
        const scale::ScaleSettings read = scale::ReadScaleSettings(ini);
        QVERIFY(read.enabled);
        QCOMPARE(read.connection, QStringLiteral("tcp"));
        QCOMPARE(read.host, QStringLiteral("192.168.1.20"));
        QCOMPARE(read.tcpPort, 502);
        QCOMPARE(read.protocol, QStringLiteral("xk3190-a12"));
        QCOMPARE(read.stabilityRules().samples, 8);
        QCOMPARE(read.stabilityRules().tolerance, 0.5);
        QCOMPARE(read.stabilityRules().minWeight, 100.0);
        QCOMPARE(read.unit, QStringLiteral("t"));
        QVERIFY(read.fillNetWeight);
        QCOMPARE(read.baud, scale::ScaleSettings{}.baud); // no number: the default
        QVERIFY(scale::ScaleSettingsProblems(read).isEmpty());
    }

    void writtenSettingsReadBack()
    {
        QTemporaryDir dir;
        scale::ScaleSettings written;
        written.enabled = true;
        written.port = "/dev/ttyS1";
        written.baud = 2400;
        written.dataBits = 7;
        written.parity = "even";
        written.stopBits = 2;
        written.protocol = "xk3190-cmd";
        written.address = 3;
        written.stableTolerance = 0.02;
        written.fillNetWeight = true;
        {
            QSettings ini(dir.filePath("kelvo.ini"), QSettings::IniFormat);
            scale::WriteScaleSettings(ini, written);
        }
        QSettings ini(dir.filePath("kelvo.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value("Scale/Enabled").toString(), QStringLiteral("1"));
        QCOMPARE(scale::ReadScaleSettings(ini), written);
    }

    void problems_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem");
        QTest::newRow("protocol") << "Protocol"
                                  << "xk3190"
                                  << "未知的仪表协议";
        QTest::newRow("connection") << "Connection"
                                    << "usb"
                                    << "连接方式";
        QTest::newRow("data bits") << "DataBits"
                                   << "6"
                                   << "数据位";
        QTest::newRow("parity") << "Parity"
                                << "mark"
                                << "校验位";
        QTest::newRow("stop bits") << "StopBits"
                                   << "3"
                                   << "停止位";
        QTest::newRow("address") << "Address"
                                 << "27"
                                 << "仪表地址";
        QTest::newRow("samples") << "StableSamples"
                                 << "0"
                                 << "稳定次数";
    }
    void problems()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        QSettings ini(dir.filePath("kelvo.ini"), QSettings::IniFormat);
        ini.setValue("Scale/Protocol", "xk3190-cmd");
        ini.setValue("Scale/" + key, value);
        const QStringList problems = scale::ScaleSettingsProblems(scale::ReadScaleSettings(ini));
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().startsWith(problem), qPrintable(problems.first()));
    }
};

QTEST_GUILESS_MAIN(TestScaleSettings)
#include "test_scale_settings.moc"
