#pragma once

#include <QDate>
#include <QString>

// Writes a new database file with every table of the program and the rows a
// new installation starts from (operator, numbering rules, settings, list
// columns, print style, company placeholder). Refuses to touch an existing
// file; a failure leaves no file behind. Throws db::DbError.
//
// `today` dates the examples of the numbering rules.
void CreatePreparedDatabase(const QString& fileName, const QString& password, const QDate& today);
