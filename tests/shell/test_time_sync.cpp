// "同步标准时间" against a small SNTP server of the test's own on the
// loopback address, with a clock setter that only records: good answers
// set the clock to the server's time, late, garbled and refusing answers
// never touch it, and the windows keep painting while it waits.
#include "support/WindowFixture.h"

#include "shell/ClockSetter.h"
#include "shell/MainWindow.h"
#include "shell/SntpClient.h"
#include "shell/TimeSync.h"
#include "ui/PleaseWaitNote.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QSettings>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>
#include <memory>

namespace {

constexpr qint64 ServerAheadMs = 3600 * 1000; // the server's clock is an hour ahead

// Answers every request the way it is told.
class LoopbackSntpServer : public QObject {
public:
    enum Kind { Good, Late, Garbage, KissOfDeath, WrongMode, ZeroTransmit, WrongOriginate, NotSynchronised };
    explicit LoopbackSntpServer(Kind kind) : kind_(kind)
    {
        socket_.bind(QHostAddress::LocalHost, 0);
        connect(&socket_, &QUdpSocket::readyRead, this, [this] {
            while (socket_.hasPendingDatagrams())
                answer(socket_.receiveDatagram());
        });
    }
    quint16 port() const { return socket_.localPort(); }
    int requests = 0;

private:
    void answer(const QNetworkDatagram& request)
    {
        ++requests;
        const QByteArray in = request.data();
        if (kind_ == Late)
            return; // never in time
        QByteArray out(48, '\0');
        if (kind_ == Garbage) {
            out = QByteArrayLiteral("HTTP/1.1 400 Bad Request\r\n");
        } else {
            const quint64 now = shell::ToNtpTime(QDateTime::currentMSecsSinceEpoch() + ServerAheadMs);
            out[0] = char((0 << 6) | (4 << 3) | (kind_ == WrongMode ? 3 : 4));
            if (kind_ == NotSynchronised)
                out[0] = char(out[0] | (3 << 6));
            out[1] = char(kind_ == KissOfDeath ? 0 : 2);
            if (kind_ == KissOfDeath)
                out.replace(12, 4, "RATE");
            out.replace(24, 8, in.mid(40, 8)); // originate = the request's transmit time
            if (kind_ == WrongOriginate)
                out[31] = char(out[31] ^ 0x55);
            qToBigEndian<quint64>(now, out.data() + 32);
            if (kind_ != ZeroTransmit)
                qToBigEndian<quint64>(now, out.data() + 40);
        }
        socket_.writeDatagram(out, request.senderAddress(), request.senderPort());
    }
    Kind kind_;
    QUdpSocket socket_;
};

class RecordingClockSetter : public ClockSetter {
public:
    RecordingClockSetter() { shell::setClockSetter(this); }
    ~RecordingClockSetter() override { shell::setClockSetter(nullptr); }
    bool setSystemTime(const QDateTime& utc, QString* reason) override
    {
        times.append(utc);
        if (!allow && reason)
            *reason = QStringLiteral("系统拒绝修改时间：not authorized");
        return allow;
    }
    QList<QDateTime> times;
    bool allow = true;
};

} // namespace

class TestTimeSync : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<RecordingClockSetter> setter;

    TimeSyncRequest requestTo(const LoopbackSntpServer& server, int timeoutMs = 10000)
    {
        return {QStringLiteral("127.0.0.1"), server.port(), timeoutMs};
    }

