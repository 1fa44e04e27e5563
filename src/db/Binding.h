#pragma once

#include <QString>
#include <QVariant>

namespace db {

// What a value bound to a "?" of a statement is to the store. A null or
// invalid QVariant is null; bool, the whole-number types, double and float,
// QString and QByteArray are the rest. A QString binds as text even when it
// is a null QString (as '' did in the text of a statement); true binds as
// -1, as the program's SQL reads the word true.
enum class BoundKind { Null, Integer, Float, Text, Blob };

// The kind of the value at <position> (0-based) of a statement's values.
// Throws DbError for a value of any other type (a date, a list: the caller
// turns it into the text the column keeps) and for a text the store cannot
// keep unchanged (see refuseUnstorableText).
BoundKind boundKind(const QVariant& value, int position);

// The whole number of an Integer value.
qint64 boundInteger(const QVariant& value);

// A NUL would cut a text short and half of a surrogate pair would be stored
// as "?": such text is refused instead of being changed. Throws DbError.
void refuseUnstorableText(const QString& text);

// Refuses a statement whose placeholders do not match its values in number.
void checkValueCount(int placeholders, qsizetype values);

} // namespace db
