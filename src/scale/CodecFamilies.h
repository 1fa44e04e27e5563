#pragma once

// The codecs of each protocol family, for MakeCodec, and what they share.

#include "scale/Codec.h"

namespace scale {

std::unique_ptr<Codec> MakeXk3190ContinuousCodec();
std::unique_ptr<Codec> MakeXk3190EqualsCodec(bool reversed);
std::unique_ptr<Codec> MakeXk3190A12Codec();
std::unique_ptr<Codec> MakeXk3190A12PlainCodec();
std::unique_ptr<Codec> MakeXk3190CommandCodec(int address);
std::unique_ptr<Codec> MakeToledoContinuousCodec();
std::unique_ptr<Codec> MakeSicsCodec();
std::unique_ptr<Codec> MakeAsciiStGsCodec();

// The XOR of the bytes and two ASCII hex digits.
quint8 XorOf(QByteArrayView bytes);
QByteArray HexByte(quint8 value);
// The byte of two upper-case hex digits, -1 when they are not.
int ParseHexByte(char high, char low);

// |value| with its decimals, zero-padded on the left to `width`
// characters; empty when it does not fit.
QByteArray FormatUnsigned(const Reading& reading, int width);

// A line ending in LF (CR before it dropped) at the front of the data, for
// the protocols that send lines.
struct Line {
    Decoded::Kind kind; // NeedMore, Invalid (too long) or Frame
    QByteArrayView text;
    qsizetype length = 0; // with its line end
};
Line LineAt(QByteArrayView data);

} // namespace scale
