#include "scale/Codec.h"
#include "scale/FrameParser.h"

#include <QtTest>

using scale::Reading;

namespace {

Reading Weight(qint64 value, int decimals, const QString& unit = {}, Reading::Motion motion = Reading::Motion::Unknown,
    bool net = false)
{
    Reading reading;
    reading.value = value;
    reading.decimals = decimals;
    reading.unit = unit;
    reading.motion = motion;
    reading.net = net;
    return reading;
}

Reading OfKind(Reading::Kind kind, const QString& error = {})
{
    Reading reading;
    reading.kind = kind;
    reading.error = error;
    return reading;
}

QList<Reading> Parse(const QString& protocol, const QList<QByteArray>& chunks)
{
    const auto codec = scale::MakeCodec(protocol);
    scale::FrameParser parser(*codec);
    QList<Reading> readings;
    for (const QByteArray& chunk : chunks)
        readings += parser.feed(chunk);
    return readings;
}

QList<QByteArray> ByteByByte(const QByteArray& bytes)
{
    QList<QByteArray> chunks;
    for (char byte : bytes)
        chunks << QByteArray(1, byte);
    return chunks;
}

constexpr auto Stable = Reading::Motion::Stable;
constexpr auto Moving = Reading::Motion::Moving;

} // namespace

Q_DECLARE_METATYPE(Reading)

namespace scale {
// QCOMPARE shows the readings that differ.
char* toString(const Reading& reading)
{
    return qstrdup(qPrintable(QString("kind %1 %2 decimals %3 %4 %5 motion %6 %7")
                                  .arg(int(reading.kind))
                                  .arg(reading.value)
                                  .arg(reading.decimals)
                                  .arg(reading.unit, reading.net ? "net" : "gross")
                                  .arg(int(reading.motion))
                                  .arg(reading.error)));
}
} // namespace scale