private slots:
    void init()
    {
        f = std::make_unique<WindowFixture>();
        setter = std::make_unique<RecordingClockSetter>();
    }
    void cleanup()
    {
        setter.reset();
        f.reset();
    }

    void ntpTimesRoundTrip()
    {
        const qint64 ms = QDateTime(QDate(2014, 5, 20), QTime(8, 5, 9, 250), Qt::UTC).toMSecsSinceEpoch();
        QCOMPARE(shell::FromNtpTime(shell::ToNtpTime(ms)), ms);
        QCOMPARE(shell::ToNtpTime(0) >> 32, quint64(2208988800ULL));
        const QByteArray request = shell::SntpRequest(shell::ToNtpTime(ms));
        QCOMPARE(request.size(), 48);
        QCOMPARE(quint8(request[0]), quint8(0x23)); // version 4, client
    }

    // The answer's delay correction: the server's clock 10 s ahead, 200 ms
    // each way through the network.
    void delayCorrectedOffset()
    {
        const qint64 t1 = 1'400'000'000'000;
        const quint64 originate = shell::ToNtpTime(t1);
        QByteArray a(48, '\0');
        a[0] = char((4 << 3) | 4);
        a[1] = 2;
        qToBigEndian<quint64>(originate, a.data() + 24);
        qToBigEndian<quint64>(shell::ToNtpTime(t1 + 200 + 10000), a.data() + 32);
        qToBigEndian<quint64>(shell::ToNtpTime(t1 + 250 + 10000), a.data() + 40);
        const SntpAnswer answer = shell::ReadSntpAnswer(a, originate, t1, t1 + 450);
        QVERIFY(answer.valid);
        QVERIFY(qAbs(answer.offsetMs - 10000) <= 1);
        QVERIFY(qAbs(answer.delayMs - 400) <= 1);
    }

    void aGoodAnswerSetsTheClock()
    {
        LoopbackSntpServer server(LoopbackSntpServer::Good);
        PleaseWaitNote hint;
        ThePleaseWaitNote = &hint;
        QString reason;
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(shell::SynchroniseClock(requestTo(server), &reason));
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        ThePleaseWaitNote = nullptr;
        QCOMPARE(setter->times.size(), 1);
        const qint64 set = setter->times.first().toMSecsSinceEpoch();
        QVERIFY(set >= before + ServerAheadMs - 50 && set <= after + ServerAheadMs + 50);
        QCOMPARE(setter->times.first().timeSpec(), Qt::UTC);
        QVERIFY(!hint.isVisible());
        QCOMPARE(hint.text(), QString::fromUtf8(PleaseWaitNote::DefaultText));
    }

    void refusedAnswersLeaveTheClock_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("late") << int(LoopbackSntpServer::Late) << QStringLiteral("没有回答");
        QTest::newRow("garbage") << int(LoopbackSntpServer::Garbage) << QStringLiteral("不完整");
        QTest::newRow("kiss-of-death") << int(LoopbackSntpServer::KissOfDeath) << QStringLiteral("拒绝了请求（RATE）");
        QTest::newRow("wrong mode") << int(LoopbackSntpServer::WrongMode) << QStringLiteral("不是时间服务器的回答");
        QTest::newRow("zero transmit time") << int(LoopbackSntpServer::ZeroTransmit) << QStringLiteral("没有时间");
        QTest::newRow("wrong originate time")
            << int(LoopbackSntpServer::WrongOriginate) << QStringLiteral("不属于本次请求");
        QTest::newRow("server not synchronised")
            << int(LoopbackSntpServer::NotSynchronised) << QStringLiteral("还没有同步");
    }
    void refusedAnswersLeaveTheClock()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        LoopbackSntpServer server{LoopbackSntpServer::Kind(kind)};
        QString why;
        QVERIFY(!shell::SynchroniseClock(requestTo(server, 800), &why));
        QVERIFY2(why.contains(reason), qPrintable(why));
        QCOMPARE(server.requests, 1);
        QVERIFY(setter->times.isEmpty());
    }

    void aRefusedClockChangeFails()
    {
        LoopbackSntpServer server(LoopbackSntpServer::Good);
        setter->allow = false;
        QString why;
        QVERIFY(!shell::SynchroniseClock(requestTo(server), &why));
        QVERIFY(why.contains(QStringLiteral("系统拒绝修改时间")));
    }

    // While the server is silent the note is up with its text and the
    // event loop runs (timers fire, windows paint), for the time-out only.
    void theWindowsStayResponsiveWhileItWaits()
    {
        LoopbackSntpServer server(LoopbackSntpServer::Late);
        PleaseWaitNote hint;
        ThePleaseWaitNote = &hint;
        int ticks = 0;
        bool noteSeen = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++ticks;
            noteSeen = noteSeen || (hint.isVisible() && hint.text() == QStringLiteral("正在同步时间，请稍候......"));
        });
        ticker.start(50);
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!shell::SynchroniseClock(requestTo(server, 1500)));
        const qint64 took = elapsed.elapsed();
        ThePleaseWaitNote = nullptr;
        QVERIFY(ticks >= 10);
        QVERIFY(noteSeen);
        QVERIFY(took >= 1400);
        QVERIFY(!hint.isVisible());
    }

    void theMenuEntryUsesTheInstalledServer()
    {
        LoopbackSntpServer server(LoopbackSntpServer::Good);
        {
            QSettings ini(QDir(f->db.dir()).filePath(QStringLiteral("kelvo.ini")), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Time/Server"), QStringLiteral("127.0.0.1"));
            ini.setValue(QStringLiteral("Time/Port"), server.port());
        }
        MainWindow main;
        QAction* entry = main.command(QStringLiteral("N22"));
        QVERIFY(entry->isEnabled());
        QCOMPARE(entry->toolTip(), QStringLiteral("此功能需连接上互联网"));
        entry->trigger();
        QCOMPARE(f->boxes.texts(), QStringList{QStringLiteral("同步成功！")});
        QCOMPARE(server.requests, 1);

        setter->allow = false;
        entry->trigger();
        QCOMPARE(f->boxes.texts().last(), QStringLiteral("同步失败！\n系统拒绝修改时间：not authorized"));
    }

    void theDefaultServerIsAPublicPool()
    {
        const TimeSyncRequest request = shell::InstalledTimeSyncRequest(f->db.dir());
        QCOMPARE(request.host, QStringLiteral("cn.pool.ntp.org"));
        QCOMPARE(request.port, quint16(123));
        QCOMPARE(request.timeoutMs, 10000);
    }
};

QTEST_MAIN(TestTimeSync)
#include "test_time_sync.moc"
