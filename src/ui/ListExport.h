#pragma once

#include <QString>

class QAbstractItemView;

namespace ui {

// Exports exactly what a list shows at the time of the call: its visible
// columns in their shown order with their captions, its visible rows in
// their shown order, the texts as displayed. Works on any list whose
// columns come through a header (QTreeWidget/QTreeView, QTableView).
//
// Asks where to save (fileDialogs()). "*.xlsx": a bold header row, column
// widths after the list's, cells of right-aligned columns as numbers when
// their text is a plain decimal number and every other cell as text, so
// that codes with leading zeros stay as typed; strings are written inline
// (the library's constant-memory mode). "*.csv": UTF-8 with a byte-order
// mark, fields quoted where needed, cells a spreadsheet would run as
// formulas (=, +, -, @ first) written as text behind a single quote.
//
// Rows are read from the list and written one at a time: the memory an
// export needs does not grow with the number of rows. A list that reads
// its rows as they are needed (canFetchMore) is asked for more as the
// export goes, so every row is written, not only those read so far. A long
// export shows the progress note (TheProgressNote) with its bar.
//
// A cancelled dialog does nothing. The file is written beside the target
// under a temporary name and renamed at the end, so a failed export leaves
// no half-written file; the user is told (InfoBox) of the failure or where
// the file is. Returns the path written, empty when nothing was.
QString ExportListView(QAbstractItemView* list);

} // namespace ui
