#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class Query;
}

// One visible column of a list: the field of the statement it shows, its
// caption and width, and whether it holds numbers (right-aligned, sorted by
// value).
struct ListColumn {
    QString field;
    QString caption;
    int width = 100;
    bool numeric = false;
};

// The model behind every list window: the rows of one statement, read on a
// query of its own from NewListQuery() (so saving, printing and deleting on
// ShareConn go on while it is read) and fetched as the view needs them
// (canFetchMore/fetchMore), one batch at a time. The total comes from a
// count statement, so the counters are right before every row is read.
//
// Each row keeps the texts of the visible columns and then the hidden
// fields (the record key and whatever else the window acts on), packed in
// one UTF-8 text per row. Column 0 carries the check box of windows that have
// them. Check marks of rows not read yet follow "全选"/"反选" without reading
// them, so those commands cost nothing at any size.
//
// Roles: DisplayRole the text; SortValueRole the value the column sorts by
// (a double for a numeric cell that is a number, else the text);
// CheckStateRole on column 0; BackgroundRole the row tints (odd rows
// 231,242,245, checked rows aqua); DecorationRole on column 0 the mark of a
// row whose mark field is above 0; TextAlignmentRole right for numeric
// columns.
class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int SortValueRole = Qt::UserRole + 1;

    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    // Every list stops reading where it is and lets go of its cursor on
    // ListConn, so that the connection can really close (a database
    // restore); the rows read so far stay, a refresh reads again.
    static void ReleaseAllCursors();

    // Columns and the hidden fields (read by name from the statement).
    // Drops the rows.
    void setColumns(const QList<ListColumn>& columns, const QStringList& hiddenFields);
    const QList<ListColumn>& columns() const { return columns_; }
    void setCheckable(bool checkable) { checkable_ = checkable; }
    // Rows whose field holds a number above 0 show the mark on column 0.
    void setMark(const QString& field, const QVariant& decoration);
    // Rows read per fetch (at least 1).
    void setBatchSize(int rows);
    // Background of checked rows; invalid: checked rows keep their tint.
    void setCheckedColor(const QColor& color) { checkedColor_ = color; }

    // Runs statement on a fresh query of NewListQuery() and reads the first
    // batch. countStatement ("select count(*) ...") gives the total: it runs
    // from the event loop once the first rows can be painted (totalChanged),
    // or at once when someone needs the total before. Without one the total
    // is the rows read. On failure the old rows stay and error (when given)
    // says why.
    bool load(const QString& statement, const QString& countStatement, QString* error = nullptr);
    // The same for statements with "?": <values> are bound to both, so the
    // count statement has the list statement's "?" in the same order.
    bool load(const QString& statement, const QString& countStatement, const QVariantList& values,
        QString* error = nullptr);

    // Rows the statement gives: counted (see load), corrected when the last
    // row is read, lowered by removals.
    int totalCount();
    bool totalKnown() const { return totalKnown_; }
    // No rows are left to read: every row is read, or the read broke off
    // (readError()).
    bool allRead() const { return !query_; }
    // Why the read of the rows broke off since the last load ("" when it
    // did not): the rows read so far stay, but they are not the whole list,
    // and the total is not lowered to them.
    const QString& readError() const { return readError_; }
    // Reads every row not read yet.
    void fetchAll();
    // The same in batches, calling progress(rows read so far) after each;
    // stops early, keeping what was read, when progress returns false.
    // Returns whether every row is read (false too when the read broke off).
    bool fetchAll(const std::function<bool(int)>& progress);

    QString text(int row, int column) const;
    QString hidden(int row, const QString& field) const;

    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    int checkedCount();
    void checkAll();
    void clearChecks();
    void invertChecks();
    // Whether some checked rows are not read yet ("全选"/"反选" mark the
    // rows to come too).
    bool checksBeyondRead() const { return flipped_ && query_; }
    // Rows that are checked, in list order; reads the rest of the list
    // first when checksBeyondRead().
    QList<int> checkedRows();

    // Sorts every row (reading them all first) by the column: text columns
    // and column 0 by CompareText, descending before `reversed`; numeric
    // columns by value, ascending before `reversed`, differences under
    // 0.0001 equal, cells that are no number below every number. Equal rows
    // keep their order.
    void sortByColumn(int column, bool reversed);

    // Replaces the texts of a row with the current record of query (same
    // fields as the statement).
    void refreshRow(int row, const db::Query& query);
    // Replaces the texts of a row, or adds a row at the end (reading every
    // row first), from texts in the order of the fields (visible columns,
    // then hidden fields); missing texts are empty. Lists that a dialog
    // keeps up to date use them after a save. appendRow returns the row.
    void setRowTexts(int row, const QStringList& texts);
    int appendRow(const QStringList& texts);
    // Removes the rows (any order).
    void removeRowsAt(QList<int> rows);

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The number of checked rows changed.
    void checkedCountChanged();
    // The total is known or has changed.
    void totalChanged();
    // setColumns gave the list new columns.
    void columnsChanged();
    // The read of the rows broke off (readError()).
    void readFailed(const QString& message);

private:
    void resetMarks(bool allChecked);
    void marksChanged(); // every row's check mark may have changed
    // Where each field of the list is among the query's columns; throws
    // db::DbError when one is missing.
    std::vector<int> fieldIndexes(const db::Query& query) const;
    // Packs the query's current row into the text store.
    struct RowRef {
        quint32 chunk = 0;
        quint32 start = 0;
        quint32 length = 0;
    };
    RowRef packRow(const db::Query& query, const std::vector<int>& indexes);
    RowRef packTexts(const QStringList& texts);
    RowRef store(QByteArrayView text);
    void blankSeparatorsFrom(qsizetype start); // in buffer_
    void clearStore();
    QByteArrayView cell(int row, int index) const; // UTF-8
    void readRows(int count);
    void releaseQuery();
    void ensureTotal();
    void endReset();

    QList<ListColumn> columns_;
    QStringList hiddenFields_;
    QStringList fields_; // visible then hidden
    QString markField_;
    QVariant mark_;
    int markIndex_ = -1;
    bool checkable_ = false;
    QColor checkedColor_{0, 255, 255};
    int batch_ = 256;
    bool reading_ = false;

    std::unique_ptr<db::Query> query_;
    std::vector<int> indexes_; // of fields_ in query_
    // The rows' texts live in large chunks, one row after the other, as
    // UTF-8 (cells separated by 0x1F) copied straight from the engine: no
    // allocation or conversion per row, and digits, codes and dates take a
    // byte a character. A refreshed row is stored anew; its old text stays
    // unused until the next load.
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::vector<quint32> chunkUsed_;
    std::vector<quint32> chunkSize_;
    QByteArray buffer_; // the row being packed
    std::vector<RowRef> rows_;
    std::vector<bool> marks_; // per row read: checked unless flipped_
    bool flipped_ = false; // every row's mark inverted (rows not read yet included)
    int marksSet_ = 0;
    int total_ = 0;
    bool totalKnown_ = true;
    QString countSql_;
    QVariantList countValues_;
    QString readError_;
    int generation_ = 0; // of the loads: a count scheduled by an older load does nothing
};

// Compares two texts by UTF-16 units, the letters A-Z and a-z alike;
// negative, 0 or positive (the difference at the first unequal unit, or of
// the lengths).
int CompareText(QStringView a, QStringView b);
