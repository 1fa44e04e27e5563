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

} // namespace scale
