/*
 * Changes one stored bill in a dialog built on the same form as the entry window. The first show
 * fills the lists and reads the bill named by EditSaleId; if that fails, the dialog rejects
 * itself. Saving passes both the values as loaded and the values now in the boxes to
 * SaveBillChanges, and a failed save leaves the dialog open with the input intact.
 */
#include "bills/BillEditDialog.h"

#include "db/DbError.h"

#include "bills/BillForm.h"
#include "core/MessageBoxes.h"
#include "core/ShareDM.h"
#include "store/BillStore.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace bills;

BillEditDialog::BillEditDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_SS_Edit1"));
    setWindowTitle(QStringLiteral("单据修改"));
    QFont base = font();
    base.setPixelSize(12);
    setFont(base);
    if (ShareDM1)
        loadedBill.setConnection(&ShareDM1->ShareConn);

    const BillWindowFrame frame = BuildBillWindow(this);
    Form = frame.form;
    frame.bottomBar->addStretch(1);
    saveButton = AddBarButton(frame, QStringLiteral("保存修改(&S)"), "BitBtn1");
    cancelButton = AddBarButton(frame, QStringLiteral("取消(&C)"), "BitBtn2");
    resize(minimumSize());

    connect(saveButton, &QPushButton::clicked, this, &BillEditDialog::SaveChanges);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects too
    Form->chainEnter([this]() -> QWidget* { return saveButton; });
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
    // The lists go in before the bill, because setStationNames puts the first station of the list
    // into the box and setValues must then replace it with the bill's own.
    Form->setStationNames(LoadStationNames(ProgramConnection()));
    Form->setStaffNames(LoadStaffNames(ProgramConnection()));
    std::optional<BillValues> bill;
    try {
        bill = ::LoadBill(loadedBill, EditSaleId);
    } catch (const db::DbError& e) {
        // Only a bill that is not there is "missing"; any other failure says what it is.
        InfoBox(QStringLiteral("读取单据失败：") + e.message());
        return false;
    }
    if (!bill) {
        InfoBox(QStringLiteral("单据不存在或已被删除！"));
        return false;
    }
    // Kept from the database values rather than read back from the form, which shows 00:00:00 for
    // a bill without a time.
    loaded_ = *bill;
    Form->setValues(loaded_);
    Form->focusFirstField();
    return true;
}

void BillEditDialog::SaveChanges()
{
    const QString logBillCode = Form->billCodeEdit()->text();
    if (Form->carNumberEdit()->text().isEmpty()) {
        InfoBox(QStringLiteral("车号不能为空！"));
        Form->focusFirstField();
        return;
    }
    QString reason;
    if (!SaveBillChanges(ProgramConnection(), EditSaleId, loaded_, Form->values(), logBillCode, &reason)) {
        InfoBox(QStringLiteral("保存失败！\n") + reason);
        return;
    }
    EditSaved = true;
    accept();
}
