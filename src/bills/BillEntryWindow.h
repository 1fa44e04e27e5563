#pragma once

#include "store/BillStore.h"

#include <QWidget>
#include <optional>

class BillForm;
class QCheckBox;
class QComboBox;
class QPushButton;
class QToolButton;
class WeightCapture;

// "单据录入": the operator types a weighing bill and saves it as a new row.
// A tabbed child window of the main window; there is only ever one.
class BillEntryWindow : public QWidget {
    Q_OBJECT
public:
    explicit BillEntryWindow(QWidget* parent = nullptr);

    static QString Caption(); // "单据录入"

    BillForm* Form = nullptr;
    QComboBox* BoxPrintStyle = nullptr;
    QToolButton* reloadListsButton = nullptr; // "...": load the lists again
    QCheckBox* previewAfterSaveCheck = nullptr;
    QPushButton* newBillButton = nullptr; // 新单(&N)
    QPushButton* saveButton = nullptr; // 保存新增(&S)
    QPushButton* previewButton = nullptr; // 打印预览(&O)

    int SavedSaleId = 0;
    // The number NewBill put into 磅单编号 (empty when it could put none or
    // a copy replaced it): the save draws it again under the write lock.
    QString GeneratedBillCode;

    void LoadLists();
    void NewBill();
    // Starts a new bill holding a copy of that bill (number, date, time and
    // operator included), or says that it is missing.
    void CopyBill(int saleId);
    void SaveBill();
    void PrintPreview();
    // Another operator logged in: an operator box that still names the one
    // who started the bill follows the switch.
    void OperatorSwitched(const QString& newOperator);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // After a successful save: the number stored, the save button off.
    void ShowSaved(int saleId, const QString& billCode);
    // Asks the server about the save whose outcome was not known and says
    // what it learnt; true when that settled it either way.
    bool SettleUnconfirmedSave(bool saveAgainIfNotStored);

    bool shown_ = false;
    QString startedBy_; // the operator logged in when the bill was started
    // A save of this bill whose commit the server never confirmed: the next
    // save asks first whether it was stored, so that the weighing is never
    // stored twice.
    std::optional<UnconfirmedBill> unconfirmed_;
    WeightCapture* weightCapture_ = nullptr; // null without an indicator
};
