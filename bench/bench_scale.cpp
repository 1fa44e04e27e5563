// The weighing indicator's costs, run on demand, never by the tests:
//
//   ninja -C build kelvo-bench-scale && build/bench/kelvo-bench-scale
//
// 1. Parsing: a minute of each protocol's frames as they arrive at 9600
//    baud (960 bytes a second, in reads of 1 to 16 bytes), through the
//    program's frame parser; the share of one core it takes.
// 2. Latency: a frame written to a pseudo-terminal, until the live weight
//    display shows its weight (the station's reader on the serial line, as in
//    the entry window); median and slowest of 200 frames.
// 3. Typing: the time the entry window takes per key typed into 车号, with
//    the live display reading a weight that changes every 20 ms, against the
//    same window without an indicator.
#include "bills/BillEntryWindow.h"
#include "core/LoggedOperator.h"
#include "scale/Codec.h"
#include "scale/FrameParser.h"
#include "scale/ScaleSettings.h"
#include "scale/ScaleSimulator.h"
#include "support/NamedChild.h"
#include "support/WindowFixture.h"
#include "weighing/LiveWeightPanel.h"
#include "weighing/StationScale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSettings>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace {

QTextStream out(stdout);

constexpr int BytesPerSecond = 960; // 9600 baud, 8N1
constexpr int Seconds = 60;

scale::Reading Weight(qint64 value)
{
    scale::Reading reading;
    reading.value = value;
    reading.unit = QStringLiteral("kg");
    reading.motion = scale::Reading::Motion::Stable;
    return reading;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Parsing()
{
    out << "Parsing a minute of 9600 baud (share of one core, median of 5 runs):\n";
    for (const QString& protocol : scale::ProtocolNames()) {
        const std::unique_ptr<scale::Codec> codec = scale::MakeCodec(protocol);
        QByteArray line;
        for (qint64 w = 0; line.size() < BytesPerSecond * Seconds; w = (w + 7) % 60000) {
            const QByteArray frame = codec->encode(Weight(w));
            if (frame.isEmpty())
                break;
            line += frame;
        }
        if (line.isEmpty()) {
            out << "  " << protocol << ": writes no frame by itself (polled), skipped\n";
            continue;
        }
        line.truncate(BytesPerSecond * Seconds);
        QRandomGenerator random(7);
        std::vector<qsizetype> reads;
        for (qsizetype at = 0; at < line.size();) {
            const qsizetype n = std::min<qsizetype>(random.bounded(1, 17), line.size() - at);
            reads.push_back(n);
            at += n;
        }
        std::vector<double> runs;
        qsizetype frames = 0;
        for (int run = 0; run < 5; ++run) {
            scale::FrameParser parser(*codec);
            QElapsedTimer timer;
            timer.start();
            qsizetype at = 0;
            frames = 0;
            for (qsizetype n : reads) {
                frames += parser.feed(QByteArrayView(line).sliced(at, n)).size();
                at += n;
            }
            runs.push_back(double(timer.nsecsElapsed()));
        }
        const double share = Median(runs) / (Seconds * 1e9) * 100;
        out << "  " << protocol << ": " << frames << " frames, " << Median(runs) / 1e6 << " ms for " << Seconds
            << " s of line: " << share << " % of a core\n";
    }
}

// A pseudo-terminal whose far end the station's reader opens.
struct PseudoTerminal {
    int master = -1;
    QString slavePath;
    PseudoTerminal()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return;
        slavePath = QString::fromLocal8Bit(ptsname(master));
    }
    ~PseudoTerminal()
    {
        if (master >= 0)
            close(master);
    }
};

void Latency()
{
    out << "Latency from a frame's last byte to the live weight display (xk3190-cont, serial on a pseudo-terminal):\n";
    PseudoTerminal pty;
    if (pty.slavePath.isEmpty()) {
        out << "  no pseudo-terminal\n";
        return;
    }
    scale::ScaleSettings settings;
    settings.enabled = true;
    settings.port = pty.slavePath;
    StationScale station(settings);
    LiveWeightPanel panel(station);
    panel.show();
    QLabel* weight = panel.weightLabel;
    const std::unique_ptr<scale::Codec> codec = scale::MakeCodec(QStringLiteral("xk3190-cont"));

    QElapsedTimer sinceWrite;
    QString expected;
    double seen = -1;
    // Connected after the panel: runs once the panel has shown the reading.
    QObject::connect(&station, &StationScale::changed, [&] {
        if (seen < 0 && weight->text() == expected)
            seen = double(sinceWrite.nsecsElapsed()) / 1e6;
    });
    QTest::qWait(500); // the line opens
    std::vector<double> latencies;
    for (int i = 0; i < 200; ++i) {
        const qint64 value = 1000 + i;
        expected = QString::number(value);
        seen = -1;
        const QByteArray frame = codec->encode(Weight(value));
        if (write(pty.master, frame.constData(), size_t(frame.size())) != frame.size())
            break;
        sinceWrite.start();
        QElapsedTimer limit;
        limit.start();
        while (seen < 0 && limit.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        if (seen >= 0)
            latencies.push_back(seen);
    }
    if (latencies.empty()) {
        out << "  the display showed no frame\n";
        return;
    }
    out << "  " << latencies.size() << " of 200 frames shown; median " << Median(latencies) << " ms, slowest "
        << *std::max_element(latencies.begin(), latencies.end()) << " ms (goal: within 50 ms)\n";
}

// Milliseconds per key typed into the entry window's 车号 box, with the
// event loop running 5 ms between keys so the display keeps updating.
std::vector<double> TypeIntoEntryWindow(WindowFixture& fixture, bool withIndicator)
{
    scale::ScaleSimulator simulator(QStringLiteral("xk3190-cont"));
    simulator.setInterval(20);
    simulator.setCourse({Weight(1000), Weight(1040), Weight(1080), Weight(1120)}, true);
    if (!simulator.openPseudoTerminal())
        return {};
    scale::ScaleSettings settings;
    settings.enabled = withIndicator;
    settings.port = simulator.portPath();
    {
        QSettings ini(fixture.db.dir() + QStringLiteral("/kelvo.ini"), QSettings::IniFormat);
        scale::WriteScaleSettings(ini, settings);
    }
    BillEntryWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window))
        return {};
    QTest::qWait(500);
    QLineEdit* box = namedChild<QLineEdit>(&window, "Edit1");
    box->setFocus();
    std::vector<double> perKey;
    for (int i = 0; i < 400; ++i) {
        if (i % 20 == 0)
            box->clear();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(box, char('A' + i % 26));
        perKey.push_back(double(timer.nsecsElapsed()) / 1e6);
        QTest::qWait(5);
    }
    return perKey;
}

void Typing()
{
    out << "Typing into the entry window's 车号 (ms per key, 400 keys):\n";
    WindowFixture fixture;
    loggedOperator().defaultPrint = false;
    for (bool withIndicator : {false, true}) {
        std::vector<double> perKey = TypeIntoEntryWindow(fixture, withIndicator);
        if (perKey.empty()) {
            out << "  no pseudo-terminal or no window\n";
            return;
        }
        std::sort(perKey.begin(), perKey.end());
        out << "  " << (withIndicator ? "live display, weight changing every 20 ms" : "no indicator") << ": median "
            << Median(perKey) << ", 99th percentile " << perKey[perKey.size() * 99 / 100] << ", slowest "
            << perKey.back() << "\n";
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Parsing();
    out.flush();
    Latency();
    out.flush();
    Typing();
    return 0;
}
