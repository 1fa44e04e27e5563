#include "bills/SystemLogWindow.h"
#include "core/ShareDM.h"

#include "base/Clock.h"
#include "bills/FailureListDialog.h"
#include "core/ListModel.h"
#include "core/MessageBoxes.h"
#include "shell/MainWindow.h"
#include "ui/BusyWindow.h"
#include "ui/ChildWindow.h"
#include "ui/FlatButton.h"
#include "ui/ListBinding.h"
#include "ui/ListExport.h"
#include "ui/PleaseWaitNote.h"
#include "ui/ProgressNote.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace bills;

QString SystemLogWindow::Caption() { return QStringLiteral("系统日志"); }

SystemLogWindow::SystemLogWindow(QWidget* parent) : QWidget(parent)
{
    ui::SetUpChildWindow(this, QStringLiteral("Form_XT_SysLog"), Caption(), QSize(835, 500));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查询范围："), this));
    periodBox = new QComboBox(this);
    periodBox->setObjectName(QStringLiteral("ComboBox2"));
    periodBox->addItems({QStringLiteral("今日日志"), QStringLiteral("本月日志"), QStringLiteral("全部日志")});
    top->addWidget(periodBox);
    top->addWidget(new QLabel(QStringLiteral("关键词："), this));
    keywordEdit = new QLineEdit(this);
    keywordEdit->setObjectName(QStringLiteral("Edit1"));
    top->addWidget(keywordEdit, 1);
    searchButton = ui::NewFlatButton(this, QStringLiteral("查询"), "SpeedButton3");
    top->addWidget(searchButton);
    top->addStretch(1);
    exitButton = ui::NewFlatButton(this, QStringLiteral("退出"), "SpeedButton2");
    top->addWidget(exitButton);
    layout->addLayout(top);

    logView = new QTableView(this);
    logView->setObjectName(QStringLiteral("ListView1"));
    logView->setToolTip(QStringLiteral("单击右键操作"));
    logView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(logView, 1);

    Model = new ListModel(this);
    Model->setCheckable(true);
    List = new ListBinding(logView, Model, QStringLiteral("logid"), 1);
    Model->setColumns({{QStringLiteral("opname"), QStringLiteral("操作员"), 120, false},
                          {QStringLiteral("opdate"), QStringLiteral("操作时间"), 130, false},
                          {QStringLiteral("billcode"), QStringLiteral("单据编号"), 145, false},
                          {QStringLiteral("opcontent"), QStringLiteral("事件"), 300, false}},
        {QStringLiteral("logid"), QStringLiteral("billcode")});
    layout->addWidget(List->createStatusBar(this, true));

    logMenu = new QMenu(this);
    logMenu->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const QString& text, const char* name) { return ui::AddNamedItem(logMenu, text, name); };
    List->addListItems(logMenu, this, [this] { LoadList(); });
    logMenu->addSeparator();
    DeleteItem = item(QStringLiteral("删除"), "DeleteItem");
    logMenu->addSeparator();
    QAction* exportItem = item(QStringLiteral("导出Excel"), "ExportItem");

    connect(DeleteItem, &QAction::triggered, this, &SystemLogWindow::DeleteRows);
    connect(exportItem, &QAction::triggered, this, [this] { ui::ExportListView(logView); });
    connect(logView, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { logMenu->popup(logView->viewport()->mapToGlobal(at)); });
    connect(exitButton, &QToolButton::clicked, this, [this] { shell::CloseChildForm(this); });
    connect(searchButton, &QToolButton::clicked, this, &SystemLogWindow::Search);
    connect(keywordEdit, &QLineEdit::returnPressed, this, &SystemLogWindow::Search);
    connect(periodBox, &QComboBox::currentIndexChanged, this, [this] { periodChanged(); });
    periodBox->installEventFilter(this);
}

void SystemLogWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    {
        const QSignalBlocker quiet(periodBox);
        periodBox->setCurrentIndex(0);
    }
    Condition = {LogPeriodCondition(LogPeriod::Today, Today()), {}};
    LoadList();
    keywordEdit->setFocus();
}

void SystemLogWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        shell::CloseChildForm(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SystemLogWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == periodBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            keywordEdit->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SystemLogWindow::periodChanged()
{
    Condition = {LogPeriodCondition(LogPeriodOf(periodBox->currentIndex()), Today()), {}};
    LoadList();
    keywordEdit->setFocus();
}

void SystemLogWindow::Search()
{
    Condition
        = LogKeywordCondition(keywordEdit->text()) + LogPeriodSuffix(LogPeriodOf(periodBox->currentIndex()), Today());
    LoadList();
    keywordEdit->setFocus();
    keywordEdit->setCursorPosition(keywordEdit->text().size());
}

void SystemLogWindow::LoadList()
{
    if (ThePleaseWaitNote)
        ThePleaseWaitNote->showNow();
    logView->setUpdatesEnabled(false);
    // a failed read keeps the old rows
    Model->load(LogListStatement(Condition.text), LogCountStatement(Condition.text), Condition.values);
    List->afterLoad();
    logView->setUpdatesEnabled(true);
    if (ThePleaseWaitNote)
        ThePleaseWaitNote->hide();
}

void SystemLogWindow::DeleteRows()
{
    if (List->CheckedCount() == 0 && List->selectedRow() < 0)
        return;
    if (!AskYesNo(QStringLiteral("是否确定删除？")))
        return;
    const QList<int> rows = List->batchRows();
    if (TheProgressNote)
        TheProgressNote->start(int(rows.size()));
    QString failures;
    { // the window takes input again before the failure list opens over it
        const BusyWindow busy(this);
        QList<int> deleted;
        for (auto r = rows.crbegin(); r != rows.crend(); ++r) {
            if (DeleteLogRow(ProgramConnection(), Model->hidden(*r, QStringLiteral("logid")).toInt()).isEmpty())
                deleted << *r;
            else
                failures += Model->hidden(*r, QStringLiteral("billcode")) + QStringLiteral("：删除失败！\r\n");
            if (TheProgressNote)
                TheProgressNote->step();
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        Model->removeRowsAt(deleted);
        List->afterDelete();
    }
    if (TheProgressNote)
        TheProgressNote->hide();
    if (!failures.isEmpty())
        ShowFailureList(failures, this);
}
