#include "bills/BillEditDialog.h"

#include "db/DbError.h"

#include "bills/BillForm.h"
#include "bills/BillStore.h"
#include "core/MessageBoxes.h"
#include "core/ShareDM.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

BillEditDialog::BillEditDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_SS_Edit1"));
    setWindowTitle(QStringLiteral("单据修改"));
    QFont base = font();
    base.setPixelSize(12);
    setFont(base);
    if (ShareDM1)
        MasterQuery1.setConnection(&ShareDM1->ShareConn);

    const BillWindowFrame frame = BuildBillWindow(this);
    Form = frame.form;
    frame.bottomBar->addStretch(1);
    BitBtn1 = AddBarButton(frame, QStringLiteral("保存修改(&S)"), "BitBtn1");
    BitBtn2 = AddBarButton(frame, QStringLiteral("取消(&C)"), "BitBtn2");
    resize(minimumSize());

    connect(BitBtn1, &QPushButton::clicked, this, &BillEditDialog::SaveChanges);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects too
    Form->chainEnter([this]() -> QWidget* { return BitBtn1; });
}

void BillEditDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    if (!LoadBill())
        QTimer::singleShot(0, this, &QDialog::reject); // closes once it is up
}

bool BillEditDialog::LoadBill()
{
    Form->setStationNames(LoadStationNames());
    Form->setStaffNames(LoadStaffNames());
    std::optional<BillValues> bill;
    try {
        bill = ::LoadBill(MasterQuery1, EditSaleId);
    } catch (const db::DbError& e) {
        // Only a bill that is not there is "missing"; any other failure says what it is.
        InfoBox(QStringLiteral("读取单据失败：") + e.message());
        return false;
    }
    if (!bill) {
        InfoBox(QStringLiteral("单据不存在或已被删除！"));
        return false;
    }
    loaded_ = *bill;
    Form->setValues(loaded_);
    Form->focusFirstField();
    return true;
}

void BillEditDialog::SaveChanges()
{
    const QString logBillCode = Form->Edit2()->text();
    if (Form->Edit1()->text().isEmpty()) {
        InfoBox(QStringLiteral("车号不能为空！"));
        Form->focusFirstField();
        return;
    }
    QString reason;
    if (!SaveBillChanges(EditSaleId, loaded_, Form->values(), logBillCode, &reason)) {
        InfoBox(QStringLiteral("保存失败！\n") + reason);
        return;
    }
    EditSaved = true;
    accept();
}
