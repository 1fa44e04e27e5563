/*
 * Takes a new weighing bill from typing to storage and print preview. Leaving the plate box fills
 * empty boxes from the stored vehicle and from the plate's open weighing, and SaveBill then
 * branches on the station's weighing mode: store the boxes as they are, record or complete a
 * two-pass weighing, or weigh against a stored tare. The paths that store a bill end in ShowSaved,
 * which records the row id that PrintPreview needs and switches the save button off until NewBill.
 * A save with an unknown outcome stays in unconfirmed_ and must be settled before another save of
 * the same bill.
 */
#include "bills/BillEntryWindow.h"

#include "base/Clock.h"
#include "base/DateText.h"
#include "bills/BillForm.h"
#include "bills/PrintStyleBox.h"
#include "bills/WeighingBills.h"
#include "core/LoggedOperator.h"
#include "core/MessageBoxes.h"
#include "core/ShareDM.h"
#include "db/DbError.h"
#include "printing/PrintBill.h"
#include "shell/MainWindow.h"
#include "store/BillNumbering.h"
#include "store/BillStore.h"
#include "store/VehicleStore.h"
#include "weighing/WeighingWindows.h"
#include "weighing/WeightCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

using namespace bills;

QString BillEntryWindow::Caption() { return QStringLiteral("单据录入"); }

BillEntryWindow::BillEntryWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form_SS_Sale"));
    setWindowTitle(Caption());
    QFont base = font();
    base.setPixelSize(12);
    setFont(base);

    const BillWindowFrame frame = BuildBillWindow(this);
    Form = frame.form;
    QWidget* content = frame.content;
    QHBoxLayout* bottom = frame.bottomBar;
    bottom->addWidget(new QLabel(QStringLiteral("打印样式："), content));
    BoxPrintStyle = new QComboBox(content);
    BoxPrintStyle->setObjectName(QStringLiteral("BoxPrintStyle"));
    BoxPrintStyle->setMaxVisibleItems(12);
    BoxPrintStyle->setMinimumWidth(140);
    bottom->addWidget(BoxPrintStyle);
    reloadListsButton = new QToolButton(content);
    reloadListsButton->setObjectName(QStringLiteral("SpeedButton1"));
    reloadListsButton->setText(QStringLiteral("..."));
    reloadListsButton->setToolTip(QStringLiteral("刷新加载项"));
    reloadListsButton->setAutoRaise(true);
    reloadListsButton->setFocusPolicy(Qt::NoFocus);
    bottom->addWidget(reloadListsButton);
    previewAfterSaveCheck = new QCheckBox(QStringLiteral("保存单据后直接打印预览"), content);
    previewAfterSaveCheck->setObjectName(QStringLiteral("CheckBox1"));
    previewAfterSaveCheck->setToolTip(QStringLiteral("请在工具->我的设置中默认设置"));
    bottom->addWidget(previewAfterSaveCheck);
    bottom->addStretch(1);
    weighingNote = new QLabel(content);
    weighingNote->setObjectName(QStringLiteral("weighingNote"));
    weighingNote->setWordWrap(true);
    weighingNote->setStyleSheet(QStringLiteral("QLabel { color: #003c8f; padding: 2px 8px; }"));
    weighingNote->hide(); // 手工录入: the window as it always was
    // The content column holds two items at this point, the form and the button bar, so count() -
    // 1 is index 1 and the note lands between them.
    qobject_cast<QBoxLayout*>(content->layout())->insertWidget(content->layout()->count() - 1, weighingNote);
    newBillButton = AddBarButton(frame, QStringLiteral("新单(&N)"), "BitBtn4");
    saveButton = AddBarButton(frame, QStringLiteral("保存新增(&S)"), "BitBtn1");
    previewButton = AddBarButton(frame, QStringLiteral("打印预览(&O)"), "BitBtn2");

    connect(reloadListsButton, &QToolButton::clicked, this, [this] {
        LoadLists();
        // the "..." button takes no focus; the boxes keep what was typed
    });
    FollowPrintStyles(BoxPrintStyle);
    connect(newBillButton, &QPushButton::clicked, this, &BillEntryWindow::NewBill);
    connect(saveButton, &QPushButton::clicked, this, &BillEntryWindow::SaveBill);
    connect(previewButton, &QPushButton::clicked, this, &BillEntryWindow::PrintPreview);
    // After a save the save button is off; Enter then starts the next bill.
    Form->chainEnter([this]() -> QWidget* { return saveButton->isEnabled() ? saveButton : newBillButton; });
    // The order matters: LookUpWeighing sets open_, which OfferFirstWeighing reads. Both offers
    // fill only empty boxes, so a box the stored vehicle has filled is not changed by the open
    // weighing, and running this again on a later focus loss leaves filled boxes alone.
    connect(Form->carNumberEdit(), &QLineEdit::editingFinished, this, [this] {
        OfferVehicle();
        LookUpWeighing();
        OfferFirstWeighing();
    });
    // Before the first show the lists are not loaded yet, so a station change then causes no
    // database lookup.
    connect(Form->BoxJLZ, &QComboBox::currentTextChanged, this, [this] {
        if (shown_)
            LookUpWeighing();
    });
    weightCapture_ = weighing::AttachLiveWeight(this, content, Form->edit(QStringLiteral("totalweight")),
        Form->edit(QStringLiteral("tareweight")), Form->edit(QStringLiteral("netweight")));
}

void BillEntryWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    // Set before LoadLists, so that the station text it puts into the box already counts as a
    // change to look up. Later shows, such as a return to this tab, must not reach NewBill, which
    // would clear a half-typed bill.
    shown_ = true;
    LoadLists();
    NewBill();
}

void BillEntryWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        shell::CloseChildForm(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void BillEntryWindow::LoadLists()
{
    Form->setStationNames(LoadStationNames(ProgramConnection()));
    Form->setStaffNames(LoadStaffNames(ProgramConnection()));
    FillPrintStyleBox(BoxPrintStyle);
    // Comes last because it reads the station box, which the refill above has just set.
    LookUpWeighing();
}

void BillEntryWindow::LookUpWeighing()
{
    // Dropped before anything can fail or return early; otherwise the open weighing of the
    // previous plate would stay behind and SaveTwoPass would complete it with this truck's weight.
    open_.reset();
    try {
        mode_ = StationWeighingMode(ProgramConnection(), Form->BoxJLZ->currentText());
    } catch (const db::DbError&) {
        // A station whose mode cannot be read counts as manual entry: the note is hidden and
        // SaveBill stores the boxes as typed.
        mode_ = WeighingMode::Manual;
    }
    if (mode_ == WeighingMode::Manual) {
        weighingNote->hide();
        return;
    }
    QString note = QStringLiteral("称重方式：") + WeighingModeText(mode_) + QStringLiteral("。");
    const QString carNumber = Form->carNumberEdit()->text();
    try {
        if (mode_ == WeighingMode::TwoPass && !NormalisePlate(carNumber).isEmpty()) {
            // an open weighing past the setting's hours is voided, never completed
            db::Connection& connection = ProgramConnection();
            ExpireOpenWeighings(connection, LoadWeighingSettings(connection).openWeighingHours, Now());
            open_ = FindOpenWeighing(connection, carNumber);
            if (open_)
                note += QStringLiteral("  该车已有第一次称重：%1（%2，%3，%4）。保存将完成称重，生成单据。")
                            .arg(open_->first.weight, DateTimeToText(open_->first.time), open_->station,
                                open_->operatorName);
            else
                note += QStringLiteral("  该车没有未完成的称重：保存为第一次称重。");
        } else if (mode_ == WeighingMode::OnePass && !NormalisePlate(carNumber).isEmpty()) {
            if (const std::optional<Vehicle> vehicle = FindVehicle(ProgramConnection(), carNumber))
                note += QStringLiteral("  存皮重：%1（%2，%3）。")
                            .arg(vehicle->tare, DateTimeToText(vehicle->tareTime), vehicle->tareStation);
            else
                note += QStringLiteral("  该车没有存皮重。");
        } else {
            note += QStringLiteral("  请输入车号。");
        }
    } catch (const db::DbError& e) {
        // The error goes into the note instead of a message box, since this runs at each change of
        // station and each time the plate box is left.
        note += e.message();
    }
    weighingNote->setText(note);
    weighingNote->show();
}

void BillEntryWindow::OfferVehicle()
{
    const QString carNumber = Form->carNumberEdit()->text();
    if (NormalisePlate(carNumber).isEmpty())
        return;
    std::optional<Vehicle> vehicle;
    try {
        vehicle = FindVehicle(ProgramConnection(), carNumber);
    } catch (const db::DbError&) {
        // The offer is only a convenience; without it the operator types the three boxes.
        return;
    }
    if (!vehicle)
        return;
    const std::pair<const char*, QString> offered[]
        = {{"goodsname", vehicle->goods}, {"goodscompanyname", vehicle->owner}, {"transportname", vehicle->carrier}};
    for (const auto& [column, text] : offered) {
        QLineEdit* box = Form->edit(QLatin1String(column));
        if (box && box->text().isEmpty() && !text.isEmpty())
            box->setText(text);
    }
}

void BillEntryWindow::OfferFirstWeighing()
{
    if (!open_)
        return;
    // The keys are column names, as SaveTwoPass stored them. Plate, bill number, station, operator
    // and the three weights were taken out there, so none of them is offered here.
    for (auto i = open_->fields.cbegin(); i != open_->fields.cend(); ++i) {
        QLineEdit* box = Form->edit(i.key());
        if (box && box->text().isEmpty())
            box->setText(i.value());
    }
}

std::optional<Weighing> BillEntryWindow::PassWeighing()
{
    QLineEdit* gross = Form->edit(QStringLiteral("totalweight"));
    QLineEdit* tare = Form->edit(QStringLiteral("tareweight"));
    // The gross box wins when both hold text. With a blank gross box and 12400 in the tare box,
    // the tare box supplies the weight.
    QLineEdit* box = !gross->text().trimmed().isEmpty() ? gross : tare;
    if (box->text().trimmed().isEmpty()) {
        InfoBox(QStringLiteral("请先称重：取仪表重量（F2），或在总重中输入重量。"));
        gross->setFocus();
        return std::nullopt;
    }
    const bool fromIndicator = weightCapture_ && weightCapture_->takenFromIndicator(box);
    // The weighing is stamped with the moment of saving, not with the date and time boxes, which
    // the operator can edit.
    return Weighing{box->text().trimmed(), Now(), fromIndicator ? QStringLiteral("仪表") : QStringLiteral("手工")};
}

void BillEntryWindow::NewBill()
{
    // Zero makes PrintPreview refuse until this bill is stored. The unconfirmed save belongs to
    // the bill being left, and the next bill's save must not be held up by it.
    SavedSaleId = 0;
    unconfirmed_.reset();
    const QDateTime now = Now();
    Form->billDateEdit->setDate(now.date());
    Form->billTimeEdit->setTime(now.time());
    // Empties the text boxes only; the station stays as chosen for the next truck.
    Form->clearTexts();
    Form->BoxCZY->setEditText(loggedOperator().name);
    startedBy_ = loggedOperator().name;
    saveButton->setEnabled(true);
    previewAfterSaveCheck->setChecked(loggedOperator().defaultPrint);
    // Emptied before the attempt, so that a failure cannot leave the previous bill's number to be
    // passed to the next save.
    GeneratedBillCode.clear();
    try {
        GeneratedBillCode = NewBillCode(ProgramConnection(), 2);
        Form->billCodeEdit()->setText(GeneratedBillCode);
    } catch (const db::DbError& e) {
        // The bill can still be typed; the operator learns why it has no number.
        InfoBox(QStringLiteral("无法生成磅单编号：") + e.message());
    }
    Form->focusFirstField();
}

void BillEntryWindow::CopyBill(int saleId)
{
    // Starting a blank bill first means that a failed read still leaves a usable new bill. The
    // window must have been shown before this call, because the first show runs NewBill itself and
    // would wipe the copy.
    NewBill();
    std::optional<BillValues> source;
    try {
        db::Query query(&ProgramConnection());
        source = LoadBill(query, saleId);
    } catch (const db::DbError& e) {
        // Only a bill that is not there is "missing"; any other failure says what it is.
        InfoBox(QStringLiteral("读取单据失败：") + e.message());
        Form->focusFirstField();
        return;
    }
    if (!source) {
        InfoBox(QStringLiteral("单据不存在或已被删除！"));
        Form->focusFirstField();
        return;
    }
    Form->setValues(*source);
    GeneratedBillCode.clear(); // the copy carries the source's number
    Form->focusFirstField();
}

void BillEntryWindow::OperatorSwitched(const QString& newOperator)
{
    // An operator box nobody touched names whoever is logged in; a name the
    // operator chose stays.
    if (Form->BoxCZY->currentText() == startedBy_)
        Form->BoxCZY->setEditText(newOperator);
    // Moves on even when the box was left alone, so the next switch compares with the operator now
    // logged in. Example: A started the bill and chose X; after switches to B and then C the box
    // still says X, as it matched neither A nor B.
    startedBy_ = newOperator;
}

void BillEntryWindow::SaveBill()
{
    if (Form->carNumberEdit()->text().isEmpty()) {
        InfoBox(QStringLiteral("车号不能为空！"));
        Form->focusFirstField();
        return;
    }
    // Saving again a bill that may be stored already would store the
    // weighing twice: the server is asked first.
    if (unconfirmed_) {
        // A true result covers both answers, and SavedSaleId tells them apart: ShowSaved has set
        // it if the bill turned out to be stored. Only a bill found not stored goes on to be saved
        // again.
        if (!SettleUnconfirmedSave(true) || SavedSaleId > 0)
            return;
    }
    LookUpWeighing(); // the station's mode as it stands now
    if (mode_ == WeighingMode::TwoPass) {
        SaveTwoPass();
        return;
    }
    if (mode_ == WeighingMode::OnePass) {
        SaveOnePass();
        return;
    }
    BillValues bill = Form->values();
    if (weightCapture_)
        bill.weightSources = weightCapture_->weightSources();
    ShowSaveResult(SaveNewBill(ProgramConnection(), bill, GeneratedBillCode));
}

void BillEntryWindow::ShowSaveResult(const NewBillResult& saved)
{
    SavedSaleId = saved.saleId;
    // Tested before the plain failure, because an unknown outcome must not be reported as a failed
    // save. unconfirmed_ has to be filled before SettleUnconfirmedSave, which dereferences it.
    if (saved.unconfirmed) {
        unconfirmed_ = saved.unconfirmed;
        InfoBox(QStringLiteral("无法确认是否已保存！\n") + saved.error
            + QStringLiteral("\n按“确定”后重新连接数据库服务器，查明这张单据是否已经保存。"));
        // With false, a bill found not stored is only reported; the operator decides whether to
        // save again.
        SettleUnconfirmedSave(false);
        return;
    }
    if (SavedSaleId < 1) {
        InfoBox(QStringLiteral("保存新增失败！\n") + saved.error);
        // The save button stays enabled and the boxes keep their text, so the operator can correct
        // the bill and try again.
        return;
    }
    // the number actually stored (drawn again at the save when the box was
    // emptied or still held the generated one)
    ShowSaved(saved.saleId, saved.billCode);
}

void BillEntryWindow::SaveTwoPass()
{
    const std::optional<Weighing> pass = PassWeighing();
    if (!pass)
        return;
    // open_ is the plate's open weighing as SaveBill just looked it up
    db::Connection& connection = ProgramConnection();
    BillValues bill = Form->values();
    // The weight of this pass travels separately in pass. Left in the texts, it would be stored
    // with the first weighing and offered again on the second visit, where PassWeighing could take
    // the old gross weight for the new one.
    for (const char* weight : {"totalweight", "tareweight", "netweight"})
        bill.texts.remove(QLatin1String(weight));
    if (!open_) {
        OpenWeighing first;
        first.carNumber = bill.text(QStringLiteral("carno"));
        first.station = bill.text(QStringLiteral("unitname"));
        first.operatorName = bill.text(QStringLiteral("opname"));
        first.first = *pass;
        // Plate, station and operator have members of their own in OpenWeighing. The bill number
        // is dropped, because the first pass creates no bill; the completing save supplies one.
        for (const char* own : {"carno", "billcode", "unitname", "opname"})
            bill.texts.remove(QLatin1String(own));
        first.fields = bill.texts;
        const OpenWeighingResult opened = OpenFirstWeighing(connection, first);
        if (opened.id == 0) {
            InfoBox(QStringLiteral("保存第一次称重失败！\n") + opened.error);
            // Looked up again so that the note shows how the plate stands now, which may differ
            // from what it showed before the failed save.
            LookUpWeighing();
            return;
        }
        InfoBox(
            QStringLiteral("第一次称重已保存：车号 %1，重量 %2。\n车辆再次过磅时，在任一计量站输入车号即可完成称重。")
                .arg(first.carNumber, pass->weight));
        // A first pass leaves no bill to show or print, so the window goes straight on to the next
        // truck.
        NewBill();
        return;
    }
    const CompletedWeighing done = CompleteWeighingIntoBill(connection, *open_, bill, *pass, GeneratedBillCode);
    if (done.bill.saleId < 1) {
        // With goneBefore set, the error text stands alone, without the heading for a failed save.
        InfoBox((done.goneBefore ? QString() : QStringLiteral("保存新增失败！\n")) + done.bill.error);
        LookUpWeighing();
        return;
    }
    // the bill as stored: weights, both times, the first weighing's boxes
    try {
        // The bill is already stored here, so a failed read is passed over: the boxes keep what
        // they held and ShowSaved still reports the number.
        db::Query query(&connection);
        if (const std::optional<BillValues> stored = LoadBill(query, done.bill.saleId))
            Form->setValues(*stored);
    } catch (const db::DbError&) { }
    open_.reset();
    // Written after setValues, because a changed station text runs LookUpWeighing, which rewrites
    // the note.
    weighingNote->setText(QStringLiteral("称重方式：两次称重。  称重完成，单据已保存：%1。").arg(done.bill.billCode));
    ShowSaved(done.bill.saleId, done.bill.billCode);
}

void BillEntryWindow::SaveOnePass()
{
    const std::optional<Weighing> pass = PassWeighing();
    if (!pass)
        return;
    db::Connection& connection = ProgramConnection();
    BillValues bill = Form->values();
    try {
        const std::optional<Vehicle> vehicle = FindVehicle(connection, bill.text(QStringLiteral("carno")));
        // An empty refusal must imply that a vehicle was found, since the lines below dereference
        // it.
        const QString refusal = StoredTareRefusal(vehicle, LoadWeighingSettings(connection).tareValidDays, Now());
        if (!refusal.isEmpty()) {
            InfoBox(refusal);
            return;
        }
        const std::optional<CombinedWeighings> weights
            = CombineWeighings(*pass, Weighing{vehicle->tare, vehicle->tareTime, QStringLiteral("存皮")});
        // The stored tare carries its own source text, so it can be recognised after combining. If
        // it comes back as the gross side, this pass weighed less than the truck's tare, for
        // example 8200 against 12400, and no net weight can be formed.
        if (!weights || weights->grossWeighing.source == QLatin1String("存皮")) {
            InfoBox(QStringLiteral("本次重量 %1 不大于存皮重 %2，不能按存皮重称重。").arg(pass->weight, vehicle->tare));
            return;
        }
        // Fills the local copy only; the boxes change after all checks have passed, so a refusal
        // leaves them as typed.
        FillBillWeights(bill.texts, *weights);
    } catch (const db::DbError& e) {
        InfoBox(QStringLiteral("保存新增失败！\n") + e.message());
        return;
    }
    bill.weightSources = QStringLiteral("（一次称重，存皮重）");
    Form->setValues(bill); // the weights the bill is saved with
    ShowSaveResult(SaveNewBill(connection, bill, GeneratedBillCode));
}

bool BillEntryWindow::SettleUnconfirmedSave(bool saveAgainIfNotStored)
{
    QString reason;
    const SaveCheck check = CheckUnconfirmedBill(ProgramConnection(), *unconfirmed_, &reason);
    if (check == SaveCheck::Unknown) {
        InfoBox(QStringLiteral("仍然无法确认是否已保存：") + reason
            + QStringLiteral("\n数据库服务器恢复后请再点“保存新增”：程序会先查明这张单据是否已经保存，不会重复保存。"));
        // unconfirmed_ is kept here, so the next press of the save button asks the server again
        // before it stores anything.
        return false;
    }
    // Copied first, because the reset destroys the original and the id and number are still needed
    // below.
    const UnconfirmedBill bill = *unconfirmed_;
    unconfirmed_.reset();
    if (check == SaveCheck::Stored) {
        InfoBox(QStringLiteral("单据已经保存，磅单编号：%1。").arg(bill.billCode));
        // the window shows the bill as stored, also when boxes were changed since
        try {
            db::Query query(&ProgramConnection());
            if (const std::optional<BillValues> stored = LoadBill(query, bill.saleId))
                Form->setValues(*stored);
        } catch (const db::DbError&) { }
        // Runs even when the bill could not be read back, since the id and number are known from
        // the unconfirmed save.
        ShowSaved(bill.saleId, bill.billCode);
        return true;
    }
    // Not stored: a save the operator asked for goes ahead now.
    if (!saveAgainIfNotStored)
        InfoBox(QStringLiteral("单据没有保存，请再点“保存新增”保存。"));
    return true;
}

void BillEntryWindow::ShowSaved(int saleId, const QString& billCode)
{
    SavedSaleId = saleId;
    Form->billCodeEdit()->setText(billCode);
    // A stored bill must not be saved twice from this window. Both the focus below and the Enter
    // chain now lead to the new-bill button.
    saveButton->setEnabled(false);
    newBillButton->setFocus(Qt::OtherFocusReason);
    // Comes last, as PrintPreview reads the SavedSaleId set above.
    if (previewAfterSaveCheck->isChecked())
        PrintPreview();
}

void BillEntryWindow::PrintPreview()
{
    if (SavedSaleId == 0) {
        InfoBox(QStringLiteral("请先保存新增后再打印预览！"));
        return;
    }
    // Qt reports -1 when nothing is selected, which includes an empty style list.
    if (BoxPrintStyle->currentIndex() < 0) {
        InfoBox(QStringLiteral("请先在打印配置中添加打印样式！"));
        return;
    }
    printing::PrintBill(false, SavedSaleId, QString(), BoxPrintStyle->currentData().toInt());
}
