#pragma once

#include <QString>
#include <QtGlobal>

// The one rule for reading a number from a weight or fee text as a station
// types it (the bills keep the texts as typed; the statistics add up what
// this rule reads):
//
//   [blanks] digits [ (. or ,) digits ] [blanks] [unit] [blanks]
//
// - digits are ASCII 0-9: at most 8 before the separator and at most 4
//   after it; a separator needs digits on both sides ("12.", ".5" are not
//   read);
// - the separator is a decimal point or a decimal comma ("12,5" is 12.5; a
//   comma never groups thousands, so "1,234.5" is not read);
// - the unit, when there is one, is one of WeightUnits(), letters in any
//   case ("KG" is kg); it is kept, never converted;
// - blanks are spaces, tabs and the ideographic space (U+3000).
// Nothing else is read: no sign, no thousands separator, no full-width
// digits, no second number. A text of blanks alone is empty, not
// unreadable.
//
// The number is kept exactly, in ten-thousandths, so that sums are exact;
// 8 digits keep a million bills' sum within 64 bits.
//
// The databases read the texts by the same rule: on the file through the
// functions weight_number, weight_unit and weight_unreadable (registered
// by db/JetFunctions from this code), on a server through functions of the
// same names (core/WeightNumbers); the tests hold both to one table.
struct WeightReading {
    enum Kind { Empty, Number, Unreadable };
    Kind kind = Empty;
    qint64 tenThousandths = 0; // the number × 10000 (kind Number)
    QString unit; // as listed in WeightUnits(), empty when none was written
};

WeightReading ReadWeightText(const QString& text);

// The units the rule accepts, in their stored form (lower-case letters).
const QStringList& WeightUnits();

// The text of a number in ten-thousandths: "12.5", "3", "0.0007"; no
// grouping, no trailing zeros.
QString TenThousandthsToText(qint64 value);
