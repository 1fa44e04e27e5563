#include "ui/ListExport.h"

#include "core/FileDialogs.h"
#include "core/ListModel.h"
#include "core/MessageBoxes.h"
#include "ui/ProgressNote.h"

#include <xlsxwriter.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryFile>
#include <QTreeView>

namespace {

const QString XlsxFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
const QString CsvFilter = QStringLiteral("CSV 文件 (*.csv)");
constexpr int ProgressSteps = 200;
constexpr int ProgressFrom = 5000; // rows; a shorter export is over before a note would help

// What the list shows, as it shows it: its columns in the shown order and
// its rows, read one at a time so that an export of any length keeps its
// memory flat.
class ShownList {
public:
    explicit ShownList(QAbstractItemView* list);
    ~ShownList();
    ShownList(const ShownList&) = delete;
    ShownList& operator=(const ShownList&) = delete;

    QStringList captions;
    QList<int> widths; // pixels

    // Whether the list has row <r>, asking a model that reads its rows as
    // they are needed for more: rows are read as they are written. Moves
    // the progress note on.
    bool has(int r) const;
    // The texts and right alignment of model row <r>; false when the list
    // hides that row.
    bool row(int r, QStringList* texts, QList<bool>* right) const;
    // Why the list's rows stopped before the end ("" when they did not):
    // then the file would not be the whole list and is not written.
    QString brokenOff() const
    {
        return listModel_ && !listModel_->readError().isEmpty()
            ? QStringLiteral("列表没有读完：") + listModel_->readError()
            : QString();
    }

private:
    QAbstractItemModel* model_ = nullptr;
    ListModel* listModel_ = nullptr; // the total is known before every row is read
    mutable int shownStep_ = -1; // of the progress bar, out of ProgressSteps
    QTreeView* tree_ = nullptr;
    QTableView* table_ = nullptr;
    QModelIndex root_;
    QList<int> columns_;
    QList<bool> headerRight_;
};

int alignmentOf(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Qt::Alignment>())
        return v.value<Qt::Alignment>().toInt();
    return v.toInt();
}

ShownList::ShownList(QAbstractItemView* list)
{
    model_ = list->model();
    if (!model_)
        return;
    listModel_ = qobject_cast<ListModel*>(model_);
    tree_ = qobject_cast<QTreeView*>(list);
    table_ = qobject_cast<QTableView*>(list);
    QHeaderView* header = tree_ ? tree_->header() : table_ ? table_->horizontalHeader() : nullptr;
    root_ = list->rootIndex();

    // Columns in the order the header shows them; hidden or zero-width ones are not seen.
    if (header) {
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical) && header->sectionSize(logical) > 0)
                columns_ << logical;
        }
    } else {
        for (int c = 0; c < model_->columnCount(root_); ++c)
            columns_ << c;
    }

    for (int c : columns_) {
        captions << model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        widths << (header ? header->sectionSize(c) : list->sizeHintForColumn(c));
        headerRight_ << bool(
            alignmentOf(model_->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole)) & Qt::AlignRight);
    }
}

bool ShownList::has(int r) const
{
    if (!model_)
        return false;
    while (r >= model_->rowCount(root_) && model_->canFetchMore(root_))
        model_->fetchMore(root_);
    const int rows = model_->rowCount(root_);
    if (r >= rows)
        return false;
    // The note moves in steps of the bar, not per row: repainting is what costs.
    const int total = std::max(listModel_ ? listModel_->totalCount() : rows, 1);
    const int step = int(qint64(r) * ProgressSteps / total);
    if (TheProgressNote && total >= ProgressFrom && step != shownStep_) {
        if (shownStep_ < 0)
            TheProgressNote->start(ProgressSteps, QStringLiteral("正在导出，请稍候......"));
        shownStep_ = step;
        TheProgressNote->stepTo(step);
    }
    return true;
}

ShownList::~ShownList()
{
    if (TheProgressNote && shownStep_ >= 0)
        TheProgressNote->hide();
}

