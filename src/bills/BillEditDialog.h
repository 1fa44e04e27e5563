#pragma once

#include "db/Query.h"
#include "store/BillValues.h"

#include <QDialog>

class BillForm;
class QPushButton;

// "单据修改": changes one saved bill. The opener sets EditSaleId, shows the
// dialog modally and reads EditSaved after it has closed.
class BillEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit BillEditDialog(QWidget* parent = nullptr);

    BillForm* Form = nullptr;
    QPushButton* saveButton = nullptr; // 保存修改(&S)
    QPushButton* cancelButton = nullptr; // 取消(&C)

    int EditSaleId = 0;
    bool EditSaved = false;
    // The bill as it was loaded; saving compares the boxes with it.
    db::Query loadedBill;

    // Loads the lists and the bill; false (after telling the user) when the
    // bill no longer exists.
    bool LoadBill();
    void SaveChanges();

protected:
    void showEvent(QShowEvent* event) override;

private:
    BillValues loaded_;
    bool shown_ = false;
};
