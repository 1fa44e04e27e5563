#pragma once

#include "scale/Codec.h"

#include <QList>

namespace scale {

// Turns the bytes of a connection, as they come (split anywhere, with noise
// between frames), into readings by one protocol's codec. Bytes that form
// no valid frame are dropped and counted, never read as a weight.
class FrameParser {
public:
    explicit FrameParser(const Codec& codec) : codec_(codec) { }

    // The readings of the frames these bytes complete, in order.
    QList<Reading> feed(QByteArrayView bytes);
    // Forgets a frame begun before (after a reconnection).
    void reset() { pending_.clear(); }
    // Frames that began but failed their checks (bad checksum, cut short).
    int rejectedFrames() const { return rejected_; }

private:
    const Codec& codec_;
    QByteArray pending_;
    int rejected_ = 0;
};

} // namespace scale
