#pragma once

#include "report/ReportNode.h"

#include <QString>

namespace report {

// How the values of a memo's expressions are shown (DisplayFormat.*, or the
// first item of an older file's Formats list).
struct DisplayFormat {
    enum class Kind { Text, Numeric, DateTime, Boolean };
    Kind kind = Kind::Text;
    QString formatStr; // "%2.2f", "yyyy-mm-dd hh:nn:ss", "是,否" …
    QString decimalSeparator = QStringLiteral(".");
    QString thousandSeparator = QStringLiteral(",");

    bool isText() const { return kind == Kind::Text; }
};

DisplayFormat displayFormatOf(const Node& object);

// A value as the format shows it. A value that is no number (no date) for a
// numeric (date) format is shown as it is.
QString formatValue(const QString& value, const DisplayFormat& format);

// A printf-like number format: %d, %f, %n, %m, %g, %e with an optional
// width and precision ("%2.2f", "%.0n"); text around the piece is kept.
QString formatNumber(
    double value, const QString& formatStr, const QString& decimalSeparator, const QString& thousandSeparator);

} // namespace report
