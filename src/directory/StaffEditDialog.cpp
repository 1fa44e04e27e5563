#include "directory/StaffEditDialog.h"
#include "core/LoggedOperator.h"
#include "core/ShareDM.h"

#include "access/EnterKey.h"
#include "core/ListModel.h"
#include "core/MessageBoxes.h"
#include "core/SpellCode.h"
#include "directory/EditDialogButtons.h"
#include "shell/MainWindow.h"
#include "ui/ListBinding.h"
#include "ui/NoMinimise.h"
#include "ui/StorableInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace directory;

namespace {

const QString AdministratorType = QStringLiteral("管理员");

QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

StaffEditDialog::StaffEditDialog(ListBinding* list, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint),
      list_(list)
{
    setObjectName(QStringLiteral("Form_AA_Staff_Edit1"));
    setWindowTitle(QStringLiteral("员工资料"));
    QFont base = font();
    base.setPixelSize(12);
    setFont(base);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* grid = new QGridLayout(panel);
    grid->setVerticalSpacing(14);
    auto field = [this, panel, grid](const QString& caption, const char* name, int maxLength, int row) {
        grid->addWidget(new QLabel(caption, panel), row, 0, Qt::AlignRight);
        auto* edit = new QLineEdit(panel);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(maxLength);
        ui::DropUnstorableInput(edit);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    codeEdit = field(QStringLiteral("编号："), "Edit1", 50, 0);
    codeEdit->setToolTip(QStringLiteral("编号为空，系统默认编号"));
    nameEdit = field(QStringLiteral("姓名："), "Edit5", 100, 1);
    mnemonicEdit = field(QStringLiteral("助记码："), "Edit2", 100, 2);
    grid->addWidget(new QLabel(QStringLiteral("类型："), panel), 3, 0, Qt::AlignRight);
    typeBox = new QComboBox(panel);
    typeBox->setObjectName(QStringLiteral("ComboBox1"));
    typeBox->setEditable(true);
    typeBox->setInsertPolicy(QComboBox::NoInsert);
    typeBox->addItems({AdministratorType, QStringLiteral("录入人")});
    typeBox->lineEdit()->setMaxLength(50);
    ui::DropUnstorableInput(typeBox);
    grid->addWidget(typeBox, 3, 1);
    grid->setRowStretch(4, 1);
    outer->addWidget(panel, 1);

    auto* side = new QVBoxLayout;
    side->setSpacing(6);
    loginAllowedCheck = new QCheckBox(QStringLiteral("登陆标志"), this);
    loginAllowedCheck->setObjectName(QStringLiteral("CheckBox1"));
    side->addWidget(loginAllowedCheck);
    EditDialogButtons buttons;
    AddRecordButtons(this, side, buttons);
    side->addStretch(1);
    AddEndingButtons(this, side, buttons,
        {[this] { Save(false); }, [this] { return Save(StaffEditMode); }, [this] { StaffDiscard = true; },
            [this](int step) { MoveRecord(step); }});
    previousButton = buttons.previousButton;
    nextButton = buttons.nextButton;
    saveNewButton = buttons.saveNewButton;
    saveExitButton = buttons.saveExitButton;
    cancelButton = buttons.cancelButton;
    outer->addLayout(side);

    setFixedSize(347, 260);
    ui::KeepFromMinimising(this);

    // Enter moves along the form and ends on the first enabled save button.
    auto toButton = [this] {
        for (QPushButton* b : {saveNewButton, saveExitButton, cancelButton})
            if (b->isEnabled()) {
                b->setFocus(Qt::TabFocusReason);
                return;
            }
    };
    logon::EnterMovesFocus({codeEdit, nameEdit, mnemonicEdit, typeBox});
    logon::OnEnter(typeBox, toButton);
    logon::OnEnter(typeBox->lineEdit(), toButton);
    nameEdit->installEventFilter(this);
    mnemonicEdit->installEventFilter(this);
}

void StaffEditDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // centred on the desktop
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    StaffDiscard = false;
    currentRow_ = list_->selectedRow();
    if (StaffEditMode && currentRow_ < 0)
        StaffEditMode = false; // nothing to show: the form takes a new operator
    loadDialog(StaffEditMode ? Load::ShowRow : Load::NewEntry);
}

bool StaffEditDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == nameEdit || watched == mnemonicEdit))
        fillSpellCode();
    return QDialog::eventFilter(watched, event);
}

void StaffEditDialog::fillSpellCode()
{
    if (mnemonicEdit->text().isEmpty() && !nameEdit->text().isEmpty())
        mnemonicEdit->setText(SpellCodeOf(nameEdit->text()));
}

void StaffEditDialog::focusField(QLineEdit* field)
{
    field->setFocus(Qt::OtherFocusReason);
    field->end(false);
}

StaffValues StaffEditDialog::fields() const
{
    StaffValues v;
    v.code = codeEdit->text();
    v.name = nameEdit->text();
    v.spellCode = mnemonicEdit->text();
    v.type = typeBox->currentText();
    v.loginFlag = loginAllowedCheck->isChecked();
    return v;
}

