#include "base/WeightText.h"

#include <QStringList>

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x3000); }

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

const QStringList& WeightUnits()
{
    // Longer units before the shorter ones they end with ("kg" before "g").
    static const QStringList units{QStringLiteral("吨"), QStringLiteral("公斤"), QStringLiteral("千克"),
        QStringLiteral("克"), QStringLiteral("kg"), QStringLiteral("t"), QStringLiteral("g"), QStringLiteral("元")};
    return units;
}

WeightReading ReadWeightText(const QString& text)
{
    WeightReading r;
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    if (begin == end)
        return r;
    r.kind = WeightReading::Unreadable;

    qsizetype i = begin;
    qint64 whole = 0;
    int wholeDigits = 0;
    while (i < end && isDigit(text[i])) {
        whole = whole * 10 + (text[i].unicode() - '0');
        ++wholeDigits;
        ++i;
    }
    if (wholeDigits == 0 || wholeDigits > 8)
        return r;
    qint64 fraction = 0;
    int fractionDigits = 0;
    if (i < end && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(','))) {
        ++i;
        while (i < end && isDigit(text[i])) {
            fraction = fraction * 10 + (text[i].unicode() - '0');
            ++fractionDigits;
            ++i;
        }
        if (fractionDigits == 0 || fractionDigits > 4)
            return r;
    }
    while (i < end && isBlank(text[i]))
        ++i;
    QString unit;
    if (i < end) {
        // Only A-Z fold (toLower would also fold the Kelvin sign to k).
        QString rest = text.mid(i, end - i);
        for (QChar& c : rest)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + ('a' - 'A'));
        if (!WeightUnits().contains(rest))
            return r;
        unit = rest;
    }
    for (int d = fractionDigits; d < 4; ++d)
        fraction *= 10;
    r.kind = WeightReading::Number;
    r.tenThousandths = whole * 10000 + fraction;
    r.unit = unit;
    return r;
}

QString TenThousandthsToText(qint64 value)
{
    const bool negative = value < 0;
    const quint64 v = negative ? quint64(-(value + 1)) + 1 : quint64(value);
    QString text = QString::number(v / 10000);
    quint64 fraction = v % 10000;
    if (fraction) {
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}
