#include "directory/VehicleWindow.h"

#include "core/ListModel.h"
#include "core/MessageBoxes.h"
#include "core/ShareDM.h"
#include "db/DbError.h"
#include "directory/VehicleEditDialog.h"
#include "shell/MainCommands.h"
#include "shell/MainWindow.h"
#include "store/VehicleStore.h"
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

namespace {

const QString EditRight = QStringLiteral("EditVehicle");

} // namespace

QString VehicleWindow::Caption() { return QStringLiteral("车辆信息"); }
QString VehicleWindow::MenuEntry() { return QStringLiteral("N57"); }

VehicleWindow::VehicleWindow(QWidget* parent) : QWidget(parent)
{
    ui::SetUpChildWindow(this, QStringLiteral("Form_AA_Vehicle"), Caption(), QSize(835, 500));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    auto* top = new QHBoxLayout;
    addButton = ui::NewFlatButton(this, QStringLiteral("新增"), "SpBtAdd");
    changeButton = ui::NewFlatButton(this, QStringLiteral("修改"), "SpBtEdit");
    deleteButton = ui::NewFlatButton(this, QStringLiteral("删除"), "SpBtDelete");
    exportButton = ui::NewFlatButton(this, QStringLiteral("导出Excel"), "exportButton");
    exitButton = ui::NewFlatButton(this, QStringLiteral("退出"), "SpBtClose");
    for (QToolButton* b : {addButton, changeButton, deleteButton, exportButton})
        top->addWidget(b);
    top->addStretch(1);
    top->addWidget(exitButton);
    layout->addLayout(top);

    vehicleView = new QTableView(this);
    vehicleView->setObjectName(QStringLiteral("ListView1"));
    vehicleView->setToolTip(QStringLiteral("单击右键操作"));
    vehicleView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(vehicleView, 1);

    Model = new ListModel(this);
    List = new ListBinding(vehicleView, Model, QStringLiteral("vehicleid"), 1);
    Model->setColumns({{QStringLiteral("carno"), QStringLiteral("车号"), 110, false},
                          {QStringLiteral("tareweight"), QStringLiteral("存皮重"), 80, true},
                          {QStringLiteral("taretime"), QStringLiteral("皮重时间"), 140, false},
                          {QStringLiteral("tareunit"), QStringLiteral("计量站"), 100, false},
                          {QStringLiteral("goodsname"), QStringLiteral("常运货物"), 120, false},
                          {QStringLiteral("goodscompanyname"), QStringLiteral("货主单位"), 150, false},
                          {QStringLiteral("transportname"), QStringLiteral("运输单位"), 150, false}},
        {QStringLiteral("vehicleid")});
    layout->addWidget(List->createStatusBar(this, false));

    vehicleMenu = new QMenu(this);
    vehicleMenu->setObjectName(QStringLiteral("PopupMenu1"));
    List->addListItems(
        vehicleMenu, this, [this] { LoadList(); }, false);
    vehicleMenu->addSeparator();
    QAction* exportItem = ui::AddNamedItem(vehicleMenu, QStringLiteral("导出Excel"), "ExportItem");

    connect(addButton, &QToolButton::clicked, this, &VehicleWindow::AddVehicle);
    connect(changeButton, &QToolButton::clicked, this, &VehicleWindow::ChangeVehicle);
    connect(vehicleView, &QTableView::doubleClicked, this, &VehicleWindow::ChangeVehicle);
    connect(deleteButton, &QToolButton::clicked, this, &VehicleWindow::DeleteVehicleRow);
    connect(exportButton, &QToolButton::clicked, this, [this] { ui::ExportListView(vehicleView); });
    connect(exportItem, &QAction::triggered, this, [this] { ui::ExportListView(vehicleView); });
    connect(vehicleView, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { vehicleMenu->popup(vehicleView->viewport()->mapToGlobal(at)); });
    connect(exitButton, &QToolButton::clicked, this, [this] { shell::CloseChildForm(this); });
}

void VehicleWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    LoadList();
    vehicleView->setFocus();
}

void VehicleWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        shell::CloseChildForm(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void VehicleWindow::LoadList()
{
    vehicleView->setUpdatesEnabled(false);
    Model->load(VehicleListStatement(), VehicleCountStatement()); // a failed read keeps the old rows
    List->afterLoad();
    vehicleView->setUpdatesEnabled(true);
}

void VehicleWindow::AddVehicle()
{
    if (!shell::MayRunWindowCommand(EditRight))
        return;
    VehicleEditDialog dialog(Vehicle{}, this);
    if (dialog.exec() == QDialog::Accepted)
        LoadList();
}

void VehicleWindow::ChangeVehicle()
{
    const int row = List->selectedRow();
    if (row < 0 || !shell::MayRunWindowCommand(EditRight))
        return;
    std::optional<Vehicle> vehicle;
    try {
        vehicle = LoadVehicle(ProgramConnection(), Model->hidden(row, QStringLiteral("vehicleid")).toInt());
    } catch (const db::DbError& e) {
        InfoBox(e.message());
        return;
    }
    if (!vehicle) {
        InfoBox(QStringLiteral("这辆车已经被删除。"));
        LoadList();
        return;
    }
    VehicleEditDialog dialog(*vehicle, this);
    if (dialog.exec() == QDialog::Accepted)
        LoadList();
}

void VehicleWindow::DeleteVehicleRow()
{
    const int row = List->selectedRow();
    if (row < 0 || !shell::MayRunWindowCommand(EditRight))
        return;
    if (!AskYesNo(QStringLiteral("是否确定删除车辆 %1？").arg(Model->text(row, 0))))
        return;
    const QString error = DeleteVehicle(ProgramConnection(), Model->hidden(row, QStringLiteral("vehicleid")).toInt());
    if (!error.isEmpty())
        InfoBox(QStringLiteral("删除失败！\n") + error);
    LoadList();
}
