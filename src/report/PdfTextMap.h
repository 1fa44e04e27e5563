#pragma once

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QString>

namespace report {

// Corrects which text a PDF written by QPdfWriter gives for its glyphs.
//
// The writer names the character of each glyph (the font's ToUnicode map)
// by the first character the font maps to that glyph. Fonts that share one
// glyph between several characters then name the wrong one: in Noto CJK 车,
// 一, 日 … share theirs with radicals that come first (⻋, ⼀, ⽇), so the
// text that a reader extracts or searches differs from what was drawn.
//
// `drawnText` is every text drawn into the document and `fonts` the fonts it
// was drawn with. Each glyph named by a character that was never drawn but
// shares that glyph with a drawn character, in the same font, is renamed to
// the drawn character. Fonts the writer embedded that none of `fonts` is,
// and everything else in the file, are kept as they are. A file that is not
// laid out as the writer lays it out comes back unchanged.
QByteArray withDrawnTextNames(const QByteArray& pdf, const QList<QFont>& fonts, const QString& drawnText);

} // namespace report
