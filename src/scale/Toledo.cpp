// The Toledo continuous output: STX, status bytes A, B and C, six digits of
// the displayed weight, six of the tare, CR and an optional checksum.

#include "scale/CodecFamilies.h"

#include <algorithm>

namespace scale {

namespace {

constexpr char Stx = 0x02;
constexpr qsizetype LengthWithoutChecksum = 17;

// Bit 7 of every byte may carry parity.
char Bits7(char c) { return char(c & 0x7F); }

char ChecksumOf(QByteArrayView bytes)
{
    int sum = 0;
    for (char byte : bytes)
        sum += Bits7(byte);
    return char(-sum & 0x7F);
}

// Status A bits 0-2: 0 to 2 show whole numbers (dummy zeros included in the
// digits), 3 upwards one more decimal place each.
int DecimalsOf(char statusA) { return qMax(0, (statusA & 0x07) - 2); }

namespace StatusB {
constexpr int Net = 0x01, Negative = 0x02, OutOfRange = 0x04, Motion = 0x08, Kilograms = 0x10;
}
// Bit 5 of the status bytes differs between manuals; it is set when sent
// and ignored when read.
constexpr char Bit5 = 0x20;

class ToledoCodec : public Codec {
public:
    Decoded decode(QByteArrayView data) const override
    {
        if (Bits7(data[0]) != Stx)
            return Decoded::notStart();
        if (data.size() <= LengthWithoutChecksum) // the byte after CR tells whether a checksum comes
            return Decoded::needMore();
        QByteArray digits(12, '0');
        std::transform(data.begin() + 4, data.begin() + 16, digits.begin(), Bits7);
        if (Bits7(data[16]) != '\r'
            || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return Decoded::invalid();
        qsizetype length = LengthWithoutChecksum;
        if (Bits7(data[17]) == ChecksumOf(data.first(LengthWithoutChecksum)))
            length += 1;
        else if (Bits7(data[17]) != Stx)
            return Decoded::invalid(); // a checksum that does not match
        const char statusA = Bits7(data[1]), statusB = Bits7(data[2]);
        Reading reading;
        reading.value = digits.first(6).toLongLong();
        if (statusB & StatusB::Negative)
            reading.value = -reading.value;
        reading.decimals = DecimalsOf(statusA);
        reading.net = statusB & StatusB::Net;
        reading.motion = statusB & StatusB::Motion ? Reading::Motion::Moving : Reading::Motion::Stable;
        reading.unit = statusB & StatusB::Kilograms ? QStringLiteral("kg") : QStringLiteral("lb");
        if (statusB & StatusB::OutOfRange)
            reading.kind = Reading::Kind::Overload;
        return Decoded::frame(length, reading);
    }

    QByteArray encode(const Reading& reading) const override
    {
        if (reading.kind == Reading::Kind::Underload || reading.kind == Reading::Kind::Error || reading.decimals > 5)
            return {};
        Reading shown = reading;
        shown.decimals = 0;
        QByteArray digits = FormatUnsigned(shown, 6);
        if (digits.isEmpty())
            return {};
        const char statusA = char(Bit5 | 0x08 /* increment x1 */ | (reading.decimals + 2));
        const char statusB = char(Bit5 | (reading.net ? StatusB::Net : 0) | (reading.value < 0 ? StatusB::Negative : 0)
            | (reading.kind == Reading::Kind::Overload ? StatusB::OutOfRange : 0)
            | (reading.motion == Reading::Motion::Moving ? StatusB::Motion : 0)
            | (reading.unit == u"lb" ? 0 : StatusB::Kilograms));
        const QByteArray frame = QByteArray() + Stx + statusA + statusB + Bit5 + digits + "000000\r";
        return frame + ChecksumOf(frame);
    }
};

} // namespace

std::unique_ptr<Codec> MakeToledoContinuousCodec() { return std::make_unique<ToledoCodec>(); }

} // namespace scale
