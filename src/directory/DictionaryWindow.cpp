#include "directory/DictionaryWindow.h"
#include "core/ShareDM.h"

#include "core/ListModel.h"
#include "core/MessageBoxes.h"
#include "directory/DictionaryEditDialog.h"
#include "ui/FlatButton.h"
#include "ui/ListBinding.h"
#include "ui/ListExport.h"
#include "ui/NoMinimise.h"
#include "ui/SharedPictures.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

DictionaryWindow::DictionaryWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form_AA_BaseInfo"));
    setWindowTitle(QStringLiteral("系统字典"));
    QFont base = font();
    base.setPixelSize(12);
    setFont(base);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    auto button = [this, bar](const QString& text, const char* name) {
        QToolButton* b = ui::NewFlatButton(this, text, name);
        bar->addWidget(b);
        return b;
    };
    SpBtAdd = button(QStringLiteral("新增"), "SpBtAdd");
    SpBtEdit = button(QStringLiteral("修改"), "SpBtEdit");
    SpBtDelete = button(QStringLiteral("删除"), "SpBtDelete");
    bar->addStretch(1);
    SpBtClose = button(QStringLiteral("退出"), "SpBtClose");
    layout->addLayout(bar);

    auto* body = new QHBoxLayout;
    dictionaryTree = new QTreeWidget(this);
    dictionaryTree->setObjectName(QStringLiteral("TreeView1"));
    dictionaryTree->setHeaderHidden(true);
    dictionaryTree->setFixedWidth(145);
    dictionaryTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dictionaryTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const DictionaryDescription& d : Dictionaries()) {
        auto* node = new QTreeWidgetItem(dictionaryTree, {d.nodeText});
        if (TheSharedPictures) {
            QIcon icon(TheSharedPictures->treeImages.images.value(0));
            icon.addPixmap(TheSharedPictures->treeImages.images.value(1), QIcon::Selected);
            node->setIcon(0, icon);
        }
    }
    body->addWidget(dictionaryTree);

    entryView = new QTableView(this);
    entryView->setObjectName(QStringLiteral("ListView1"));
    entryView->setToolTip(QStringLiteral("单击右键操作"));
    entryView->setContextMenuPolicy(Qt::CustomContextMenu);
    body->addWidget(entryView, 1);
    layout->addLayout(body, 1);

    Model = new ListModel(this);
    List = new ListBinding(entryView, Model, QStringLiteral("entrykey"), 1);

    entryMenu = new QMenu(this);
    entryMenu->setObjectName(QStringLiteral("PopupMenu1"));
    List->addListItems(
        entryMenu, this, [this] { LoadList(); }, false);
    DeleteAllItem = entryMenu->addAction(QStringLiteral("全部删除"));
    DeleteAllItem->setObjectName(QStringLiteral("DeleteAllItem"));
    entryMenu->addSeparator();
    ExportItem = entryMenu->addAction(QStringLiteral("导出Excel"));
    ExportItem->setObjectName(QStringLiteral("ExportItem"));

    connect(DeleteAllItem, &QAction::triggered, this, &DictionaryWindow::DeleteAll);
    connect(ExportItem, &QAction::triggered, this, [this] {
        Model->fetchAll();
        ui::ExportListView(entryView);
    });
    connect(entryView, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { entryMenu->popup(entryView->viewport()->mapToGlobal(at)); });
    connect(entryView, &QTableView::doubleClicked, this, &DictionaryWindow::EditEntry);
    connect(dictionaryTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { NodeClicked(node); });
    connect(SpBtAdd, &QToolButton::clicked, this, &DictionaryWindow::AddEntry);
    connect(SpBtEdit, &QToolButton::clicked, this, &DictionaryWindow::EditEntry);
    connect(SpBtDelete, &QToolButton::clicked, this, &DictionaryWindow::DeleteEntry);
    connect(SpBtClose, &QToolButton::clicked, this, &QDialog::reject);

    resize(422, 473);
    setMinimumSize(422, 473);
    ui::KeepFromMinimising(this);
}

void DictionaryWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    if (QTreeWidgetItem* first = dictionaryTree->topLevelItem(0)) {
        dictionaryTree->setCurrentItem(first);
        NodeClicked(first);
    }
    entryView->setFocus();
}

void DictionaryWindow::NodeClicked(QTreeWidgetItem* node)
{
    if (!node)
        return;
    Description = DictionaryOf(node->text(0));
    Model->setColumns({{Description.nameColumn, QStringLiteral("名称"), 120, false},
                          {QStringLiteral("namecode"), QStringLiteral("助记码"), 100, false}},
        {QStringLiteral("entrykey")});
    LoadList();
}

void DictionaryWindow::LoadList()
{
    if (Description.table.isEmpty())
        return;
    entryView->setUpdatesEnabled(false);
    // a failed read keeps the old rows
    Model->load(DictionaryListStatement(Description), QString());
    List->afterLoad();
    entryView->setUpdatesEnabled(true);
}

void DictionaryWindow::openEditor(bool editMode)
{
    DictionaryEditDialog dialog(List, Description, this);
    dialog.EditMode = editMode;
    dialog.exec();
}

void DictionaryWindow::AddEntry()
{
    if (!Description.table.isEmpty())
        openEditor(false);
}

void DictionaryWindow::EditEntry()
{
    if (List->selectedRow() >= 0)
        openEditor(true);
}

void DictionaryWindow::DeleteEntry()
{
    const int row = List->selectedRow();
    if (row < 0)
        return;
    if (!AskYesNo(QStringLiteral("是否确定删除数据？")))
        return;
    if (!DeleteDictionaryEntry(
            ProgramConnection(), Description, Model->hidden(row, QStringLiteral("entrykey")).toInt())) {
        InfoBox(QStringLiteral("删除失败！"));
        return;
    }
    Model->removeRowsAt({row});
    List->afterDelete();
}

void DictionaryWindow::DeleteAll()
{
    if (Model->rowCount() == 0)
        return;
    if (!AskYesNo(QStringLiteral("是否确定删除所有数据？")))
        return;
    if (!DeleteAllDictionaryEntries(ProgramConnection(), Description)) {
        InfoBox(QStringLiteral("删除失败！"));
        return;
    }
    LoadList();
}
