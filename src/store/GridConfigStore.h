#pragma once

#include "db/Connection.h"
#include <QList>
#include <QString>

// The data work of the grid column dialog, testable without a window: the
// g_config rows of one grid as texts, their checks, their save in one
// transaction and the restore of the starting columns.

// One column of a grid as the dialog edits it; width and position are the
// texts typed.
struct GridColumnRow {
    QString defaultCaption; // identifies the row within its grid
    QString caption;
    QString width; // 0 or less hides the column
    QString position;
};

// The grid's rows by colno, then recid.
QList<GridColumnRow> LoadGridColumns(db::Connection& connection, const QString& gridName);

// The message of the first row that fails a check, from the first row to
// the last; empty when every row passes.
QString CheckGridColumns(const QString& gridName, const QList<GridColumnRow>& rows);

// Writes caption, width and position of every row in one transaction
// (call CheckGridColumns first). Empty on success, else why nothing was
// written.
QString SaveGridColumns(db::Connection& connection, const QString& gridName, const QList<GridColumnRow>& rows);

// Puts the grid's columns back to their starting captions, widths and
// positions in one transaction: the bill list's from the bill column table
// (core/BillColumns), which also made its rows; a row it does not know, and
// any other grid, from the row's default columns. Throws db::DbError.
void RestoreGridDefaults(db::Connection& connection, const QString& gridName);
