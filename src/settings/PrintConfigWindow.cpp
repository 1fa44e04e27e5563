/*
 * A fixed-size dialog shows the print styles in a grid and runs one action per button on the
 * current row. The first show reads the list; a successful add, change, import or delete reads it
 * again through LoadList, which finds a style by its RecID. Actions take the row's values from the
 * loaded model through selected(), so they work on what the grid shows, and leave file and
 * database work to the store and printing functions. The edit dialog reports back through its
 * Saved members, which are read after exec() returns.
 */
#include "settings/PrintConfigWindow.h"
#include "core/ShareDM.h"

#include "core/FileDialogs.h"
#include "core/ListModel.h"
#include "core/MessageBoxes.h"
#include "core/Installation.h"
#include "printing/PrintBill.h"
#include "printing/StationPrintSettings.h"
#include "printing/TemplateCheck.h"
#include "settings/PrintStyleEditDialog.h"
#include "store/PrintStyleStore.h"
#include "ui/ListBinding.h"
#include "ui/NoMinimise.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The styles' grid tints the rows of odd record number (the first, the
// third, …), where the other lists tint every second row.
class StyleListModel : public ListModel {
public:
    using ListModel::ListModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the background role is answered here. An empty QVariant leaves the row to the
        // view's own background, so row indexes 0, 2 and 4 (records 1, 3 and 5) are tinted and 1
        // and 3 are not.
        if (role == Qt::BackgroundRole && index.isValid())
            return index.row() % 2 == 0 ? QVariant(QColor(231, 242, 245)) : QVariant();
        return ListModel::data(index, role);
    }
};

// Shared by the import and the export dialog. Both spellings are listed because file name matching
// can be case-sensitive.
const QString Filter = QStringLiteral("*.fr3 (*.fr3 *.FR3)");

// Warnings shown at once after an import: enough to read, the rest counted.
QString ImportWarningText(const QStringList& warnings)
{
    constexpr int Shown = 15;
    QString text = QStringLiteral("导入的报表有以下提示：");
    // The loop ends at whichever comes first, the end of the list or Shown lines. With 17 warnings
    // it writes 15 lines and the text below then counts the other 2; with 15 or fewer no count is
    // added.
    for (int i = 0; i < warnings.size() && i < Shown; ++i)
        text += QStringLiteral("\n") + warnings.at(i);
    if (warnings.size() > Shown)
        text += QStringLiteral("\n…另有 %1 条").arg(warnings.size() - Shown);
    return text;
}

} // namespace

// Builds the widgets and connections only; the list is not read until showEvent.
// CustomizeWindowHint with the title, system menu and close hints leaves out the minimise and
// maximise buttons.
PrintConfigWindow::PrintConfigWindow(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form_PR_PrintConfig"));
    ui::KeepFromMinimising(this);
    setWindowTitle(QStringLiteral("打印配置"));
    setFixedSize(520, 330);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    styleView = new QTableView(this);
    styleView->setObjectName(QStringLiteral("DBGridEh6"));
    layout->addWidget(styleView, 1);

    styleList = new StyleListModel(this);
    styleList->setObjectName(QStringLiteral("ADOQuery1"));
    List = new ListBinding(styleView, styleList, QStringLiteral("RecID"), 0, ListBinding::Selection::Navy);
    // The first list gives the visible columns, the second the fields that are loaded but not
    // shown. selected() knows the hidden ones by name, so a field added to the second list must be
    // added there too, or it reads as empty.
    styleList->setColumns({{QStringLiteral("stylename"), QStringLiteral("样式名称"), 110, false},
                              {QStringLiteral("MydefineName"), QStringLiteral("自定义标题"), 70, false},
                              {QStringLiteral("PrintFile"), QStringLiteral("打印文件"), 90, false},
                              {QStringLiteral("defaultmark"), QStringLiteral("默认样式"), 60, false}},
        {QStringLiteral("RecID"), QStringLiteral("defaultstyle"), QStringLiteral("curno")});
    // The selected row: white on blue.
    QPalette palette = styleView->palette();
    // Inactive is set as well as Active so that the selected row keeps its colours while another
    // window, such as the edit dialog, is in front.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor(49, 106, 197));
        palette.setColor(group, QPalette::HighlightedText, QColor(Qt::white));
    }
    styleView->setPalette(palette);
    // The order is the list's own: "默认样式" first.
    disconnect(styleView->horizontalHeader(), &QHeaderView::sectionClicked, List, nullptr);
    // Stops the header from reacting to clicks at all, so it does not look pressable now that a
    // click no longer sorts.
    styleView->horizontalHeader()->setSectionsClickable(false);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    auto button = [this, buttons](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the grid
        // could then press one of them.
        b->setAutoDefault(false);
        b->setFixedSize(110, 30);
        buttons->addWidget(b);
        return b;
    };
    editReportButton = button(QStringLiteral("编辑报表"), "BitBtn1");
    newStyleButton = button(QStringLiteral("新增样式"), "BitBtn2");
    changeStyleButton = button(QStringLiteral("修改样式"), "BitBtn3");
    importButton = button(QStringLiteral("导入计量单"), "BitBtn4");
    exportButton = button(QStringLiteral("导出样式"), "BitBtn5");
    restoreSampleButton = button(QStringLiteral("恢复默认样式"), "BitBtn6");
    deleteButton = button(QStringLiteral("删除样式"), "BitBtn7");
    // The stretch takes the spare height, which keeps the exit button at the bottom, apart from
    // the actions.
    buttons->addStretch(1);
    exitButton = button(QStringLiteral("退出(&C)"), "BitBtn8");
    layout->addLayout(buttons);

    connect(editReportButton, &QPushButton::clicked, this, &PrintConfigWindow::EditReport);
    connect(newStyleButton, &QPushButton::clicked, this, &PrintConfigWindow::AddStyle);
    connect(changeStyleButton, &QPushButton::clicked, this, &PrintConfigWindow::ChangeStyle);
    connect(importButton, &QPushButton::clicked, this, &PrintConfigWindow::ImportStyle);
    connect(exportButton, &QPushButton::clicked, this, &PrintConfigWindow::ExportStyle);
    connect(restoreSampleButton, &QPushButton::clicked, this, &PrintConfigWindow::RestoreStyle);
    connect(deleteButton, &QPushButton::clicked, this, &PrintConfigWindow::DeleteStyle);
    // Closing has nothing to save or undo: each action has written its own result by the time it
    // returns.
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void PrintConfigWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event can come more than once in a window's life. Only the first one places the
    // window and loads the list, so a later one keeps the position and the selected row.
    if (shown_)
        return;
    shown_ = true;
    // Both centres are subtracted to get the top left corner. For 520 x 330 the window's own
    // centre is (259, 164); on an available area of 1920 x 1040 at the origin the centre is (959,
    // 519), so the window goes to (700, 355).
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    LoadList();
    styleView->setFocus();
}