StaffValues StaffEditDialog::rowValues(int row) const
{
    const ListModel* m = list_->model();
    StaffValues v;
    v.code = m->text(row, 0);
    v.name = m->text(row, 1);
    v.spellCode = m->text(row, 2);
    v.type = m->text(row, 3);
    v.loginFlag = m->hidden(row, QStringLiteral("loginflag")).toInt() != 0;
    return v;
}

void StaffEditDialog::writeRow(int row, const StaffValues& v, int staffId)
{
    const QStringList texts{v.code, v.name, v.spellCode, v.type, QString::number(staffId), flagText(v.loginFlag)};
    if (row < 0)
        row = list_->model()->appendRow(texts);
    else
        list_->model()->setRowTexts(row, texts);
    currentRow_ = row;
}

void StaffEditDialog::loadDialog(Load mode)
{
    if (currentRow_ >= 0) {
        list_->selectRow(currentRow_);
        list_->view()->scrollTo(list_->model()->index(currentRow_, 0));
    }
    if (mode == Load::NewEntry) {
        loaded_ = StaffValues{};
        loaded_.type = AdministratorType;
        loaded_.loginFlag = true;
        codeEdit->clear();
        mnemonicEdit->clear();
        nameEdit->clear();
        typeBox->setCurrentIndex(0);
        typeBox->setEditText(AdministratorType);
        loginAllowedCheck->setChecked(true);
    } else if (currentRow_ >= 0) {
        const StaffValues row = rowValues(currentRow_);
        if (mode == Load::ShowRow) {
            codeEdit->setText(row.code);
            nameEdit->setText(row.name);
            mnemonicEdit->setText(row.spellCode);
            typeBox->setEditText(row.type);
            loginAllowedCheck->setChecked(row.loginFlag);
        }
        StaffKey = list_->model()->hidden(currentRow_, QStringLiteral("staffid")).toInt();
        loaded_ = row;
    }
    focusField(codeEdit);
}

bool StaffEditDialog::Changed() const
{
    if (StaffDiscard)
        return false;
    return fields() != loaded_;
}

bool StaffEditDialog::MayLeave()
{
    if (!Changed())
        return true;
    switch (AskYesNoCancel(QStringLiteral("当前数据已更改，是否保存？"))) {
    case MessageButton::Yes:
        return Save(StaffEditMode);
    case MessageButton::No:
        return true;
    default:
        return false;
    }
}

bool StaffEditDialog::Save(bool editMode)
{
    fillSpellCode(); // also when saved straight from the name box (Alt+S)
    StaffValues values = fields();
    values.code = values.code.trimmed();
    if (editMode && values.code.isEmpty()) {
        InfoBox(QStringLiteral("编号不能为空！"));
        focusField(codeEdit);
        return false;
    }
    if (values.name.isEmpty()) {
        InfoBox(QStringLiteral("姓名不能为空！"));
        focusField(nameEdit);
        return false;
    }
    if (editMode && currentRow_ < 0)
        return false; // no row to change (the dialog never gets here)

    if (editMode) {
        StaffKey = list_->model()->hidden(currentRow_, QStringLiteral("staffid")).toInt();
        const StaffSaveResult result = ChangeOperator(ProgramConnection(), StaffKey, loaded_, values);
        if (!result.ok()) {
            InfoBox(StaffSaveMessage(result));
            focusField(result.error == StaffSaveError::DuplicateName ? nameEdit : codeEdit);
            return false;
        }
        // The logged-in operator's own row: the session follows, so that the
        // log, the password change and the rights see the operator as saved.
        LoggedOperator& logged = loggedOperator();
        if (loaded_.name.compare(logged.name, Qt::CaseInsensitive) == 0) {
            logged.name = values.name;
            logged.type = values.type;
            if (TheMainWindow)
                TheMainWindow->showOperatorInStatusBar();
        }
        writeRow(currentRow_, values, StaffKey);
        codeEdit->setText(values.code);
        loadDialog(Load::Refresh);
        return true;
    }

    const StaffSaveResult result = AddOperator(ProgramConnection(), values);
    if (!result.ok()) {
        InfoBox(StaffSaveMessage(result));
        const bool nameBox
            = result.error == StaffSaveError::DuplicateCode || result.error == StaffSaveError::DuplicateName;
        focusField(nameBox ? nameEdit : codeEdit);
        StaffKey = 0;
        return false;
    }
    StaffKey = result.staffId;
    values.code = result.code;
    writeRow(-1, values, StaffKey);
    list_->writePanels(true);
    loadDialog(Load::NewEntry);
    return true;
}

void StaffEditDialog::MoveRecord(int step)
{
    const int rows = list_->model()->rowCount();
    if (rows == 0 || !MayLeave())
        return;
    StaffEditMode = true;
    const int target = ui::RecordMoveTarget(currentRow_, rows, step);
    if (target < 0)
        return;
    currentRow_ = target;
    loadDialog(Load::ShowRow);
}

void StaffEditDialog::reject()
{
    if (!MayLeave())
        return;
    QDialog::reject();
}
