#include "directory/DictionaryWindow.h"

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
        QToolButton* b = NewFlatButton(this, text, name);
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
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setFixedWidth(145);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const DictionaryDescription& d : Dictionaries()) {
        auto* node = new QTreeWidgetItem(TreeView1, {d.nodeText});
        if (TheSharedPictures) {
            QIcon icon(TheSharedPictures->ImgTree.images.value(0));
            icon.addPixmap(TheSharedPictures->ImgTree.images.value(1), QIcon::Selected);
            node->setIcon(0, icon);
        }
    }
    body->addWidget(TreeView1);

    ListView1 = new QTableView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setToolTip(QStringLiteral("单击右键操作"));
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    body->addWidget(ListView1, 1);
    layout->addLayout(body, 1);

    Model = new ListModel(this);
    List = new ListBinding(ListView1, Model, QStringLiteral("entrykey"), 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    List->addListItems(
        PopupMenu1, this, [this] { LoadList(); }, false);
    DeleteAllItem = PopupMenu1->addAction(QStringLiteral("全部删除"));
    DeleteAllItem->setObjectName(QStringLiteral("DeleteAllItem"));
    PopupMenu1->addSeparator();
    ExportItem = PopupMenu1->addAction(QStringLiteral("导出Excel"));
    ExportItem->setObjectName(QStringLiteral("ExportItem"));

    connect(DeleteAllItem, &QAction::triggered, this, &DictionaryWindow::DeleteAll);
    connect(ExportItem, &QAction::triggered, this, [this] {
        Model->fetchAll();
        ExportListView(ListView1);
    });
    connect(ListView1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at)); });
    connect(ListView1, &QTableView::doubleClicked, this, &DictionaryWindow::EditEntry);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { NodeClicked(node); });
    connect(SpBtAdd, &QToolButton::clicked, this, &DictionaryWindow::AddEntry);
    connect(SpBtEdit, &QToolButton::clicked, this, &DictionaryWindow::EditEntry);
    connect(SpBtDelete, &QToolButton::clicked, this, &DictionaryWindow::DeleteEntry);
    connect(SpBtClose, &QToolButton::clicked, this, &QDialog::reject);

    resize(422, 473);
    setMinimumSize(422, 473);
    KeepFromMinimising(this);
}

void DictionaryWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    if (QTreeWidgetItem* first = TreeView1->topLevelItem(0)) {
        TreeView1->setCurrentItem(first);
        NodeClicked(first);
    }
    ListView1->setFocus();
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
    ListView1->setUpdatesEnabled(false);
    // a failed read keeps the old rows
    Model->load(DictionaryListStatement(Description), QString());
    List->afterLoad();
    ListView1->setUpdatesEnabled(true);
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
    if (!DeleteDictionaryEntry(Description, Model->hidden(row, QStringLiteral("entrykey")).toInt())) {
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
    if (!DeleteAllDictionaryEntries(Description)) {
        InfoBox(QStringLiteral("删除失败！"));
        return;
    }
    LoadList();
}