void PrintConfigWindow::LoadList(int recId)
{
    QString error;
    // A failed read is reported but does not end the function: the binding is still brought in
    // line with whatever the model now holds.
    if (!styleList->load(PrintStyleListSql(), QString(), &error) && !error.isEmpty())
        InfoBox(error);
    // Must come before the search below, which looks only at rows the model already holds.
    styleList->fetchAll();
    List->afterLoad();
    // With recId 0 the loop body never runs, and an id that is not found changes nothing; in both
    // cases the selection stays as afterLoad() left it.
    for (int row = 0; recId > 0 && row < styleList->rowCount(); ++row) {
        if (styleList->hidden(row, QStringLiteral("RecID")).toInt() == recId) {
            List->selectRow(row);
            break;
        }
    }
}

int PrintConfigWindow::selectedRow() const
{
    if (styleList->rowCount() == 0)
        return -1;
    // Like the grid's current record: there is one whenever there are rows.
    const int row = List->selectedRow();
    return row >= 0 ? row : 0;
}

// Reads one field of the current row as text: hidden fields by name, visible ones by searching the
// columns for their index. An empty list and an unknown field name both give an empty string, so a
// misspelt name shows up as a missing value and not as an error.
QString PrintConfigWindow::selected(const QString& field) const
{
    const int row = selectedRow();
    if (row < 0)
        return {};
    if (field == QLatin1String("RecID") || field == QLatin1String("defaultstyle") || field == QLatin1String("curno"))
        return styleList->hidden(row, field);
    const QList<ListColumn>& columns = styleList->columns();
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].field == field)
            return styleList->text(row, c);
    return {};
}

void PrintConfigWindow::EditReport()
{
    if (selectedRow() < 0)
        return;
    const QString printFile = selected(QStringLiteral("PrintFile"));
    if (printFile.isEmpty()) {
        InfoBox(QStringLiteral("请选择您要编辑的报表！"));
        return;
    }
    const QString path = StyleFilePath(printFile);
    // The row can name a file that is no longer on the disk, so the file itself is checked before
    // the designer is opened.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        InfoBox(printing::MissingTemplateMessage());
        return;
    }
    // The first argument asks for design mode, and the RecID tells which style's file to open.
    printing::PrintBill(true, 0, QString(), selected(QStringLiteral("RecID")).toInt());
}

void PrintConfigWindow::AddStyle()
{
    // Type code -1 with no source file makes the dialog build the new style from the sample
    // template.
    PrintStyleEditDialog dialog(PrintStyleEditDialog::Mode::New, -1, QString(), PrintStyleRow(), this);
    dialog.exec();
    if (dialog.Saved)
        LoadList(dialog.SavedRecId);
}