bool ShownList::row(int r, QStringList* texts, QList<bool>* right) const
{
    if ((tree_ && tree_->isRowHidden(r, root_)) || (table_ && table_->isRowHidden(r)))
        return false;
    texts->clear();
    right->clear();
    for (int i = 0; i < columns_.size(); ++i) {
        const QModelIndex index = model_->index(r, columns_[i], root_);
        *texts << index.data(Qt::DisplayRole).toString();
        // A cell's own alignment wins over its column's.
        const QVariant own = index.data(Qt::TextAlignmentRole);
        *right << (own.isValid() ? bool(alignmentOf(own) & Qt::AlignRight) : headerRight_[i]);
    }
    return true;
}

// "-12", "0.5", "1234.50": written as numbers. Leading zeros, blanks, signs
// other than a leading minus, and more digits than a double keeps stay text.
bool isPlainNumber(const QString& text, int* decimals)
{
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.([0-9]+))?$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return false;
    int digits = 0;
    for (QChar c : text)
        digits += c.isDigit() ? 1 : 0;
    if (digits > 15)
        return false;
    *decimals = m.captured(3).size();
    return true;
}

// Excel column width (in characters of the default font) for a width in pixels.
double excelWidth(int pixels)
{
    if (pixels <= 12)
        return pixels / 12.0;
    return (pixels - 5) / 7.0;
}

QString xlsxError(lxw_error error) { return QString::fromUtf8(lxw_strerror(error)); }

// Copies a finished file into the target through a temporary file beside
// it that replaces the target only when complete, a piece at a time.
QString copyInto(const QString& target, QFile& source)
{
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QByteArray piece;
    while (!(piece = source.read(1 << 20)).isEmpty()) {
        if (file.write(piece) != piece.size())
            return file.errorString();
    }
    if (source.error() != QFileDevice::NoError)
        return source.errorString();
    if (!file.commit())
        return file.errorString();
    return QString();
}

// The list as a workbook saved to <target>; returns an error text, empty on
// success. The library keeps one row at a time (its constant-memory mode)
// and writes to a file by name: a private temporary one, copied into place
// at the end.
QString saveXlsx(const ShownList& t, const QString& target)
{
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/kelvo-export-XXXXXX.xlsx"));
    if (!temp.open())
        return temp.errorString();
    temp.close();
    const QByteArray fileName = QFile::encodeName(temp.fileName());
    QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir.data();
    lxw_workbook* book = workbook_new_opt(fileName.constData(), &options);
    if (!book)
        return QStringLiteral("无法创建工作簿。");
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    // Numbers keep the decimals they were shown with.
    QMap<int, lxw_format*> decimalFormats;
    auto formatFor = [&](int decimals) -> lxw_format* {
        if (decimals == 0)
            return nullptr;
        if (!decimalFormats.contains(decimals)) {
            lxw_format* f = workbook_add_format(book);
            format_set_num_format(f, ("0." + QByteArray(decimals, '0')).constData());
            decimalFormats.insert(decimals, f);
        }
        return decimalFormats.value(decimals);
    };

    lxw_error error = LXW_NO_ERROR;
    auto check = [&](lxw_error e) {
        if (error == LXW_NO_ERROR)
            error = e;
    };
    for (int c = 0; c < t.captions.size(); ++c) {
        check(worksheet_set_column(sheet, c, c, excelWidth(t.widths[c]), nullptr));
        check(worksheet_write_string(sheet, 0, c, t.captions[c].toUtf8().constData(), bold));
    }
    QStringList row;
    QList<bool> right;
    int written = 0;
    for (int r = 0; t.has(r) && error == LXW_NO_ERROR; ++r) {
        if (!t.row(r, &row, &right))
            continue;
        ++written;
        for (int c = 0; c < row.size(); ++c) {
            const QString& text = row[c];
            int decimals = 0;
            if (text.isEmpty())
                continue;
            if (right[c] && isPlainNumber(text, &decimals))
                check(worksheet_write_number(sheet, written, c, text.toDouble(), formatFor(decimals)));
            else
                check(worksheet_write_string(sheet, written, c, text.toUtf8().constData(), nullptr));
        }
    }
    const lxw_error closed = workbook_close(book); // writes the file and frees the book
    if (error != LXW_NO_ERROR)
        return xlsxError(error);
    if (closed != LXW_NO_ERROR)
        return xlsxError(closed);
    if (const QString broken = t.brokenOff(); !broken.isEmpty())
        return broken;
    if (!temp.open())
        return temp.errorString();
    return copyInto(target, temp);
}

