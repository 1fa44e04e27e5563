#include "ui/ListExport.h"

#include "core/FileDialogs.h"
#include "core/MessageBoxes.h"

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

// What the list shows, as it shows it.
struct ShownTable {
    QStringList captions;
    QList<int> widths; // pixels
    QList<QStringList> rows;
    QList<QList<bool>> rightAligned; // per cell, same shape as rows
};

int alignmentOf(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Qt::Alignment>())
        return v.value<Qt::Alignment>().toInt();
    return v.toInt();
}

ShownTable shownTable(QAbstractItemView* list)
{
    ShownTable t;
    const QAbstractItemModel* model = list->model();
    if (!model)
        return t;
    auto* tree = qobject_cast<QTreeView*>(list);
    auto* table = qobject_cast<QTableView*>(list);
    QHeaderView* header = tree ? tree->header() : table ? table->horizontalHeader() : nullptr;
    const QModelIndex root = list->rootIndex();

    // Columns in the order the header shows them; hidden or zero-width ones are not seen.
    QList<int> columns;
    if (header) {
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical) && header->sectionSize(logical) > 0)
                columns << logical;
        }
    } else {
        for (int c = 0; c < model->columnCount(root); ++c)
            columns << c;
    }

    QList<bool> headerRight;
    for (int c : columns) {
        t.captions << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        t.widths << (header ? header->sectionSize(c) : list->sizeHintForColumn(c));
        headerRight << bool(alignmentOf(model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole)) & Qt::AlignRight);
    }

    for (int r = 0; r < model->rowCount(root); ++r) {
        if ((tree && tree->isRowHidden(r, root)) || (table && table->isRowHidden(r)))
            continue;
        QStringList texts;
        QList<bool> right;
        for (int i = 0; i < columns.size(); ++i) {
            const QModelIndex index = model->index(r, columns[i], root);
            texts << index.data(Qt::DisplayRole).toString();
            // A cell's own alignment wins over its column's.
            const QVariant own = index.data(Qt::TextAlignmentRole);
            right << (own.isValid() ? bool(alignmentOf(own) & Qt::AlignRight) : headerRight[i]);
        }
        t.rows << texts;
        t.rightAligned << right;
    }
    return t;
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

// The table as a workbook in *bytes; returns an error text, empty on success.
QString xlsxBytes(const ShownTable& t, QByteArray* bytes)
{
    // The library writes to a file by name: a private temporary one.
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/kelvo-export-XXXXXX.xlsx"));
    if (!temp.open())
        return temp.errorString();
    temp.close();
    const QByteArray fileName = QFile::encodeName(temp.fileName());
    lxw_workbook* book = workbook_new(fileName.constData());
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
    for (int r = 0; r < t.rows.size() && error == LXW_NO_ERROR; ++r) {
        const QStringList& row = t.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            const QString& text = row[c];
            int decimals = 0;
            if (text.isEmpty())
                continue;
            if (t.rightAligned[r][c] && isPlainNumber(text, &decimals))
                check(worksheet_write_number(sheet, r + 1, c, text.toDouble(), formatFor(decimals)));
            else
                check(worksheet_write_string(sheet, r + 1, c, text.toUtf8().constData(), nullptr));
        }
    }
    const lxw_error closed = workbook_close(book); // writes the file and frees the book
    if (error != LXW_NO_ERROR)
        return xlsxError(error);
    if (closed != LXW_NO_ERROR)
        return xlsxError(closed);
    if (!temp.open())
        return temp.errorString();
    *bytes = temp.readAll();
    return QString();
}

QString csvField(const QString& text)
{
    static const QRegularExpression special(QStringLiteral("[\",\\r\\n]|^\\s|\\s$"));
    if (!text.contains(special))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray csvBytes(const ShownTable& t)
{
    QByteArray bytes("\xEF\xBB\xBF");
    auto addLine = [&](const QStringList& fields) {
        QStringList out;
        for (const QString& f : fields)
            out << csvField(f);
        bytes += out.join(QLatin1Char(',')).toUtf8() + "\r\n";
    };
    addLine(t.captions);
    for (const QStringList& row : t.rows)
        addLine(row);
    return bytes;
}

// Writes through a temporary file beside the target that replaces it only
// when complete. Returns an error text, empty on success.
QString saveBytes(const QString& target, const QByteArray& bytes)
{
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return QString();
}

QString suggestedName(QAbstractItemView* list)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
    QString name = list->window() ? list->window()->windowTitle() : QString();
    name = name.remove(unsafe).trimmed();
    return name.isEmpty() ? QStringLiteral("导出") : name;
}

} // namespace

QString ExportListView(QAbstractItemView* list)
{
    if (!list)
        return QString();
    // The next export starts where the last one saved.
    static QString lastDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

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

    const ShownTable table = shownTable(list);
    QByteArray bytes;
    QString error;
    if (csv)
        bytes = csvBytes(table);
    else
        error = xlsxBytes(table, &bytes);
    if (error.isEmpty())
        error = saveBytes(path, bytes);
    if (!error.isEmpty()) {
        InfoBox(QStringLiteral("导出失败：") + QDir::toNativeSeparators(path) + QLatin1Char('\n') + error);
        return QString();
    }
    lastDir = QFileInfo(path).absolutePath();
    InfoBox(QStringLiteral("导出完成，文件保存在：\n") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    return path;
}