void PrintConfigWindow::ChangeStyle()
{
    if (selectedRow() < 0)
        return;
    // The dialog gets a copy of the row as the grid shows it, hidden fields included. Numbers
    // arrive as text, and text that is no number becomes 0.
    PrintStyleRow style;
    style.recId = selected(QStringLiteral("RecID")).toInt();
    style.styleName = selected(QStringLiteral("stylename"));
    style.titleName = selected(QStringLiteral("MydefineName"));
    style.printFile = selected(QStringLiteral("PrintFile"));
    style.defaultStyle = selected(QStringLiteral("defaultstyle")).toInt() != 0;
    style.curNo = selected(QStringLiteral("curno")).toInt();
    PrintStyleEditDialog dialog(PrintStyleEditDialog::Mode::Change, -1, QString(), style, this);
    dialog.exec();
    // A change keeps the RecID, so the id read before the dialog opened still finds the row after
    // the reload, even if its position has moved.
    if (dialog.Saved)
        LoadList(style.recId);
}

void PrintConfigWindow::ImportStyle()
{
    const std::optional<FileChoice> choice
        = fileDialogs().openFile(this, FileRequest{QStringLiteral("导入计量单"), QString(), {Filter}});
    // Cancelling the file dialog and an empty name are treated alike: nothing happens and no
    // message appears.
    if (!choice || choice->fileName.isEmpty())
        return;
    // Tried before anything is copied: a file the engine cannot load is
    // refused with the engine's reason.
    const TemplateCheck check = CheckTemplateFile(choice->fileName);
    if (!check.ok) {
        InfoBox(check.message);
        return;
    }
    // Type code 1 makes the dialog take the chosen file as the source of the new style. Cancelling
    // it ends the import before any warning is shown.
    PrintStyleEditDialog dialog(PrintStyleEditDialog::Mode::New, 1, choice->fileName, PrintStyleRow(), this);
    dialog.exec();
    if (!dialog.Saved)
        return;
    LoadList(dialog.SavedRecId);
    if (!check.warnings.isEmpty()) {
        // Shown here once: the first print of the copy does not show them
        // again, the system log keeps them.
        const QString copy = StyleFilePath(dialog.SavedPrintFile);
        // The warnings were found in the chosen file but are logged under the path of the style's
        // own copy, because that is the file later prints load.
        printing::LogTemplateWarnings(copy, printing::NewTemplateWarnings(copy, check.warnings));
        InfoBox(ImportWarningText(check.warnings));
    }
}

void PrintConfigWindow::ExportStyle()
{
    if (selectedRow() < 0)
        return;
    // The suggested file name is derived from the style's name, not from its PrintFile.
    const std::optional<FileChoice> choice = fileDialogs().saveFile(
        this, FileRequest{QStringLiteral("导出样式"), ExportFileName(selected(QStringLiteral("stylename"))), {Filter}});
    if (!choice || choice->fileName.isEmpty())
        return;
    InfoBox(ExportStyleFile(selected(QStringLiteral("PrintFile")), choice->fileName) ? QStringLiteral("导出成功！")
                                                                                     : QStringLiteral("导出失败！"));
}

void PrintConfigWindow::RestoreStyle()
{
    if (selectedRow() < 0)
        return;
    const QString printFile = selected(QStringLiteral("PrintFile"));
    if (printFile.isEmpty()) {
        InfoBox(QStringLiteral("请选择您要恢复的报表！"));
        return;
    }
    // NoSample is kept apart from Failed: it means there was no sample to restore from, so the
    // user gets the missing template message.
    switch (RestoreSampleTemplate(printFile)) {
    case RestoreResult::Restored:
        InfoBox(QStringLiteral("恢复成功！"));
        break;
    case RestoreResult::Failed:
        InfoBox(QStringLiteral("恢复失败！"));
        break;
    case RestoreResult::NoSample:
        InfoBox(printing::MissingTemplateMessage());
        break;
    }
}

void PrintConfigWindow::DeleteStyle()
{
    // The position is kept as well as the id, since it decides which row is selected after the
    // reload.
    const int row = selectedRow();
    if (row < 0)
        return;
    if (!AskYesNo(QStringLiteral("是否确定删除？")))
        return;
    QString reason;
    // Read before the deletion because the station settings below are still filed under this id.
    const int recId = selected(QStringLiteral("RecID")).toInt();
    if (!DeletePrintStyle(ProgramConnection(), recId, selected(QStringLiteral("PrintFile")), &reason)) {
        InfoBox(reason.isEmpty() ? QStringLiteral("删除失败！") : QStringLiteral("删除失败！\n") + reason);
        return;
    }
    // this computer's settings of the style go with it (other stations'
    // name a style that is no more, and are never read again)
    try {
        // The style is already deleted here, so a failure to clean up the local settings is only
        // logged and the list is still reloaded.
        printing::ForgetStationPrintSettings(installation().programDir, recId);
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
    LoadList();
    // Selects the row that moved into the deleted one's place, or the new last row. With 5 rows,
    // deleting index 1 selects index 1 again, while deleting index 4 leaves 4 rows and selects
    // index 3.
    List->selectRow(qMin(row, styleList->rowCount() - 1));
}
