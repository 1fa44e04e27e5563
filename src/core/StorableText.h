#pragma once

#include <QString>

// Text that the database stores exactly as typed. A NUL would cut the
// statement short and half of a surrogate pair has no encoding in the
// file; the other control characters have no place in a one-line box.

// The text without control characters (U+0000..U+001F, U+007F) and without
// unpaired surrogates; everything else is kept.
QString StorableText(const QString& text);
