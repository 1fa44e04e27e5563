#pragma once

#include <QString>
#include <optional>

namespace db {

// "alter table T alter column C type": the store keeps text of any length in
// every text column, so changing a column's type only needs the column to
// exist. The connection checks that and runs nothing.
struct AlterColumn {
    QString table;
    QString column;
    QString type;
};

// Where a statement runs: the database file (SQLite) or the database server
// (PostgreSQL).
enum class Dialect { File, Server };

struct TranslatedStatement {
    QString sql; // the store's text to run
    std::optional<AlterColumn> alterColumn; // set instead of sql for alter column
    int placeholders = 0; // the "?" that take a bound value, in order
};

// Turns one statement of the program's SQL (the old Jet dialect) into SQLite.
// A "?" outside string literals, date literals and [names] is a placeholder
// for a bound value (the SQL has no comments: see "--" below); a "?" right
// before a number is refused (the engines would read it as a numbered
// placeholder). Outside string literals only:
// - #date# literals become quoted texts in the stored forms;
// - "..." string literals become '...' literals;
// - true and false become -1 and 0;
// - select top N becomes a limit on that select;
// - Right( and Left( are renamed (SQLite reads them as join words);
// - alter table ... add ... maps the old type names and makes text columns
//   compare without regard to letter case;
// - "--" and "/*" are split so that nothing can turn the rest into a comment;
// - in a statement on one table, Format(C,'yyyy-mm-dd')=#day# keeps its
//   comparison and gains beside it "rowid in" searches of ranges of C that
//   an index on C serves, holding every value the comparison can accept:
//   the same rows, found without reading them all.
//
// For the server (PostgreSQL) the same, except:
// - the functions are called by the names they have in the server's
//   schema (jet_month, jet_len, jet_format, …; see ServerFunctions.h), so
//   that none of the server's own functions of the same name answers;
// - Now() and Date() become literals of the program clock's time and day,
//   read when the statement is translated;
// - alter table ... add maps the old type names to the server's (citext
//   for text, integer for yes/no, text for dates);
// - [name] becomes a quoted lower-case name;
// - a second statement after ";" is refused (the server would run it);
// - like 'pattern' gains escape '' (a backslash is no escape, as on the file);
// - like ? (a bound pattern) gains escape '' in the same way;
// - every placeholder ? becomes $1, $2, … in order (the server's form);
// - Format(C,'yyyy-mm-dd')=#day#, in any statement, keeps its comparison
//   and gains beside it the same ranges of C, or-ed (no rowid there; the
//   server's planner serves an or of ranges with one index scan each).
// Throws DbError on an unterminated literal or a date literal that is no date.
TranslatedStatement translateJet(const QString& jetSql, Dialect dialect = Dialect::File);

} // namespace db