// A field as CSV. A spreadsheet opening the file would run a cell that
// begins with =, +, -, @ (or a tab or carriage return before one) as a
// formula: such a cell gets a leading single quote and so stays text. Plain
// numbers such as -3 or +5 are left alone, as no formula can hide in them.
QString csvField(const QString& text)
{
    static const QRegularExpression special(QStringLiteral("[\",\\r\\n]|^\\s|\\s$"));
    static const QRegularExpression plainNumber(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    QString value = text;
    if (!value.isEmpty() && QStringLiteral("=+-@\t\r").contains(value.front()) && !plainNumber.match(value).hasMatch())
        value.prepend(QLatin1Char('\''));
    if (!value.contains(special))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The list as CSV saved to <target>, row by row, through a temporary file
// beside it that replaces the target only when complete.
QString saveCsv(const ShownList& t, const QString& target)
{
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    bool ok = file.write("\xEF\xBB\xBF") == 3;
    auto addLine = [&](const QStringList& fields) {
        QStringList out;
        for (const QString& f : fields)
            out << csvField(f);
        const QByteArray line = out.join(QLatin1Char(',')).toUtf8() + "\r\n";
        ok = ok && file.write(line) == line.size();
    };
    addLine(t.captions);
    QStringList row;
    QList<bool> right;
    for (int r = 0; t.has(r) && ok; ++r)
        if (t.row(r, &row, &right))
            addLine(row);
    if (const QString broken = t.brokenOff(); !broken.isEmpty()) {
        file.cancelWriting();
        return broken;
    }
    if (!ok || !file.commit())
        return file.errorString();
    return QString();
}

QString suggestedName(QAbstractItemView* list)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
    // The list's own window: the nearest one with a title (a child window
    // inside the main window has its caption, the main window's title names
    // the program).
    QString name;
    for (QWidget* w = list->parentWidget(); w && name.isEmpty(); w = w->parentWidget())
        name = w->windowTitle();
    name = name.remove(unsafe).trimmed();
    return name.isEmpty() ? QStringLiteral("导出") : name;
}

} // namespace

QString ui::ExportListView(QAbstractItemView* list)
{
    if (!list)
        return QString();
    // The next export starts where the last one saved.
    static QString lastDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

    if (!QDir(lastDir).exists())
        lastDir = QDir::homePath(); // a new account has no documents folder yet
    const FileRequest request{QStringLiteral("导出"),
        QDir(lastDir).filePath(suggestedName(list) + QStringLiteral(".xlsx")), {XlsxFilter, CsvFilter}};
    const std::optional<FileChoice> choice = fileDialogs().saveFile(list, request);
    if (!choice || choice->fileName.isEmpty())
        return QString();

    // The typed extension decides; without one, the chosen type does.
    QString path = choice->fileName;
    bool csv = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    if (!csv && !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        csv = choice->selectedFilter == CsvFilter;
        path += csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
    }

    QString error;
    {
        const ShownList shown(list); // its progress note goes before the message below
        error = csv ? saveCsv(shown, path) : saveXlsx(shown, path);
    }
    if (!error.isEmpty()) {
        InfoBox(QStringLiteral("导出失败：") + QDir::toNativeSeparators(path) + QLatin1Char('\n') + error);
        return QString();
    }
    lastDir = QFileInfo(path).absolutePath();
    InfoBox(QStringLiteral("导出完成，文件保存在：\n") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    return path;
}
