// The XK3190 family of indicators: continuous frame, the two "=" frames,
// the A12's frame (and its sibling without checksum) and the command/response mode.

#include "scale/CodecFamilies.h"

#include <algorithm>

namespace scale {

namespace {

constexpr char Stx = 0x02;
constexpr char Etx = 0x03;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Sign, six digits high first and the number of decimal places: the
// weight of the continuous frame and of the command mode's reply.
bool ParseSignedDigits(QByteArrayView field, Reading& reading)
{
    if (field[0] != '+' && field[0] != '-')
        return false;
    if (!std::all_of(field.begin() + 1, field.end(), IsDigit) || field[7] > '5')
        return false;
    reading.value = QByteArrayView(field.sliced(1, 6)).toLongLong();
    if (field[0] == '-')
        reading.value = -reading.value;
    reading.decimals = field[7] - '0';
    return true;
}

QByteArray FormatSignedDigits(const Reading& reading)
{
    if (reading.kind != Reading::Kind::Weight || reading.decimals > 5)
        return {};
    const qint64 magnitude = reading.value < 0 ? -reading.value : reading.value;
    if (magnitude > 999999)
        return {};
    return (reading.value < 0 ? "-" : "+") + QByteArray::number(magnitude).rightJustified(6, '0')
        + QByteArray::number(reading.decimals);
}

bool ChecksumMatches(QByteArrayView covered, char high, char low) { return ParseHexByte(high, low) == XorOf(covered); }

// STX, sign, six digits, decimals, XOR of the eight as two hex digits, ETX.
class ContinuousCodec : public Codec {
public:
    static constexpr qsizetype Length = 12;

    Decoded decode(QByteArrayView data) const override
    {
        if (data[0] != Stx)
            return Decoded::notStart();
        if (data.size() < Length)
            return Decoded::needMore();
        Reading reading;
        if (data[11] != Etx || !ChecksumMatches(data.sliced(1, 8), data[9], data[10])
            || !ParseSignedDigits(data.sliced(1, 8), reading))
            return Decoded::invalid();
        return Decoded::frame(Length, reading);
    }

    QByteArray encode(const Reading& reading) const override
    {
        const QByteArray field = FormatSignedDigits(reading);
        return field.isEmpty() ? QByteArray() : Stx + field + HexByte(XorOf(field)) + Etx;
    }
};

// "=", seven characters of the value with its point and a sign character
// ("0" or "-"); reversed: the value low digit first and the sign last.
class EqualsCodec : public Codec {
public:
    static constexpr qsizetype Length = 9;
    explicit EqualsCodec(bool reversed) : reversed_(reversed) { }

    Decoded decode(QByteArrayView data) const override
    {
        if (data[0] != '=')
            return Decoded::notStart();
        if (data.size() < Length)
            return Decoded::needMore();
        QByteArray value = data.sliced(reversed_ ? 1 : 2, 7).toByteArray();
        const char sign = reversed_ ? data[8] : data[1];
        if (reversed_)
            std::reverse(value.begin(), value.end());
        Reading reading;
        if ((sign != '0' && sign != '-')
            || !std::all_of(value.begin(), value.end(), [](char c) { return IsDigit(c) || c == '.'; })
            || !ParseDecimal(value, reading))
            return Decoded::invalid();
        if (sign == '-')
            reading.value = -reading.value;
        return Decoded::frame(Length, reading);
    }

    QByteArray encode(const Reading& reading) const override
    {
        QByteArray value = FormatUnsigned(reading, 7);
        if (reading.kind != Reading::Kind::Weight || value.isEmpty())
            return {};
        const char sign = reading.value < 0 ? '-' : '0';
        if (!reversed_)
            return '=' + (sign + value);
        std::reverse(value.begin(), value.end());
        return '=' + value + sign;
    }

private:
    bool reversed_;
};

// "W", "G" or "N", seven characters of weight, "kg", XOR of the eleven as
// two hex digits, CR LF; an overload is nine spaces and "OL".
class A12Codec : public Codec {
public:
    static constexpr qsizetype Length = 15;

    Decoded decode(QByteArrayView data) const override
    {
        if (data[0] != 'W' && data[0] != ' ')
            return Decoded::notStart();
        if (data.size() < Length)
            return Decoded::needMore();
        if (!data.sliced(13, 2).startsWith("\r\n") || !ChecksumMatches(data.first(11), data[11], data[12]))
            return Decoded::invalid();
        Reading reading;
        if (data.first(11) == QByteArrayView("         OL")) {
            reading.kind = Reading::Kind::Overload;
            return Decoded::frame(Length, reading);
        }
        if (data[0] != 'W' || (data[1] != 'G' && data[1] != 'N') || data.sliced(9, 2) != QByteArrayView("kg")
            || !ParseDecimal(data.sliced(2, 7), reading))
            return Decoded::invalid();
        reading.net = data[1] == 'N';
        reading.unit = QStringLiteral("kg");
        return Decoded::frame(Length, reading);
    }

