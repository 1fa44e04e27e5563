#include "scale/ScaleReader.h"
#include "scale/ScaleSimulator.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using scale::Reading;

namespace {

constexpr int Patience = 15000; // ms: generous, the machine may be busy

// Short waits so that a reconnection happens within the test's patience.
scale::ScaleLink::Timing QuickTiming()
{
    scale::ScaleLink::Timing timing;
    timing.firstRetryMs = 50;
    timing.maxRetryMs = 400;
    timing.silenceMs = 3000;
    timing.connectMs = 2000;
    return timing;
}

Reading Load(qint64 value, int decimals)
{
    Reading load;
    load.value = value;
    load.decimals = decimals;
    load.unit = QStringLiteral("kg");
    return load;
}

// What a reader saw.
struct Seen {
    QList<Reading> readings;
    int capturable = 0;
    QList<bool> connected;
    QStringList reasons; // why the line went down, each time

    explicit Seen(scale::ScaleReader& reader)
    {
        QObject::connect(&reader, &scale::ScaleReader::reading, &reader,
            [this](const Reading& reading, scale::StabilityJudge::Verdict verdict) {
                readings << reading;
                capturable += verdict.capturable;
            });
        QObject::connect(
            &reader, &scale::ScaleReader::connectedChanged, &reader, [this](bool up, const QString& reason) {
                connected << up;
                if (!up)
                    reasons << reason;
            });
    }
    bool sawCapturable(const QString& weightText) const
    {
        return capturable > 0 && std::any_of(readings.begin(), readings.end(), [&](const Reading& r) {
            return r.weightText() == weightText;
        });
    }
};

// Opens the simulator's line (its pseudo-terminal or a TCP port) and gives
// the settings that reach it; nothing when the line cannot be opened.
std::optional<scale::ScaleSettings> OpenLine(scale::ScaleSimulator& simulator, const QString& protocol, bool tcp)
{
    scale::ScaleSettings settings;
    settings.protocol = protocol;
    settings.stableSamples = 3;
    if (tcp) {
        if (!simulator.listenTcp())
            return std::nullopt;
        settings.connection = "tcp";
        settings.host = "127.0.0.1";
        settings.tcpPort = simulator.tcpPort();
    } else {
        if (!simulator.openPseudoTerminal())
            return std::nullopt;
        settings.port = simulator.portPath();
    }
    return settings;
}

std::unique_ptr<scale::ScaleReader> MakeReader(
    const scale::ScaleSettings& settings, const scale::ScaleLink::Timing& timing = QuickTiming())
{
    auto link = scale::ScaleLink::fromSettings(settings);
    link->setTiming(timing);
    auto reader = std::make_unique<scale::ScaleReader>(settings, std::move(link));
    reader->setPollInterval(30);
    return reader;
}

} // namespace

