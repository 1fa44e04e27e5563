#pragma once

#include <QString>

// Values written into the text of a test's fixture statements (the program
// itself binds every value). Doubles every single quote; nothing else is
// escaped.
inline QString QuoteSql(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("''"));
    return quoted;
}

// The text as a literal of the program's SQL: in single quotes, with every
// single quote inside doubled.
inline QString QuotedSql(const QString& text) { return QLatin1Char('\'') + QuoteSql(text) + QLatin1Char('\''); }