    QByteArray encode(const Reading& reading) const override
    {
        QByteArray body;
        if (reading.kind == Reading::Kind::Overload) {
            body = "         OL";
        } else if (reading.kind == Reading::Kind::Weight) {
            const int width = reading.value < 0 ? 6 : 7;
            QByteArray value = FormatUnsigned(reading, reading.decimals > 0 ? width : width - 1);
            if (value.isEmpty())
                return {};
            if (reading.decimals == 0)
                value.prepend(' '); // where the point would be
            body = QByteArray("W") + (reading.net ? 'N' : 'G') + (reading.value < 0 ? "-" : "") + value + "kg";
        } else {
            return {};
        }
        return body + HexByte(XorOf(body)) + "\r\n";
    }
};

// The A12's sibling without checksum: a line of "w", "w" (gross) or "n"
// (net), the weight with its point (seven or eight characters) and "kg".
// Its manuals give no overload form: a line of any other shape is no frame.
class A12PlainCodec : public Codec {
public:
    Decoded decode(QByteArrayView data) const override
    {
        if (data[0] != 'w')
            return Decoded::notStart();
        const Line line = LineAt(data);
        if (line.kind != Decoded::Kind::Frame)
            return {line.kind, 0, {}};
        const QByteArrayView text = line.text;
        Reading reading;
        if (text.size() < 11 || text.size() > 12 || (text[1] != 'w' && text[1] != 'n') || !text.endsWith("kg")
            || !text.contains('.') || !ParseDecimal(text.sliced(2, text.size() - 4), reading))
            return Decoded::invalid();
        reading.net = text[1] == 'n';
        reading.unit = QStringLiteral("kg");
        return Decoded::frame(line.length, reading);
    }

    QByteArray encode(const Reading& reading) const override
    {
        if (reading.kind != Reading::Kind::Weight || reading.decimals == 0)
            return {};
        const QByteArray value = FormatUnsigned(reading, reading.value < 0 ? 7 : 8);
        if (value.isEmpty())
            return {};
        return QByteArray("w") + (reading.net ? 'n' : 'w') + (reading.value < 0 ? "-" : "") + value + "kg\r\n";
    }
};

// Polled: the program sends STX, address, command ("B": gross), XOR of
// address and command, ETX; the indicator answers STX, address, command,
// sign, six digits, decimals, XOR of address through decimals, ETX.
class CommandCodec : public Codec {
public:
    static constexpr qsizetype RequestLength = 6;
    static constexpr qsizetype ReplyLength = 14;
    explicit CommandCodec(int address) : address_(char(0x40 + std::clamp(address, 1, 26))) { }

    Decoded decode(QByteArrayView data) const override
    {
        if (data[0] != Stx)
            return Decoded::notStart();
        if (data.size() < ReplyLength)
            return Decoded::needMore();
        Reading reading;
        if (data[1] != address_ || data[13] != Etx || !ChecksumMatches(data.sliced(1, 10), data[11], data[12])
            || !ParseSignedDigits(data.sliced(3, 8), reading))
            return Decoded::invalid();
        return Decoded::frame(ReplyLength, reading);
    }

    QByteArray encode(const Reading& reading) const override
    {
        const QByteArray field = FormatSignedDigits(reading);
        if (field.isEmpty())
            return {};
        const QByteArray covered = QByteArray() + address_ + ReadGross + field;
        return Stx + covered + HexByte(XorOf(covered)) + Etx;
    }

    QByteArray request() const override
    {
        const QByteArray covered = QByteArray() + address_ + ReadGross;
        return Stx + covered + HexByte(XorOf(covered)) + Etx;
    }

    qsizetype requestLength(QByteArrayView received) const override
    {
        if (received[0] != Stx)
            return -1;
        if (received.size() < RequestLength)
            return 0;
        return received.first(RequestLength) == QByteArrayView(request()) ? RequestLength : -1;
    }

private:
    static constexpr char ReadGross = 'B';
    char address_;
};

} // namespace

std::unique_ptr<Codec> MakeXk3190ContinuousCodec() { return std::make_unique<ContinuousCodec>(); }
std::unique_ptr<Codec> MakeXk3190EqualsCodec(bool reversed) { return std::make_unique<EqualsCodec>(reversed); }
std::unique_ptr<Codec> MakeXk3190A12Codec() { return std::make_unique<A12Codec>(); }
std::unique_ptr<Codec> MakeXk3190A12PlainCodec() { return std::make_unique<A12PlainCodec>(); }
std::unique_ptr<Codec> MakeXk3190CommandCodec(int address) { return std::make_unique<CommandCodec>(address); }

} // namespace scale
