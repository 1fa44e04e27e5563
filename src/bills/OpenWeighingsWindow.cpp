#include "bills/OpenWeighingsWindow.h"

#include "base/Clock.h"
#include "base/DateText.h"
#include "bills/WeighingBills.h"
#include "core/ListModel.h"
#include "core/LoggedOperator.h"
#include "core/MessageBoxes.h"
#include "core/ShareDM.h"
#include "db/DbError.h"
#include "shell/MainCommands.h"
#include "shell/MainWindow.h"
#include "store/WeighingStore.h"
#include "ui/ChildWindow.h"
#include "ui/FlatButton.h"
#include "ui/ListBinding.h"
#include "ui/ListExport.h"
#include "ui/PleaseWaitNote.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

QString OpenWeighingsWindow::Caption() { return QStringLiteral("未完成称重"); }
QString OpenWeighingsWindow::MenuEntry() { return QStringLiteral("N56"); }

OpenWeighingsWindow::OpenWeighingsWindow(QWidget* parent) : QWidget(parent)
{
    ui::SetUpChildWindow(this, QStringLiteral("Form_SS_OpenWeighings"), Caption(), QSize(835, 500));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    auto* top = new QHBoxLayout;
    refreshButton = ui::NewFlatButton(this, QStringLiteral("刷新"), "refreshButton");
    completeButton = ui::NewFlatButton(this, QStringLiteral("完成称重"), "completeButton");
    voidButton = ui::NewFlatButton(this, QStringLiteral("作废"), "VoidOpenWeighing");
    exportButton = ui::NewFlatButton(this, QStringLiteral("导出Excel"), "exportButton");
    exitButton = ui::NewFlatButton(this, QStringLiteral("退出"), "exitButton");
    for (QToolButton* b : {refreshButton, completeButton, voidButton, exportButton})
        top->addWidget(b);
    top->addStretch(1);
    top->addWidget(exitButton);
    layout->addLayout(top);

    weighingView = new QTableView(this);
    weighingView->setObjectName(QStringLiteral("ListView1"));
    weighingView->setToolTip(QStringLiteral("单击右键操作"));
    weighingView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(weighingView, 1);

    Model = new ListModel(this);
    List = new ListBinding(weighingView, Model, QStringLiteral("openid"), 1);
    Model->setColumns({{QStringLiteral("carno"), QStringLiteral("车号"), 120, false},
                          {QStringLiteral("firstweight"), QStringLiteral("第一次重量"), 90, true},
                          {QStringLiteral("firsttime"), QStringLiteral("称重时间"), 140, false},
                          {QStringLiteral("unitname"), QStringLiteral("计量站"), 100, false},
                          {QStringLiteral("opname"), QStringLiteral("操作员"), 90, false},
                          {QStringLiteral("firstsource"), QStringLiteral("重量来源"), 70, false},
                          {QStringLiteral("agehours"), QStringLiteral("已等待（小时）"), 100, true}},
        {QStringLiteral("openid")});
    layout->addWidget(List->createStatusBar(this, false));

    weighingMenu = new QMenu(this);
    weighingMenu->setObjectName(QStringLiteral("PopupMenu1"));
    List->addListItems(
        weighingMenu, this, [this] { LoadList(); }, false);
    weighingMenu->addSeparator();
    QAction* completeItem = ui::AddNamedItem(weighingMenu, QStringLiteral("完成称重"), "completeItem");
    QAction* voidItem = ui::AddNamedItem(weighingMenu, QStringLiteral("作废"), "voidItem");
    weighingMenu->addSeparator();
    QAction* exportItem = ui::AddNamedItem(weighingMenu, QStringLiteral("导出Excel"), "ExportItem");

    connect(refreshButton, &QToolButton::clicked, this, &OpenWeighingsWindow::LoadList);
    connect(completeButton, &QToolButton::clicked, this, &OpenWeighingsWindow::CompleteSelected);
    connect(completeItem, &QAction::triggered, this, &OpenWeighingsWindow::CompleteSelected);
    connect(weighingView, &QTableView::doubleClicked, this, &OpenWeighingsWindow::CompleteSelected);
    connect(voidButton, &QToolButton::clicked, this, &OpenWeighingsWindow::VoidSelected);
    connect(voidItem, &QAction::triggered, this, &OpenWeighingsWindow::VoidSelected);
    connect(exportButton, &QToolButton::clicked, this, [this] { ui::ExportListView(weighingView); });
    connect(exportItem, &QAction::triggered, this, [this] { ui::ExportListView(weighingView); });
    connect(weighingView, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { weighingMenu->popup(weighingView->viewport()->mapToGlobal(at)); });
    connect(exitButton, &QToolButton::clicked, this, [this] { shell::CloseChildForm(this); });
}

void OpenWeighingsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    LoadList();
    weighingView->setFocus();
}

void OpenWeighingsWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        shell::CloseChildForm(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void OpenWeighingsWindow::LoadList()
{
    if (ThePleaseWaitNote)
        ThePleaseWaitNote->showNow();
    try {
        db::Connection& connection = ProgramConnection();
        ExpireOpenWeighings(connection, LoadWeighingSettings(connection).openWeighingHours, Now());
        weighingView->setUpdatesEnabled(false);
        // a failed read keeps the old rows; the list is short, so its total is the rows read
        Model->load(OpenWeighingListStatement(connection.onServer()), QString(), {DateTimeToText(Now())});
        List->afterLoad();
        weighingView->setUpdatesEnabled(true);
    } catch (const db::DbError& e) {
        weighingView->setUpdatesEnabled(true);
        if (ThePleaseWaitNote)
            ThePleaseWaitNote->hide();
        InfoBox(e.message());
        return;
    }
    if (ThePleaseWaitNote)
        ThePleaseWaitNote->hide();
}

int OpenWeighingsWindow::selectedId() const
{
    const int row = List->selectedRow();
    return row < 0 ? 0 : Model->hidden(row, QStringLiteral("openid")).toInt();
}

void OpenWeighingsWindow::CompleteSelected()
{
    const int id = selectedId();
    if (id == 0)
        return;
    db::Connection& connection = ProgramConnection();
    std::optional<OpenWeighing> open;
    try {
        open = LoadOpenWeighing(connection, id);
    } catch (const db::DbError& e) {
        InfoBox(e.message());
        return;
    }
    if (!open) {
        InfoBox(QStringLiteral("这次称重已经由其他计量站完成或已作废。"));
        LoadList();
        return;
    }
    const std::optional<QString> weight = InputBox(QStringLiteral("完成称重"),
        QStringLiteral("车号 %1，第一次称重 %2（%3，%4）。\n请输入第二次称重的重量：")
            .arg(open->carNumber, open->first.weight, DateTimeToText(open->first.time), open->station));
    if (!weight || weight->trimmed().isEmpty())
        return;
    BillValues bill;
    bill.texts.insert(QStringLiteral("unitname"), open->station);
    bill.texts.insert(QStringLiteral("opname"), loggedOperator().name);
    const QDateTime now = Now();
    bill.billdate = now.date();
    bill.billtime = now.time();
    const CompletedWeighing done
        = CompleteWeighingIntoBill(connection, *open, bill, Weighing{weight->trimmed(), now, QStringLiteral("手工")});
    if (done.bill.saleId > 0)
        InfoBox(QStringLiteral("称重完成，单据已保存，磅单编号：%1。").arg(done.bill.billCode));
    else
        InfoBox((done.goneBefore ? QString() : QStringLiteral("保存新增失败！\n")) + done.bill.error);
    LoadList();
}

void OpenWeighingsWindow::VoidSelected()
{
    const int id = selectedId();
    if (id == 0 || !shell::MayRunWindowCommand(QStringLiteral("VoidOpenWeighing")))
        return;
    const int row = List->selectedRow();
    const std::optional<QString> reason = InputBox(QStringLiteral("作废"),
        QStringLiteral("作废车号 %1 的第一次称重 %2。\n请输入作废原因：")
            .arg(Model->text(row, 0), Model->text(row, 1)));
    if (!reason)
        return;
    if (reason->trimmed().isEmpty()) {
        InfoBox(QStringLiteral("作废原因不能为空！"));
        return;
    }
    const QString error = VoidOpenWeighing(ProgramConnection(), id, reason->trimmed());
    if (!error.isEmpty())
        InfoBox(QStringLiteral("作废失败！\n") + error);
    LoadList();
}
