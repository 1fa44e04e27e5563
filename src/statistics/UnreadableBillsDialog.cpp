#include "statistics/UnreadableBillsDialog.h"

#include "core/WeightNumbers.h"
#include "ui/FlatButton.h"
#include "ui/ListExport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

UnreadableBillsDialog::UnreadableBillsDialog(const std::vector<UnreadableBill>& bills, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("UnreadableBillsDialog"));
    setWindowTitle(QStringLiteral("无法读数的单据"));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("以下单据的重量或过磅费无法读成数字（红色），统计时不计入合计："), this);
    layout->addWidget(note);

    billModel = new QStandardItemModel(this);
    QStringList headers{QStringLiteral("日期"), QStringLiteral("磅单编号"), QStringLiteral("车号")};
    for (const MaintainedWeight& w : MaintainedWeights())
        headers << QString::fromUtf8(w.caption);
    billModel->setHorizontalHeaderLabels(headers);
    for (const UnreadableBill& b : bills) {
        QList<QStandardItem*> row{
            new QStandardItem(b.billDate), new QStandardItem(b.billCode), new QStandardItem(b.carNo)};
        for (size_t i = 0; i < MaintainedWeights().size(); ++i) {
            auto* cell = new QStandardItem(b.texts.value(int(i)));
            if (b.problems & MaintainedWeights()[i].problemBit)
                cell->setForeground(Qt::red);
            row << cell;
        }
        for (QStandardItem* cell : row)
            cell->setEditable(false);
        billModel->appendRow(row);
    }
    billView = new QTableView(this);
    billView->setObjectName(QStringLiteral("billView"));
    billView->setModel(billModel);
    billView->setSelectionBehavior(QAbstractItemView::SelectRows);
    billView->verticalHeader()->setVisible(false);
    billView->verticalHeader()->setDefaultSectionSize(20);
    billView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    billView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(billView, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("共 %1 张").arg(bills.size()), this));
    buttons->addStretch(1);
    QToolButton* exportButton = ui::NewFlatButton(this, QStringLiteral("导出Excel"), "exportButton");
    QToolButton* exitButton = ui::NewFlatButton(this, QStringLiteral("退出"), "exitButton");
    buttons->addWidget(exportButton);
    buttons->addWidget(exitButton);
    layout->addLayout(buttons);
    connect(exportButton, &QToolButton::clicked, this, [this] { ui::ExportListView(billView); });
    connect(exitButton, &QToolButton::clicked, this, &QDialog::reject);
    resize(760, 420);
}
