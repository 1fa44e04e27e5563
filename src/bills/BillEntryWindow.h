#pragma once

#include "store/BillStore.h"
#include "store/WeighingStore.h"

#include <QWidget>
#include <optional>

class BillForm;
class QCheckBox;
class QLabel;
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
    // The station's weighing mode and the open weighing of the plate; shown
    // only when the station weighs in two passes or against a stored tare.
    QLabel* weighingNote = nullptr;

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
    // The weighing mode of the station the station box names.
    WeighingMode StationMode() const { return mode_; }
    // Reads the station's mode again and, outside 手工录入, the plate's open
    // weighing (two passes) or stored tare (one pass), and says it.
    void LookUpWeighing();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The saves of the weighing modes other than 手工录入.
    void SaveTwoPass();
    void SaveOnePass();
    // The weight of this pass: 总重, or 皮重 when 总重 is empty; where it came
    // from. None (and the operator told to weigh first) when both are empty.
    std::optional<Weighing> PassWeighing();
    // Fills the empty boxes the plate's stored vehicle knows (goods, owner, carrier).
    void OfferVehicle();
    // Fills the empty boxes the plate's open weighing filled at its first weighing.
    void OfferFirstWeighing();
    // What a save of a new bill answered, said: stored, failed, or not known.
    void ShowSaveResult(const NewBillResult& saved);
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
    WeighingMode mode_ = WeighingMode::Manual;
    std::optional<OpenWeighing> open_; // the plate's open weighing, as last looked up
};
