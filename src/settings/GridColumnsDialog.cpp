/*
 * Fills an editable table with the stored column rows of one grid, and on saving reads the cells
 * back into rows, checks them and writes them. LoadGrid runs at the end of construction and again
 * after a restore, so the table then shows what the store holds and edits not yet saved are gone.
 * Saving and restoring both commit the open cell editor first, set Saved once the store call has
 * succeeded, and leave the dialog open with its contents when it fails.
 */
#include "settings/GridColumnsDialog.h"
#include "core/ShareDM.h"

#include "core/MessageBoxes.h"
#include "db/DbError.h"
#include "store/GridConfigStore.h"
#include "ui/GridDelegate.h"
#include "ui/NoMinimise.h"
#include "ui/StorableInput.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QColor EvenRows(231, 242, 245);

} // namespace

GridColumnsDialog::GridColumnsDialog(const QString& gridName, const QString& titlePrefix, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint),
      GridName(gridName)
{
    setObjectName(QStringLiteral("Form_XT_GridConfig"));
    ui::KeepFromMinimising(this);
    setWindowTitle(titlePrefix + QStringLiteral("表格列配置(如不显示某些字段可将宽度设置为-1)"));

    columnGrid = new QTableWidget(this);
    columnGrid->setObjectName(QStringLiteral("StringGrid1"));
    columnGrid->setColumnCount(4);
    columnGrid->setHorizontalHeaderLabels({QStringLiteral("默认列名"), QStringLiteral("自定义列名"),
        QStringLiteral("自定义列宽"), QStringLiteral("自定义顺序")});
    // Only the first three widths hold: the last column is stretched below over whatever room they
    // leave.
    const int widths[] = {65, 100, 70, 70};
    for (int c = 0; c < 4; ++c)
        columnGrid->setColumnWidth(c, widths[c]);
    columnGrid->horizontalHeader()->setStretchLastSection(true);
    columnGrid->verticalHeader()->hide();
    columnGrid->verticalHeader()->setDefaultSectionSize(22);
    columnGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // With every trigger on, merely moving to an editable cell can open its editor, so an editor
    // may well be open when a button is pressed.
    columnGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    columnGrid->setTabKeyNavigation(true);
    delegate_ = new GridDelegate(columnGrid);
    // Every cell editor is a line edit that takes at most 50 characters, numeric columns included;
    // whether a width or position is valid is left to the check on saving.
    delegate_->setEditorFactory([](QWidget* parent, const QModelIndex&) -> QWidget* {
        auto* box = new QLineEdit(parent);
        box->setMaxLength(50);
        ui::DropUnstorableInput(box);
        return box;
    });
    columnGrid->setItemDelegate(delegate_);

    saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName(QStringLiteral("BitBtn1"));
    restoreDefaultsButton = new QPushButton(QStringLiteral("恢复默认"), this);
    restoreDefaultsButton->setObjectName(QStringLiteral("BitBtn2"));
    exitButton = new QPushButton(QStringLiteral("退出"), this);
    exitButton->setObjectName(QStringLiteral("BitBtn3"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed while
    // editing could then trigger one of them.
    for (QPushButton* b : {saveButton, restoreDefaultsButton, exitButton}) {
        b->setAutoDefault(false);
        b->setFixedSize(80, 28);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(columnGrid, 1);
    layout->addLayout(buttons);
    setFixedSize(560, 480); // wide enough for the caption

    connect(saveButton, &QPushButton::clicked, this, &GridColumnsDialog::SaveClick);
    connect(restoreDefaultsButton, &QPushButton::clicked, this, &GridColumnsDialog::RestoreClick);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    LoadGrid();
}

void GridColumnsDialog::LoadGrid()
{
    const QList<GridColumnRow> rows = LoadGridColumns(ProgramConnection(), GridName);
    // Going through zero rows deletes the old items, so a reload starts without leftover cells or
    // a leftover current cell.
    columnGrid->setRowCount(0);
    columnGrid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QString texts[] = {rows[r].defaultCaption, rows[r].caption, rows[r].width, rows[r].position};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c == 0) {
                // the fixed first column: the row's name, not edited
                item->setFlags(Qt::ItemIsEnabled);
                item->setTextAlignment(Qt::AlignCenter);
                item->setBackground(palette().button());
            } else {
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                // Rows count from 0 here, so r = 1, the second row on screen, is the first one
                // tinted.
                if ((r + 1) % 2 == 0)
                    item->setBackground(EvenRows);
            }
            columnGrid->setItem(r, c, item);
        }
    }
    // Column 1 is the first that can be edited; an empty table has no cell to select.
    if (!rows.isEmpty())
        columnGrid->setCurrentCell(0, 1);
}

void GridColumnsDialog::SaveClick()
{
    // Text still in an open editor is not in its item yet and would be missing from the rows
    // gathered below.
    delegate_->commitOpenEditor();
    QList<GridColumnRow> rows;
    for (int r = 0; r < columnGrid->rowCount(); ++r) {
        auto text = [this, r](int c) { return columnGrid->item(r, c) ? columnGrid->item(r, c)->text() : QString(); };
        // The order must match the texts array in LoadGrid: default caption, caption, width,
        // position.
        rows << GridColumnRow{text(0), text(1), text(2), text(3)};
    }
    // An empty string means no problem. Otherwise nothing has been written yet, and the user can
    // correct the cells and save again.
    const QString problem = CheckGridColumns(GridName, rows);
    if (!problem.isEmpty()) {
        InfoBox(problem);
        return;
    }
    const QString error = SaveGridColumns(ProgramConnection(), GridName, rows);
    if (!error.isEmpty()) {
        InfoBox(QStringLiteral("保存失败！\n") + error);
        return;
    }
    Saved = true;
    accept();
}

void GridColumnsDialog::RestoreClick()
{
    delegate_->commitOpenEditor();
    try {
        // A failure arrives here as an exception, where SaveGridColumns returns it as text.
        // Returning early skips the reload, so the edits stay in the table.
        RestoreGridDefaults(ProgramConnection(), GridName);
    } catch (const db::DbError& e) {
        InfoBox(QStringLiteral("恢复失败！\n") + e.message());
        return;
    }
    LoadGrid();
    // The stored columns have already changed, so this stays true however the dialog is closed
    // later.
    Saved = true;
    InfoBox(QStringLiteral("恢复成功！"));
}
