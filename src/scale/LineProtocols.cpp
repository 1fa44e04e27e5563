// The protocols that send ASCII lines: MT-SICS and the comma-separated
// "ST,GS" lines.

#include "scale/CodecFamilies.h"

#include <QList>

#include <algorithm>
#include <functional>

namespace scale {

namespace {

bool IsUnit(QByteArrayView text)
{
    return !text.isEmpty() && text.size() <= 3 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// A line that begins with one of `starts`, read by `read`.
Decoded FromLine(QByteArrayView data, QByteArrayView starts, const std::function<bool(QByteArrayView, Reading&)>& read)
{
    if (!starts.contains(data[0]))
        return Decoded::notStart();
    const Line line = LineAt(data);
    if (line.kind != Decoded::Kind::Frame)
        return {line.kind, 0, {}};
    Reading reading;
    return read(line.text, reading) ? Decoded::frame(line.length, reading) : Decoded::invalid();
}

// MT-SICS: "S S <value> <unit>" stable, "S D …" dynamic, "S I" busy,
// "S +" / "S -" over- and underload; "ES", "ET", "EL", "EI" errors.
class SicsCodec : public Codec {
public:
    Decoded decode(QByteArrayView data) const override
    {
        return FromLine(data, "SE", [](QByteArrayView text, Reading& reading) {
            static const QList<QByteArray> errors{"ES", "ET", "EL", "EI"};
            if (errors.contains(text)) {
                reading.kind = Reading::Kind::Error;
                reading.error = QString::fromLatin1(text);
                return true;
            }
            const QList<QByteArray> parts = text.toByteArray().simplified().split(' ');
            if (parts.size() == 2 && parts[0] == "S") {
                if (parts[1] == "I") {
                    reading.kind = Reading::Kind::Error;
                    reading.error = QStringLiteral("I");
                    return true;
                }
                reading.kind = parts[1] == "+" ? Reading::Kind::Overload : Reading::Kind::Underload;
                return parts[1] == "+" || parts[1] == "-";
            }
            if (parts.size() != 4 || parts[0] != "S" || (parts[1] != "S" && parts[1] != "D") || !IsUnit(parts[3])
                || !ParseDecimal(parts[2], reading))
                return false;
            reading.motion = parts[1] == "S" ? Reading::Motion::Stable : Reading::Motion::Moving;
            reading.unit = QString::fromLatin1(parts[3]);
            return true;
        });
    }

    QByteArray encode(const Reading& reading) const override
    {
        switch (reading.kind) {
        case Reading::Kind::Overload:
            return "S +\r\n";
        case Reading::Kind::Underload:
            return "S -\r\n";
        case Reading::Kind::Error:
            return reading.error == u"I" ? "S I\r\n" : reading.error.toLatin1() + "\r\n";
        case Reading::Kind::Weight:
            break;
        }
        const QByteArray value = reading.weightText().toLatin1();
        return QByteArray("S ") + (reading.motion == Reading::Motion::Moving ? 'D' : 'S') + ' '
            + value.rightJustified(10, ' ') + ' ' + reading.unit.toLatin1() + "\r\n";
    }

    // SI: the weight at once, stable or not.
    QByteArray request() const override { return "SI\r\n"; }

    qsizetype requestLength(QByteArrayView received) const override
    {
        if (received[0] != 'S')
            return -1;
        const Line line = LineAt(received);
        return line.kind == Decoded::Kind::Frame ? line.length : line.kind == Decoded::Kind::NeedMore ? 0 : -1;
    }
};

// "ST,GS,   123.4,kg": ST stable, US unstable, OL overload, UL underload;
// GS gross, NT net; the weight; the unit. The fixed forms (a
// seven-character weight, or a nine-character signed value and a
// three-character unit) are lines of the same fields; the two-digit address
// an indicator on an RS-485 line puts in front is skipped as any bytes
// before a frame are.
class StGsCodec : public Codec {
public:
    Decoded decode(QByteArrayView data) const override
    {
        return FromLine(data, "SUO", [](QByteArrayView text, Reading& reading) {
            const QList<QByteArray> fields = text.toByteArray().split(',');
            if (fields.size() != 4 || (fields[1] != "GS" && fields[1] != "NT") || !IsUnit(fields[3].trimmed())
                || !ParseDecimal(fields[2], reading))
                return false;
            const QByteArray status = fields[0];
            if (status == "OL")
                reading.kind = Reading::Kind::Overload;
            else if (status == "UL")
                reading.kind = Reading::Kind::Underload;
            else if (status == "ST" || status == "US")
                reading.motion = status == "ST" ? Reading::Motion::Stable : Reading::Motion::Moving;
            else
                return false;
            reading.net = fields[1] == "NT";
            reading.unit = QString::fromLatin1(fields[3].trimmed());
            return true;
        });
    }

    QByteArray encode(const Reading& reading) const override
    {
        if (reading.kind == Reading::Kind::Error)
            return {};
        const char* status = reading.kind == Reading::Kind::Overload ? "OL"
            : reading.kind == Reading::Kind::Underload               ? "UL"
            : reading.motion == Reading::Motion::Moving              ? "US"
                                                                     : "ST";
        const QByteArray value = reading.weightText().toLatin1();
        return QByteArray(status) + (reading.net ? ",NT," : ",GS,") + value.rightJustified(8, ' ') + ','
            + reading.unit.toLatin1() + "\r\n";
    }
};

} // namespace

std::unique_ptr<Codec> MakeSicsCodec() { return std::make_unique<SicsCodec>(); }
std::unique_ptr<Codec> MakeAsciiStGsCodec() { return std::make_unique<StGsCodec>(); }

} // namespace scale
