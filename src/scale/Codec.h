#pragma once

#include "scale/Reading.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <memory>

namespace scale {

// The result of reading one frame at the front of the received bytes.
struct Decoded {
    enum class Kind {
        NotStart, // the first byte begins no frame (noise): skip it
        NeedMore, // could be a frame; wait for more bytes
        Invalid, // began like a frame but is none (bad checksum, half frame, wrong byte)
        Frame, // a frame of `length` bytes that says `reading`
    };
    Kind kind = Kind::NotStart;
    qsizetype length = 0;
    Reading reading;

    static Decoded notStart() { return {Kind::NotStart, 0, {}}; }
    static Decoded needMore() { return {Kind::NeedMore, 0, {}}; }
    static Decoded invalid() { return {Kind::Invalid, 0, {}}; }
    static Decoded frame(qsizetype length, const Reading& reading) { return {Kind::Frame, length, reading}; }
};

// One indicator protocol: the parser of its frames and, its inverse, the
// writer an indicator (or the simulator) uses. Both live with the protocol
// so that they cannot drift apart.
class Codec {
public:
    virtual ~Codec() = default;
    // Reads the frame that starts at data[0], if any. Never returns a
    // Frame for bytes that fail the protocol's checks.
    virtual Decoded decode(QByteArrayView data) const = 0;
    // The frame an indicator sends for `reading`; empty when the protocol
    // cannot express it (an overload in a format without one).
    virtual QByteArray encode(const Reading& reading) const = 0;
    // What the program sends to ask for a reading; empty for indicators
    // that send by themselves.
    virtual QByteArray request() const { return {}; }
    // The indicator's side of a polled protocol: the length of the complete
    // request at the front of `received`, 0 while incomplete, -1 when the
    // first byte begins none.
    virtual qsizetype requestLength(QByteArrayView) const { return -1; }
};

// The protocol names a station chooses from (kelvo.ini [Scale] Protocol).
QStringList ProtocolNames();
// The codec of a protocol by name, nullptr for an unknown name. `address`
// is the indicator's address in command mode (1 to 26).
std::unique_ptr<Codec> MakeCodec(const QString& protocol, int address = 1);

// A decimal number as the indicators write it
// ("004.139", "  -12.5", "+0001560"): spaces around it, an optional sign,
// digits with at most one point. False when the text is anything else.
bool ParseDecimal(QByteArrayView text, Reading& reading);
} // namespace scale
