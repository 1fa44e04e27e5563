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

struct TranslatedStatement {
    QString sql; // SQLite text to run
    std::optional<AlterColumn> alterColumn; // set instead of sql for alter column
};

// Turns one statement of the program's SQL (the old Jet dialect) into SQLite.
// Outside string literals only:
// - #date# literals become quoted texts in the stored forms;
// - "..." string literals become '...' literals;
// - true and false become -1 and 0;
// - select top N becomes a limit on that select;
// - Right( and Left( are renamed (SQLite reads them as join words);
// - alter table ... add ... maps the old type names and makes text columns
//   compare without regard to letter case;
// - "--" and "/*" are split so that nothing can turn the rest into a comment.
// Throws DbError on an unterminated literal or a date literal that is no date.
TranslatedStatement translateJet(const QString& jetSql);

} // namespace db
