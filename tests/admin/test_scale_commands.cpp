#include "admin/AdminCommands.h"
#include "scale/ScaleReader.h"
#include "scale/ScaleSimulator.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int Patience = 30000; // ms

struct Run {
    int code = -1;
    QString out;
    QString err;
};

Run RunAdmin(const QStringList& args)
{
    Run run;
    QTextStream out(&run.out), err(&run.err);
    AdminIo io{out, err, [](const QString&) -> std::optional<QString> { return std::nullopt; }, false};
    run.code = RunAdminCommand(args, io);
    out.flush();
    err.flush();
    return run;
}

scale::Reading Load(qint64 value, int decimals)
{
    scale::Reading load;
    load.value = value;
    load.decimals = decimals;
    load.unit = QStringLiteral("kg");
    return load;
}

} // namespace

class TestScaleCommands : public QObject {
    Q_OBJECT
private slots:
    // The monitor reads the [Scale] of the directory's kelvo.ini and prints
    // each reading with its stability, as the simulator sends them.
    void monitorPrintsReadings_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("moving");
        QTest::addColumn<QString>("stable");
        QTest::newRow("xk3190-cont") << "xk3190-cont" << qint64(1560) << 0 << "780 kg 动态"
                                     << "1560 kg 稳定";
        QTest::newRow("xk3190-a12") << "xk3190-a12" << qint64(4140) << 3 << "2.070 kg 动态"
                                    << "4.140 kg 稳定";
        QTest::newRow("toledo-cont") << "toledo-cont" << qint64(1240) << 1 << "62.0 kg 动态"
                                     << "124.0 kg 稳定";
        QTest::newRow("xk3190-eq-rev") << "xk3190-eq-rev" << qint64(3000) << 3 << "1.500 kg 动态"
                                       << "3.000 kg 稳定";
        QTest::newRow("xk3190-eq") << "xk3190-eq" << qint64(3000) << 3 << "1.500 kg 动态"
                                   << "3.000 kg 稳定";
        QTest::newRow("xk3190-a12-plain") << "xk3190-a12-plain" << qint64(4140) << 3 << "2.070 kg 动态"
                                          << "4.140 kg 稳定";
        QTest::newRow("xk3190-cmd") << "xk3190-cmd" << qint64(1560) << 0 << "780 kg 动态"
                                    << "1560 kg 稳定";
        QTest::newRow("sics") << "sics" << qint64(1240) << 2 << "6.20 kg 动态"
                              << "12.40 kg 稳定";
        QTest::newRow("ascii-stgs") << "ascii-stgs" << qint64(1234) << 1 << "61.7 kg 动态"
                                    << "123.4 kg 稳定";
    }
    void monitorPrintsReadings()
    {
        QFETCH(QString, protocol);
        QFETCH(qint64, value);
        QFETCH(int, decimals);
        QFETCH(QString, moving);
        QFETCH(QString, stable);
        scale::ScaleSimulator simulator(protocol);
        // the polled protocols are asked every 200 ms: each reading of the
        // course stands longer than that, so the moving ones are seen too
        const bool polled = protocol == u"sics" || protocol == u"xk3190-cmd";
        simulator.setInterval(polled ? 250 : 10);
        simulator.setCourse(scale::ScaleSimulator::WeighingCourse(Load(value, decimals), 2, 10, 2), true);
        QVERIFY(simulator.listenTcp());
        QTemporaryDir dir;
        {
            QSettings ini(dir.filePath("kelvo.ini"), QSettings::IniFormat);
            ini.setValue("Scale/Enabled", 1);
            ini.setValue("Scale/Connection", "tcp");
            ini.setValue("Scale/Host", "127.0.0.1");
            ini.setValue("Scale/TcpPort", simulator.tcpPort());
            ini.setValue("Scale/Protocol", protocol);
            ini.setValue("Scale/StableSamples", 3);
            ini.setValue("Scale/MinWeight", 0);
        }
        const Run run = RunAdmin({"scale", "monitor", dir.path(), "--count", "40", "--seconds", "120"});
        QCOMPARE(run.code, 0);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("已连接"));
        QVERIFY2(lines.contains(moving), qPrintable(run.out));
        QVERIFY2(lines.contains(stable), qPrintable(run.out));
        QCOMPARE(lines.size(), 41);
    }

    void monitorRefusesSettingsThatCannotWork()
    {
        QTemporaryDir dir;
        {
            QSettings ini(dir.filePath("kelvo.ini"), QSettings::IniFormat);
            ini.setValue("Scale/Protocol", "xk3190-b");
        }
        const Run run = RunAdmin({"scale", "monitor", dir.path(), "--seconds", "1"});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("未知的仪表协议：xk3190-b"), qPrintable(run.err));
        QCOMPARE(RunAdmin({"scale", "monitor"}).code, 2);
        QCOMPARE(RunAdmin({"scale", "simulate", "sics"}).code, 2); // neither --pty nor --tcp
        QCOMPARE(RunAdmin({"scale", "simulate", "sics", "--pty", "--tcp", "4001"}).code, 2);
    }

    // The tool as a simulator: it prints its port, and the reader reads the
    // load of its course from it.
    void simulatorServesTheReader_data()
    {
        QTest::addColumn<bool>("pty");
        QTest::newRow("tcp") << false;
        QTest::newRow("pty") << true;
    }
    void simulatorServesTheReader()
    {
        QFETCH(bool, pty);
        QProcess tool;
        QStringList args{"scale", "simulate", "sics"};
        args << (pty ? QStringList{"--pty"} : QStringList{"--tcp", "0"});
        args << "--interval"
             << "20"
             << "--weight"
             << "12.35"
             << "--faults"
             << "split,noise"
             << "--seconds"
             << "120";
        tool.start(KELVO_ADMIN, args);
        QTRY_VERIFY_WITH_TIMEOUT(tool.canReadLine(), Patience);
        const QString line = QString::fromUtf8(tool.readLine()).trimmed();
        scale::ScaleSettings settings;
        settings.protocol = "sics";
        settings.stableSamples = 3;
        settings.minWeight = 1;
        if (pty) {
            QVERIFY2(line.startsWith("串口："), qPrintable(line));
            settings.port = line.mid(3);
        } else {
            QVERIFY2(line.startsWith("TCP：127.0.0.1:"), qPrintable(line));
            settings.connection = "tcp";
            settings.host = "127.0.0.1";
            settings.tcpPort = line.section(':', -1).toInt();
        }
        scale::ScaleReader reader(settings);
        bool captured = false;
        connect(&reader, &scale::ScaleReader::reading, this,
            [&](const scale::Reading& reading, scale::StabilityJudge::Verdict verdict) {
                captured = captured || (verdict.capturable && reading.weightText() == "12.35");
            });
        reader.start();
        QTRY_VERIFY_WITH_TIMEOUT(captured, Patience);
        reader.stop();
        tool.kill();
        tool.waitForFinished();
    }

    // With --link the pseudo-terminal is reached through the given path: a
    // station's Port= stays right when the simulator is stopped (killed,
    // leaving its link) and started again with another load, and the reader
    // comes back by itself.
    void simulatorRestartedBehindTheSameLink()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("ttyScale");
        scale::ScaleSettings settings;
        settings.protocol = "xk3190-cont";
        settings.port = link;
        settings.stableSamples = 3;
        settings.minWeight = 1;
        scale::ScaleReader reader(settings);
        QString captured;
        bool started = false;
        connect(&reader, &scale::ScaleReader::reading, this,
            [&](const scale::Reading& reading, scale::StabilityJudge::Verdict verdict) {
                if (verdict.capturable)
                    captured = reading.weightText();
            });
        for (const QString& weight : {QStringLiteral("15620"), QStringLiteral("6840")}) {
            QProcess tool;
            tool.start(KELVO_ADMIN,
                {"scale", "simulate", "xk3190-cont", "--pty", "--link", link, "--interval", "20", "--weight", weight,
                    "--seconds", "120"});
            QTRY_VERIFY_WITH_TIMEOUT(tool.canReadLine(), Patience);
            QCOMPARE(QString::fromUtf8(tool.readLine()).trimmed(), QStringLiteral("串口：") + link);
            if (!started)
                reader.start();
            started = true;
            QTRY_COMPARE_WITH_TIMEOUT(captured, weight, Patience);
            tool.kill();
            tool.waitForFinished();
        }
        reader.stop();
    }

    // A file at the link's path is not the simulator's to replace.
    void simulatorLeavesAFileAtItsLinkPath()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("notes.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
        file.close();
        const Run run = RunAdmin({"scale", "simulate", "sics", "--pty", "--link", path, "--seconds", "1"});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("已存在且不是链接"), qPrintable(run.err));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));
        QCOMPARE(RunAdmin({"scale", "simulate", "sics", "--tcp", "0", "--link", path}).code, 2);
    }
};

QTEST_GUILESS_MAIN(TestScaleCommands)
#include "test_scale_commands.moc"
