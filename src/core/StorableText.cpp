/*
 * Filters text in one pass over its UTF-16 units, leaving out what cannot be kept instead of
 * refusing the whole text.
 */
#include "core/StorableText.h"

namespace {

bool isControl(char16_t c) { return c < 0x20 || c == 0x7f; }

} // namespace

QString StorableText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (isControl(c))
            continue;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                result += text.at(i);
                result += text.at(++i);
            }
            continue;
        }
        // Pairs were consumed together above, so a low half reached here has no partner.
        if (QChar::isLowSurrogate(c))
            continue;
        result += text.at(i);
    }
    return result;
}
