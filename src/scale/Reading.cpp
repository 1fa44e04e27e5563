#include "scale/Reading.h"

#include <cmath>

namespace scale {

double Reading::weight() const { return double(value) / std::pow(10.0, decimals); }

QString Reading::weightText() const
{
    QString digits = QString::number(value < 0 ? -value : value);
    if (decimals > 0) {
        digits = digits.rightJustified(decimals + 1, u'0');
        digits.insert(digits.size() - decimals, u'.');
    }
    return value < 0 ? u'-' + digits : digits;
}

QString ReadingText(const Reading& reading, bool stable)
{
    switch (reading.kind) {
    case Reading::Kind::Overload:
        return QStringLiteral("超载");
    case Reading::Kind::Underload:
        return QStringLiteral("欠载");
    case Reading::Kind::Error:
        return QStringLiteral("仪表错误 %1").arg(reading.error);
    case Reading::Kind::Weight:
        break;
    }
    return QStringLiteral("%1 %2 %3%4")
        .arg(reading.weightText(), reading.unit, stable ? QStringLiteral("稳定") : QStringLiteral("动态"),
            reading.net ? QStringLiteral(" 净重") : QString());
}

} // namespace scale
