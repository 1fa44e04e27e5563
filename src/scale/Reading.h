#pragma once

#include <QString>

namespace scale {

// One reading of the indicator, as a frame told it. The weight is kept as
// the indicator's digits (value and decimal places), so that it is shown and
// stored exactly as displayed.
struct Reading {
    enum class Kind { Weight, Overload, Underload, Error };
    // Whether the indicator said it stands still; Unknown for protocols
    // without that flag (then StabilityJudge decides).
    enum class Motion { Unknown, Stable, Moving };

    Kind kind = Kind::Weight;
    qint64 value = 0; // signed, in units of 10^-decimals
    int decimals = 0;
    QString unit; // as sent ("kg", "g", "lb", "t"); empty when the protocol sends none
    bool net = false;
    Motion motion = Motion::Unknown;
    QString error; // the indicator's error code for Kind::Error ("ES", "I")

    double weight() const;
    // "1560", "4.139", "-1.00": the value with its decimal places.
    QString weightText() const;
    bool operator==(const Reading&) const = default;
};

// The reading on one line for a person: "1560 kg 稳定", "4.139 kg 动态 净重",
// "超载", "仪表错误 ES".
QString ReadingText(const Reading& reading, bool stable);

} // namespace scale
