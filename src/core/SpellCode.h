#pragma once

#include <QString>

// The spelling code (助记码) of a name: for each Chinese character the
// upper-case first letter of its Mandarin reading, ASCII letters in upper
// case, digits as they are; everything else (blanks, punctuation, characters
// without a reading) is dropped. "一号站" gives "YHZ".
QString SpellCodeOf(const QString& text);
