#include "scale/FrameParser.h"

namespace scale {

QList<Reading> FrameParser::feed(QByteArrayView bytes)
{
    pending_.append(bytes);
    QList<Reading> readings;
    qsizetype at = 0;
    while (at < pending_.size()) {
        const Decoded decoded = codec_.decode(QByteArrayView(pending_).sliced(at));
        if (decoded.kind == Decoded::Kind::NeedMore)
            break;
        if (decoded.kind == Decoded::Kind::Frame) {
            readings.append(decoded.reading);
            at += decoded.length;
            continue;
        }
        if (decoded.kind == Decoded::Kind::Invalid)
            ++rejected_;
        ++at; // look for the next frame from the following byte
    }
    pending_.remove(0, at);
    return readings;
}

} // namespace scale
