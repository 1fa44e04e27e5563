#include "bills/BillLogDialog.h"

#include "core/ListModel.h"
#include "store/BillListStore.h"
#include "ui/FlatButton.h"
#include "ui/ListBinding.h"
#include "ui/ListExport.h"

#include <QHBoxLayout>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

BillLogDialog::BillLogDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_AA_OperatorLog"));
    setWindowTitle(QStringLiteral("操作日志"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    SpBtAdd = ui::NewFlatButton(this, QStringLiteral("导出"), "SpBtAdd");
    SpBtClose = ui::NewFlatButton(this, QStringLiteral("退出"), "SpBtClose");
    top->addWidget(SpBtAdd);
    top->addStretch(1);
    top->addWidget(SpBtClose);
    layout->addLayout(top);
    logView = new QTableView(this);
    logView->setObjectName(QStringLiteral("ListView1"));
    layout->addWidget(logView);
    Model = new ListModel(this);
    List = new ListBinding(logView, Model, QString(), 1, ListBinding::Selection::Navy);
    Model->setColumns({{QStringLiteral("opname"), QStringLiteral("操作员"), 110, false},
                          {QStringLiteral("opdate"), QStringLiteral("操作时间"), 135, false},
                          {QStringLiteral("opcontent"), QStringLiteral("操作事件"), 155, false}},
        {});
    setMinimumSize(430, 500);
    resize(430, 500);

    connect(SpBtAdd, &QToolButton::clicked, this, [this] { ui::ExportListView(logView); });
    connect(SpBtClose, &QToolButton::clicked, this, &QDialog::reject);
}

void BillLogDialog::LoadLog()
{
    logView->setUpdatesEnabled(false);
    // a failed read leaves the list empty and says nothing
    const BoundSql statement = BillLogStatement(LogBillId, LogKind);
    if (!Model->load(statement.text, QString(), statement.values))
        Model->setColumns(Model->columns(), {});
    List->afterLoad();
    logView->setUpdatesEnabled(true);
}

void BillLogDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    LoadLog();
}
