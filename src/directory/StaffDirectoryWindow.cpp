#include "directory/StaffDirectoryWindow.h"
#include "core/ShareDM.h"

#include "core/ListModel.h"
#include "core/MessageBoxes.h"
#include "directory/StaffEditDialog.h"
#include "shell/MainWindow.h"
#include "store/Rights.h"
#include "store/StaffStore.h"
#include "ui/ChildWindow.h"
#include "ui/FlatButton.h"
#include "ui/ListBinding.h"
#include "ui/ListExport.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

QString StaffDirectoryWindow::Caption() { return QStringLiteral("员工目录"); }

StaffDirectoryWindow::StaffDirectoryWindow(QWidget* parent) : QWidget(parent)
{
    ui::SetUpChildWindow(this, QStringLiteral("Form_AA_Staff"), Caption(), QSize(430, 500));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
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

    staffView = new QTableView(this);
    staffView->setObjectName(QStringLiteral("ListView1"));
    staffView->setToolTip(QStringLiteral("单击右键操作"));
    staffView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(staffView, 1);

    Model = new ListModel(this);
    List = new ListBinding(staffView, Model, QStringLiteral("staffid"), 1);
    Model->setColumns({{QStringLiteral("tablecode"), QStringLiteral("编号"), 160, false},
                          {QStringLiteral("name"), QStringLiteral("姓名"), 200, false},
                          {QStringLiteral("namecode"), QStringLiteral("助记码"), 100, false},
                          {QStringLiteral("type"), QStringLiteral("类型"), 200, false}},
        {QStringLiteral("staffid"), QStringLiteral("loginflag")});
    layout->addWidget(List->createStatusBar(this, false));

    staffMenu = new QMenu(this);
    staffMenu->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const QString& text, const char* name) { return ui::AddNamedItem(staffMenu, text, name); };
    List->addListItems(
        staffMenu, this, [this] { LoadList(); }, false);
    DeleteAllItem = item(QStringLiteral("全部删除"), "DeleteAllItem");
    DeleteAllItem->setVisible(false); // operators are deleted one by one
    staffMenu->addSeparator();
    ExportItem = item(QStringLiteral("导出Excel"), "ExportItem");
    staffMenu->addSeparator();
    ClearPasswordItem = item(QStringLiteral("清除密码"), "ClearPasswordItem");

    connect(ExportItem, &QAction::triggered, this, &StaffDirectoryWindow::ExportList);
    connect(ClearPasswordItem, &QAction::triggered, this, &StaffDirectoryWindow::ClearPassword);
    connect(staffView, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { staffMenu->popup(staffView->viewport()->mapToGlobal(at)); });
    connect(staffView, &QTableView::doubleClicked, this, &StaffDirectoryWindow::EditStaff);
    connect(SpBtAdd, &QToolButton::clicked, this, &StaffDirectoryWindow::AddStaff);
    connect(SpBtEdit, &QToolButton::clicked, this, &StaffDirectoryWindow::EditStaff);
    connect(SpBtDelete, &QToolButton::clicked, this, &StaffDirectoryWindow::DeleteStaff);
    connect(SpBtClose, &QToolButton::clicked, this, [this] { shell::CloseChildForm(this); });
}

void StaffDirectoryWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    LoadList();
    staffView->setFocus();
}

void StaffDirectoryWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        shell::CloseChildForm(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void StaffDirectoryWindow::LoadList()
{
    staffView->setUpdatesEnabled(false);
    // a failed read keeps the old rows
    Model->load(StaffListStatement(), StaffCountStatement());
    List->afterLoad();
    staffView->setUpdatesEnabled(true);
}

void StaffDirectoryWindow::openEditor(bool editMode)
{
    StaffEditDialog dialog(List, this);
    dialog.StaffEditMode = editMode;
    dialog.exec();
}

void StaffDirectoryWindow::AddStaff()
{
    if (!RequireAdministrator())
        return;
    openEditor(false);
}

void StaffDirectoryWindow::EditStaff()
{
    if (List->selectedRow() < 0 || !RequireAdministrator())
        return;
    openEditor(true);
}

void StaffDirectoryWindow::DeleteStaff()
{
    const int row = List->selectedRow();
    if (row < 0)
        return;
    const QString key = Model->hidden(row, QStringLiteral("staffid"));
    if (key == QLatin1String("1"))
        return; // the first operator is never deleted
    if (!RequireAdministrator())
        return;
    if (!AskYesNo(QStringLiteral("是否确定删除数据？")))
        return;
    QString reason;
    switch (DeleteOperator(ProgramConnection(), key.toInt(), &reason)) {
    case StaffDeleteResult::Deleted:
        Model->removeRowsAt({row});
        List->afterDelete();
        List->writePanels(true);
        break;
    case StaffDeleteResult::Protected:
        break;
    case StaffDeleteResult::LastAdministrator:
        InfoBox(LastAdministratorDeleteMessage());
        break;
    case StaffDeleteResult::Failed:
        InfoBox(reason.isEmpty() ? QStringLiteral("删除失败！") : QStringLiteral("删除失败！\n") + reason);
        break;
    }
}

void StaffDirectoryWindow::ExportList()
{
    if (!RequireAdministrator())
        return;
    Model->fetchAll();
    ui::ExportListView(staffView);
}

void StaffDirectoryWindow::ClearPassword()
{
    const int row = List->selectedRow();
    if (row < 0 || !RequireAdministrator())
        return;
    const QString name = Model->text(row, 1);
    if (!AskYesNo(QStringLiteral("是否确定清除员工“") + name
            + QStringLiteral("”的登陆密码？\r\n清除后该员工登陆时不需要密码，请让其登陆后立即设置新密码。")))
        return;
    QString reason;
    if (ClearOperatorPassword(ProgramConnection(), Model->hidden(row, QStringLiteral("staffid")).toInt(), &reason))
        InfoBox(QStringLiteral("已清除员工“") + name + QStringLiteral("”的登陆密码。"));
    else
        InfoBox(QStringLiteral("清除密码失败！\n") + reason);
}