class TestScaleLinks : public QObject {
    Q_OBJECT
private slots:
    // Every protocol through the real serial port class on a pseudo-terminal:
    // the load of the course arrives and becomes capturable.
    void serialReadsEachProtocol_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("noise");
        for (const QString& protocol : scale::ProtocolNames()) {
            QTest::newRow(qPrintable(protocol)) << protocol << false << false;
            QTest::newRow(qPrintable(protocol + " split, noise")) << protocol << true << true;
        }
    }
    void serialReadsEachProtocol()
    {
        QFETCH(QString, protocol);
        QFETCH(bool, split);
        QFETCH(bool, noise);
        scale::ScaleSimulator simulator(protocol);
        simulator.setInterval(20);
        simulator.setFaults({split, noise, false});
        simulator.setCourse(scale::ScaleSimulator::WeighingCourse(Load(15600, 1), 4, 400));
        const auto settings = OpenLine(simulator, protocol, false);
        QVERIFY(settings);
        auto reader = MakeReader(*settings);
        Seen seen(*reader);
        reader->start();
        QTRY_VERIFY_WITH_TIMEOUT(seen.sawCapturable("1560.0"), Patience);
        QCOMPARE(seen.connected.first(), true);
        for (const Reading& reading : seen.readings) {
            QCOMPARE(reading.unit, QStringLiteral("kg")); // from the settings where the frame has none
            QVERIFY2(reading.value >= 0 && reading.value <= 15600, qPrintable(reading.weightText()));
        }
    }

    // Frames with a bad checksum, over TCP, are counted and never read.
    void tcpDropsCorruptFrames_data()
    {
        QTest::addColumn<QString>("protocol");
        for (const char* protocol : {"xk3190-cont", "xk3190-a12", "xk3190-cmd", "toledo-cont"})
            QTest::newRow(protocol) << QString::fromLatin1(protocol);
    }
    void tcpDropsCorruptFrames()
    {
        QFETCH(QString, protocol);
        scale::ScaleSimulator simulator(protocol);
        simulator.setInterval(20);
        simulator.setFaults({false, false, true});
        simulator.setCourse({Load(4139, 3)});
        const auto settings = OpenLine(simulator, protocol, true);
        QVERIFY(settings);
        auto reader = MakeReader(*settings);
        Seen seen(*reader);
        reader->start();
        QTRY_VERIFY_WITH_TIMEOUT(seen.readings.size() >= 5 && reader->rejectedFrames() >= 5, Patience);
        for (const Reading& reading : seen.readings)
            QCOMPARE(reading.weightText(), QStringLiteral("4.139"));
    }

    // Overloads and negative weights of the course arrive as such and are
    // never capturable.
    void overloadAndNegativeWeights_data()
    {
        QTest::addColumn<QString>("protocol");
        for (const char* protocol : {"xk3190-a12", "toledo-cont", "sics", "ascii-stgs"})
            QTest::newRow(protocol) << QString::fromLatin1(protocol);
    }
    void overloadAndNegativeWeights()
    {
        QFETCH(QString, protocol);
        scale::ScaleSimulator simulator(protocol);
        simulator.setInterval(20);
        Reading overload = Load(0, 0);
        overload.kind = Reading::Kind::Overload;
        Reading negative = Load(-2500, 1);
        negative.motion = Reading::Motion::Stable;
        simulator.setCourse(QList<Reading>(4, negative) + QList<Reading>(4, overload), true);
        const auto settings = OpenLine(simulator, protocol, true);
        QVERIFY(settings);
        auto reader = MakeReader(*settings);
        Seen seen(*reader);
        reader->start();
        const auto sawKind = [&](Reading::Kind kind) {
            return std::any_of(
                seen.readings.begin(), seen.readings.end(), [&](const Reading& r) { return r.kind == kind; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(sawKind(Reading::Kind::Overload) && sawKind(Reading::Kind::Weight), Patience);
        for (const Reading& reading : seen.readings)
            if (reading.kind == Reading::Kind::Weight)
                QCOMPARE(reading.weightText(), QStringLiteral("-250.0"));
        QCOMPARE(seen.capturable, 0);
    }

    // The cable is pulled and put back: the reader says so and reads again
    // by itself, on both kinds of line.
    void reconnects_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("serial") << false;
        QTest::newRow("tcp") << true;
    }
    void reconnects()
    {
        QFETCH(bool, tcp);
        scale::ScaleSimulator simulator("xk3190-cont");
        simulator.setInterval(20);
        simulator.setCourse({Load(1560, 0)});
        const auto settings = OpenLine(simulator, "xk3190-cont", tcp);
        QVERIFY(settings);
        auto reader = MakeReader(*settings);
        Seen seen(*reader);
        reader->start();
        QTRY_VERIFY_WITH_TIMEOUT(seen.sawCapturable("1560"), Patience);

        simulator.dropConnection();
        QTRY_COMPARE_WITH_TIMEOUT(seen.connected, (QList<bool>{true, false}), Patience);
        QVERIFY(!reader->link().isOpen());
        // the reason reaches the status bar: Chinese apart from the line's own name
        QString said = seen.reasons.value(0);
        said.remove(tcp ? QStringLiteral("127.0.0.1:%1").arg(settings->tcpPort) : settings->port);
        QVERIFY2(!said.isEmpty() && !said.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(said));
        // while the line is down the reader keeps trying, waiting longer each time
        QTRY_VERIFY_WITH_TIMEOUT(reader->link().nextRetryMs() == QuickTiming().maxRetryMs, Patience);

        simulator.setCourse({Load(2480, 0)});
        QVERIFY(simulator.restoreConnection());
        QTRY_VERIFY_WITH_TIMEOUT(seen.sawCapturable("2480"), Patience);
        QCOMPARE(seen.connected, (QList<bool>{true, false, true}));
        QCOMPARE(reader->link().nextRetryMs(), QuickTiming().firstRetryMs);
    }

    // A line that cannot be opened says why in Chinese.
    void openFailuresAreSaid_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QString>("expected"); // %1: the line
        QTest::newRow("missing serial device") << false << QStringLiteral("无法打开串口 %1：找不到设备");
        QTest::newRow("tcp refused") << true << QStringLiteral("连接 %1 出错：对方拒绝连接");
    }
    void openFailuresAreSaid()
    {
        QFETCH(bool, tcp);
        QFETCH(QString, expected);
        scale::ScaleSettings settings;
        QString line;
        if (tcp) {
            QTcpServer closed; // a port that was free a moment ago and is closed now
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            settings.connection = "tcp";
            settings.host = "127.0.0.1";
            settings.tcpPort = closed.serverPort();
            line = QStringLiteral("127.0.0.1:%1").arg(settings.tcpPort);
        } else {
            settings.port = QDir::temp().filePath(QStringLiteral("kelvo-no-such-tty"));
            line = settings.port;
        }
        auto reader = MakeReader(settings);
        Seen seen(*reader);
        reader->start();
        QTRY_VERIFY_WITH_TIMEOUT(!seen.reasons.isEmpty(), Patience);
        QCOMPARE(seen.reasons.first(), expected.arg(line));
    }

    // An indicator that falls silent (a converter that hangs without closing
    // the connection) is treated as gone and opened again.
    void silentLineIsOpenedAgain()
    {
        scale::ScaleSimulator simulator("ascii-stgs");
        simulator.setInterval(20);
        simulator.setCourse({Load(1234, 1)});
        const auto settings = OpenLine(simulator, "ascii-stgs", true);
        QVERIFY(settings);
        auto timing = QuickTiming();
        timing.silenceMs = 300;
        auto reader = MakeReader(*settings, timing);
        Seen seen(*reader);
        reader->start();
        QTRY_VERIFY_WITH_TIMEOUT(!seen.readings.isEmpty(), Patience);
        simulator.setInterval(60000); // the indicator stops sending
        QTRY_VERIFY_WITH_TIMEOUT(seen.connected.contains(false), Patience);
    }
};

QTEST_GUILESS_MAIN(TestScaleLinks)
#include "test_scale_links.moc"
