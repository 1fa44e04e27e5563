#include "scale/Codec.h"

#include "scale/CodecFamilies.h"

#include <functional>

namespace scale {

namespace {

struct ProtocolEntry {
    const char* name;
    std::function<std::unique_ptr<Codec>(int address)> make;
};

const std::vector<ProtocolEntry>& Protocols()
{
    static const std::vector<ProtocolEntry> protocols{
        {"xk3190-cont", [](int) { return MakeXk3190ContinuousCodec(); }},
        {"xk3190-eq-rev", [](int) { return MakeXk3190EqualsCodec(true); }},
        {"xk3190-eq", [](int) { return MakeXk3190EqualsCodec(false); }},
        {"xk3190-a12", [](int) { return MakeXk3190A12Codec(); }},
        {"xk3190-a12-plain", [](int) { return MakeXk3190A12PlainCodec(); }},
        {"xk3190-cmd", [](int address) { return MakeXk3190CommandCodec(address); }},
        {"toledo-cont", [](int) { return MakeToledoContinuousCodec(); }},
        {"sics", [](int) { return MakeSicsCodec(); }},
        {"ascii-stgs", [](int) { return MakeAsciiStGsCodec(); }},
    };
    return protocols;
}

// Lines longer than this are no frame of any line protocol.
constexpr qsizetype MaxLineLength = 64;

} // namespace

QStringList ProtocolNames()
{
    QStringList names;
    for (const auto& protocol : Protocols())
        names << QString::fromLatin1(protocol.name);
    return names;
}

std::unique_ptr<Codec> MakeCodec(const QString& protocol, int address)
{
    for (const auto& entry : Protocols())
        if (protocol == QLatin1String(entry.name))
            return entry.make(address);
    return nullptr;
}

quint8 XorOf(QByteArrayView bytes)
{
    quint8 result = 0;
    for (char byte : bytes)
        result ^= quint8(byte);
    return result;
}

QByteArray HexByte(quint8 value) { return QByteArray::number(value, 16).toUpper().rightJustified(2, '0'); }

int ParseHexByte(char high, char low)
{
    const auto nibble = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    const int h = nibble(high), l = nibble(low);
    return h < 0 || l < 0 ? -1 : h * 16 + l;
}

bool ParseDecimal(QByteArrayView text, Reading& reading)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text = text.sliced(1).trimmed();
    }
    if (text.isEmpty() || text.size() > 12)
        return false;
    qint64 value = 0;
    int decimals = -1;
    int digits = 0;
    for (char c : text) {
        if (c == '.' && decimals < 0) {
            decimals = 0;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            ++digits;
            if (decimals >= 0)
                ++decimals;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    reading.value = negative ? -value : value;
    reading.decimals = qMax(decimals, 0);
    return true;
}

QByteArray FormatUnsigned(const Reading& reading, int width)
{
    QByteArray digits = QByteArray::number(reading.value < 0 ? -reading.value : reading.value);
    if (reading.decimals > 0) {
        digits = digits.rightJustified(reading.decimals + 1, '0');
        digits.insert(digits.size() - reading.decimals, '.');
    }
    return digits.size() > width ? QByteArray() : digits.rightJustified(width, '0');
}

Line LineAt(QByteArrayView data)
{
    const qsizetype end = data.indexOf('\n');
    if (end < 0)
        return {data.size() > MaxLineLength ? Decoded::Kind::Invalid : Decoded::Kind::NeedMore, {}, 0};
    if (end > MaxLineLength)
        return {Decoded::Kind::Invalid, {}, 0};
    QByteArrayView text = data.first(end);
    if (text.endsWith('\r'))
        text.chop(1);
    return {Decoded::Kind::Frame, text, end + 1};
}

} // namespace scale