class TestFrameParsers : public QObject {
    Q_OBJECT
private slots:
    // The frames of the public manuals and a few built by their rules;
    // `canonical`: the writer sends exactly these bytes for the reading.
    void frames_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<Reading>("expected");
        QTest::addColumn<bool>("canonical");
        // clang-format off
        QTest::newRow("cont 1560") << "xk3190-cont" << QByteArray::fromHex("022B30303135363030313903") << Weight(1560, 0) << true;
        QTest::newRow("cont empty") << "xk3190-cont" << QByteArray::fromHex("022B30303030303030314203") << Weight(0, 0) << true;
        QTest::newRow("cont -12.34") << "xk3190-cont" << QByteArray("\x02-0012342" "1B\x03") << Weight(-1234, 2) << true;
        QTest::newRow("eq-rev 3.000") << "xk3190-eq-rev" << QByteArray("=000.3000") << Weight(3000, 3) << true;
        QTest::newRow("eq-rev -1.00") << "xk3190-eq-rev" << QByteArray("=00.1000-") << Weight(-100, 2) << true;
        QTest::newRow("eq 3.000") << "xk3190-eq" << QByteArray("=0003.000") << Weight(3000, 3) << true;
        QTest::newRow("eq -1.00") << "xk3190-eq" << QByteArray("=-0001.00") << Weight(-100, 2) << true;
        QTest::newRow("a12 4.139") << "xk3190-a12" << QByteArray("WG004.139kg3D\r\n") << Weight(4139, 3, "kg") << true;
        QTest::newRow("a12 net -1.250") << "xk3190-a12" << QByteArray("WN-01.250kg20\r\n") << Weight(-1250, 3, "kg", Reading::Motion::Unknown, true) << true;
        QTest::newRow("a12 overload") << "xk3190-a12" << QByteArray("         OL23\r\n") << OfKind(Reading::Kind::Overload) << true;
        QTest::newRow("cmd reply") << "xk3190-cmd" << QByteArray("\x02" "AB+0015600" "1A\x03") << Weight(1560, 0) << true;
        QTest::newRow("toledo 12340") << "toledo-cont" << QByteArray::fromHex("022A30203031323334303030303030300D2D") << Weight(12340, 0, "kg", Stable) << true;
        QTest::newRow("toledo net -250 moving") << "toledo-cont" << QByteArray::fromHex("022A3B203030303235303030303030300D25") << Weight(-250, 0, "kg", Moving, true) << true;
        QTest::newRow("toledo 123.40 lb, parity bits") << "toledo-cont" << QByteArray::fromHex("022C20A03031323334303030303030300DBB") << Weight(12340, 2, "lb", Stable) << false;
        QTest::newRow("sics stable") << "sics" << QByteArray("S S     100.00 g\r\n") << Weight(10000, 2, "g", Stable) << true;
        QTest::newRow("sics dynamic") << "sics" << QByteArray("S D      -12.5 kg\r\n") << Weight(-125, 1, "kg", Moving) << true;
        QTest::newRow("sics overload") << "sics" << QByteArray("S +\r\n") << OfKind(Reading::Kind::Overload) << true;
        QTest::newRow("sics underload") << "sics" << QByteArray("S -\r\n") << OfKind(Reading::Kind::Underload) << true;
        QTest::newRow("sics busy") << "sics" << QByteArray("S I\r\n") << OfKind(Reading::Kind::Error, "I") << true;
        QTest::newRow("sics syntax error") << "sics" << QByteArray("ES\r\n") << OfKind(Reading::Kind::Error, "ES") << true;
        QTest::newRow("stgs stable") << "ascii-stgs" << QByteArray("ST,GS,   123.4,kg\r\n") << Weight(1234, 1, "kg", Stable) << true;
        QTest::newRow("stgs net moving") << "ascii-stgs" << QByteArray("US,NT,   -12.5,kg\r\n") << Weight(-125, 1, "kg", Moving, true) << true;
        QTest::newRow("stgs tonnes") << "ascii-stgs" << QByteArray("ST,GS,  +1.250, t\r\n") << Weight(1250, 3, "t", Stable) << false;
        QTest::newRow("stgs rs-485 address") << "ascii-stgs" << QByteArray("01ST,GS,   123.4,kg\r\n") << Weight(1234, 1, "kg", Stable) << false;
        QTest::newRow("stgs fixed 18 bytes") << "ascii-stgs" << QByteArray("US,NT,-0012.5,kg\r\n") << Weight(-125, 1, "kg", Moving, true) << false;
        QTest::newRow("stgs 9-character value") << "ascii-stgs" << QByteArray("ST,GS,+000123.4, kg\r\n") << Weight(1234, 1, "kg", Stable) << false;
        QTest::newRow("a12-plain gross") << "xk3190-a12-plain" << QByteArray("ww0000.000kg\r\n") << Weight(0, 3, "kg") << true;
        QTest::newRow("a12-plain net") << "xk3190-a12-plain" << QByteArray("wn0015.620kg\r\n") << Weight(15620, 3, "kg", Reading::Motion::Unknown, true) << true;
        QTest::newRow("a12-plain negative") << "xk3190-a12-plain" << QByteArray("ww-001.250kg\r\n") << Weight(-1250, 3, "kg") << true;
        QTest::newRow("a12-plain seven characters") << "xk3190-a12-plain" << QByteArray("ww004.139kg\r\n") << Weight(4139, 3, "kg") << false;
        // clang-format on
        Reading overload;
        overload.kind = Reading::Kind::Overload;
        overload.value = 999999;
        overload.decimals = 1;
        overload.unit = "kg";
        QTest::newRow("stgs overload") << "ascii-stgs" << QByteArray("OL,GS, 99999.9,kg\r\n") << overload << true;
    }

    void frames()
    {
        QFETCH(QString, protocol);
        QFETCH(QByteArray, frame);
        QFETCH(Reading, expected);
        QFETCH(bool, canonical);
        const QList<Reading> one{expected};
        QCOMPARE(Parse(protocol, {frame}), one);
        QCOMPARE(Parse(protocol, ByteByByte(frame)), one);
        const QByteArray noise("\x00\xff zz\x7f\n\r", 8);
        const QList<Reading> three{expected, expected, expected};
        QCOMPARE(Parse(protocol, {noise + frame + noise + frame + frame.first(3), frame.mid(3) + noise}), three);
        // the writer is the parser's inverse
        const QByteArray written = scale::MakeCodec(protocol)->encode(expected);
        if (canonical)
            QCOMPARE(written, frame);
        QCOMPARE(Parse(protocol, {written}), one);
    }

    // What must never become a weight: each row holds bytes that are no frame.
    void rejected_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QByteArray>("bytes");
        // clang-format off
        QTest::newRow("cont bad checksum") << "xk3190-cont" << QByteArray::fromHex("022B30303135363030313803");
        QTest::newRow("cont letter for a digit") << "xk3190-cont" << QByteArray("\x02+00A5600" "49\x03");
        QTest::newRow("cont no ETX") << "xk3190-cont" << QByteArray::fromHex("022B3030313536303031390D");
        QTest::newRow("cont half frame") << "xk3190-cont" << QByteArray::fromHex("022B303031353630");
        QTest::newRow("eq-rev letter") << "xk3190-eq-rev" << QByteArray("=00A.3000");
        QTest::newRow("eq-rev bad sign") << "xk3190-eq-rev" << QByteArray("=000.300+");
        QTest::newRow("eq two points") << "xk3190-eq" << QByteArray("=00.3.000");
        QTest::newRow("eq half") << "xk3190-eq" << QByteArray("=0003");
        QTest::newRow("a12 bad checksum") << "xk3190-a12" << QByteArray("WG004.139kg3C\r\n");
        QTest::newRow("a12 lower-case hex") << "xk3190-a12" << QByteArray("WN-01.250kg2a\r\n");
        QTest::newRow("a12 no line end") << "xk3190-a12" << QByteArray("WG004.139kg3D\r\r");
        QTest::newRow("cmd other address") << "xk3190-cmd" << QByteArray("\x02" "BB+0015600" "19\x03");
        QTest::newRow("cmd own request echoed") << "xk3190-cmd" << QByteArray::fromHex("024142303303");
        QTest::newRow("toledo bad checksum") << "toledo-cont" << QByteArray::fromHex("022A30203031323334303030303030300D2E");
        QTest::newRow("toledo letter") << "toledo-cont" << QByteArray::fromHex("022A302030313233344130303030300D2D");
        QTest::newRow("toledo half") << "toledo-cont" << QByteArray::fromHex("022A3020303132333430");
        QTest::newRow("sics no number") << "sics" << QByteArray("S S     abc g\r\n");
        QTest::newRow("sics unknown status") << "sics" << QByteArray("S X     100.00 g\r\n");
        QTest::newRow("sics no line end") << "sics" << QByteArray("S S     100.00 g");
        QTest::newRow("stgs unknown status") << "ascii-stgs" << QByteArray("XX,GS,   123.4,kg\r\n");
        QTest::newRow("stgs two points") << "ascii-stgs" << QByteArray("ST,GS,  1.23.4,kg\r\n");
        QTest::newRow("stgs missing unit") << "ascii-stgs" << QByteArray("ST,GS,   123.4\r\n");
        QTest::newRow("a12-plain unknown kind") << "xk3190-a12-plain" << QByteArray("wx0015.620kg\r\n");
        QTest::newRow("a12-plain no point") << "xk3190-a12-plain" << QByteArray("ww00015620kg\r\n");
        QTest::newRow("a12-plain no unit") << "xk3190-a12-plain" << QByteArray("ww0015.620\r\n");
        QTest::newRow("a12-plain letter in weight") << "xk3190-a12-plain" << QByteArray("ww00I5.620kg\r\n");
        QTest::newRow("a12-plain too long") << "xk3190-a12-plain" << QByteArray("ww00015.620kg\r\n");
        // clang-format on
    }

    void rejected()
    {
        QFETCH(QString, protocol);
        QFETCH(QByteArray, bytes);
        QVERIFY(Parse(protocol, {bytes}).isEmpty());
        QVERIFY(Parse(protocol, ByteByByte(bytes)).isEmpty());
    }

    // A frame cut short and followed by a whole one gives the whole one only.
    void halfFrameBeforeWholeOne_data()
    {
        QTest::addColumn<QString>("protocol");
        for (const QString& protocol : scale::ProtocolNames())
            QTest::newRow(qPrintable(protocol)) << protocol;
    }
    void halfFrameBeforeWholeOne()
    {
        QFETCH(QString, protocol);
        const auto codec = scale::MakeCodec(protocol);
        const Reading reading = Weight(4139, 3, "kg", Stable);
        const QByteArray frame = codec->encode(reading);
        QVERIFY(!frame.isEmpty());
        const QList<Reading> readings = Parse(protocol, {frame.first(frame.size() - 4) + frame});
        QCOMPARE(readings.size(), 1);
        QCOMPARE(readings.first().weightText(), QStringLiteral("4.139"));
    }

    // Every change of one byte of a checksummed frame gives nothing or, where
    // the byte's changed bit is ignored by the protocol (parity), the same
    // reading: never another weight.
    void corruptedBytesNeverBecomeAnotherWeight_data()
    {
        QTest::addColumn<QString>("protocol");
        for (const char* protocol : {"xk3190-cont", "xk3190-a12", "xk3190-cmd", "toledo-cont"})
            QTest::newRow(protocol) << QString::fromLatin1(protocol);
    }
    void corruptedBytesNeverBecomeAnotherWeight()
    {
        QFETCH(QString, protocol);
        const auto codec = scale::MakeCodec(protocol);
        const Reading reading
            = Weight(-4139, 2, protocol.startsWith("xk3190-a12") || protocol.startsWith("toledo") ? "kg" : "",
                protocol.startsWith("toledo") ? Stable : Reading::Motion::Unknown);
        const QByteArray frame = codec->encode(reading);
        QCOMPARE(Parse(protocol, {frame}), QList<Reading>{reading});
        for (qsizetype at = 0; at < frame.size(); ++at) {
            for (int value = 0; value < 256; ++value) {
                if (char(value) == frame[at])
                    continue;
                QByteArray corrupted = frame;
                corrupted[at] = char(value);
                for (const Reading& got : Parse(protocol, {corrupted}))
                    QVERIFY2(got == reading, qPrintable(QString("byte %1 set to %2").arg(at).arg(value)));
            }
        }
    }

    void weightTexts_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << qint64(1560) << 0 << "1560";
        QTest::newRow("decimals") << qint64(4139) << 3 << "4.139";
        QTest::newRow("below one") << qint64(5) << 2 << "0.05";
        QTest::newRow("negative") << qint64(-100) << 2 << "-1.00";
        QTest::newRow("zero") << qint64(0) << 1 << "0.0";
    }
    void weightTexts()
    {
        QFETCH(qint64, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(Weight(value, decimals).weightText(), text);
    }

    void commandModeRequest()
    {
        // read gross at address 1, from the public description
        QCOMPARE(scale::MakeCodec("xk3190-cmd", 1)->request(), QByteArray::fromHex("024142303303"));
        QCOMPARE(scale::MakeCodec("xk3190-cmd", 2)->request(), QByteArray::fromHex("024242303003"));
        QVERIFY(scale::MakeCodec("xk3190-cont")->request().isEmpty());
        QVERIFY(scale::MakeCodec("no-such-protocol") == nullptr);
    }
};

QTEST_GUILESS_MAIN(TestFrameParsers)
#include "test_frame_parsers.moc"
