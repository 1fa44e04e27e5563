#include "core/SpellCode.h"

#include "core/SpellCodeTable.h"

#include <QList>
#include <QStringView>
#include <algorithm>

namespace {

// The reading's first letter of one code point, or 0 when the table has none.
char letterOf(char32_t cp)
{
    const SpellCodeSegment* end = SpellCodeSegments + SpellCodeSegmentCount;
    // The last segment that starts at or before cp.
    const SpellCodeSegment* seg = std::upper_bound(
        SpellCodeSegments, end, cp, [](char32_t c, const SpellCodeSegment& s) { return c < s.first; });
    if (seg == SpellCodeSegments)
        return 0;
    --seg;
    const char32_t offset = cp - seg->first;
    if (offset >= static_cast<char32_t>(seg->length))
        return 0;
    const char letter = seg->letters[offset];
    return letter == '.' ? 0 : letter;
}

} // namespace

QString SpellCodeOf(const QString& text)
{
    QString code;
    // Walk by code point: characters beyond the first plane come as
    // surrogate pairs.
    for (const char32_t cp : QStringView(text).toUcs4()) {
        if (cp >= 'a' && cp <= 'z')
            code += QChar(static_cast<char16_t>(cp - 'a' + 'A'));
        else if ((cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9'))
            code += QChar(static_cast<char16_t>(cp));
        else if (const char letter = letterOf(cp))
            code += QLatin1Char(letter);
    }
    return code;
}
