#include "directory/DictionaryEditDialog.h"
#include "core/ShareDM.h"

#include "access/EnterKey.h"
#include "core/ListModel.h"
#include "core/MessageBoxes.h"
#include "core/SpellCode.h"
#include "directory/EditDialogButtons.h"
#include "ui/ListBinding.h"
#include "ui/NoMinimise.h"
#include "ui/StorableInput.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace directory;

DictionaryEditDialog::DictionaryEditDialog(ListBinding* list, const DictionaryDescription& description, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint),
      list_(list), description_(description)
{
    setObjectName(QStringLiteral("Form_AA_BaseInfo_Edit1"));
    setWindowTitle(description_.label);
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
    nameLabel = new QLabel(description_.label + QStringLiteral("："), panel);
    nameLabel->setObjectName(QStringLiteral("Label1"));
    grid->addWidget(nameLabel, 0, 0, Qt::AlignRight);
    nameEdit = new QLineEdit(panel);
    nameEdit->setObjectName(QStringLiteral("Edit1"));
    nameEdit->setMaxLength(50);
    ui::DropUnstorableInput(nameEdit);
    grid->addWidget(nameEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("助记码："), panel), 1, 0, Qt::AlignRight);
    mnemonicEdit = new QLineEdit(panel);
    mnemonicEdit->setObjectName(QStringLiteral("Edit2"));
    mnemonicEdit->setMaxLength(50);
    ui::DropUnstorableInput(mnemonicEdit);
    grid->addWidget(mnemonicEdit, 1, 1);
    grid->setRowStretch(2, 1);
    outer->addWidget(panel, 1);

    auto* side = new QVBoxLayout;
    side->setSpacing(6);
    EditDialogButtons buttons;
    AddRecordButtons(this, side, buttons);
    AddEndingButtons(this, side, buttons,
        {[this] { Save(false); }, [this] { return Save(EditMode); }, [this] { Cancelled = true; },
            [this](int step) { MoveRecord(step); }});
    previousButton = buttons.previousButton;
    nextButton = buttons.nextButton;
    saveNewButton = buttons.saveNewButton;
    saveExitButton = buttons.saveExitButton;
    cancelButton = buttons.cancelButton;
    side->addStretch(1);
    outer->addLayout(side);

    setFixedSize(340, 190);
    ui::KeepFromMinimising(this);
    logon::EnterMovesFocus({nameEdit, mnemonicEdit, saveNewButton});
    nameEdit->installEventFilter(this);
    mnemonicEdit->installEventFilter(this);
}

void DictionaryEditDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    Cancelled = false;
    currentRow_ = list_->selectedRow();
    if (EditMode && currentRow_ < 0)
        EditMode = false; // nothing to show: the form takes a new entry
    loadFields(EditMode);
    focusName();
}

bool DictionaryEditDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == nameEdit || watched == mnemonicEdit))
        fillSpellCode();
    return QDialog::eventFilter(watched, event);
}

void DictionaryEditDialog::fillSpellCode()
{
    if (mnemonicEdit->text().isEmpty() && !nameEdit->text().isEmpty())
        mnemonicEdit->setText(SpellCodeOf(nameEdit->text()));
}

void DictionaryEditDialog::focusName()
{
    nameEdit->setFocus(Qt::OtherFocusReason);
    nameEdit->end(false);
}

void DictionaryEditDialog::loadFields(bool fromRow)
{
    if (!fromRow || currentRow_ < 0) {
        nameEdit->clear();
        mnemonicEdit->clear();
        loadedName_.clear();
        loadedCode_.clear();
        return;
    }
    const ListModel* m = list_->model();
    loadedName_ = m->text(currentRow_, 0);
    loadedCode_ = m->text(currentRow_, 1);
    EntryKey = m->hidden(currentRow_, QStringLiteral("entrykey")).toInt();
    nameEdit->setText(loadedName_);
    mnemonicEdit->setText(loadedCode_);
}

bool DictionaryEditDialog::Changed() const
{
    return !Cancelled && (nameEdit->text() != loadedName_ || mnemonicEdit->text() != loadedCode_);
}

bool DictionaryEditDialog::MayLeave()
{
    if (!Changed())
        return true;
    switch (AskYesNoCancel(QStringLiteral("当前数据已更改，是否保存？"))) {
    case MessageButton::Yes:
        return Save(EditMode);
    case MessageButton::No:
        return true;
    default:
        return false;
    }
}

bool DictionaryEditDialog::Save(bool editMode)
{
    fillSpellCode(); // also when saved straight from the name box (Alt+S)
    const QString name = nameEdit->text();
    const QString code = mnemonicEdit->text();
    if (name.trimmed().isEmpty()) {
        InfoBox(description_.label + QStringLiteral("不能为空，请重新输入！"));
        focusName();
        return false;
    }
    if (editMode && currentRow_ < 0)
        return false; // no entry to change (the dialog never gets here)
    ListModel* m = list_->model();
    DictionarySaveResult result;
    if (editMode) {
        EntryKey = m->hidden(currentRow_, QStringLiteral("entrykey")).toInt();
        result
            = ChangeDictionaryEntry(ProgramConnection(), description_, EntryKey, loadedName_, loadedCode_, name, code);
    } else {
        result = AddDictionaryEntry(ProgramConnection(), description_, name, code);
    }
    if (result.error == DictionarySaveError::Duplicate) {
        InfoBox(description_.label + QStringLiteral("重复！"));
        focusName();
        return false;
    }
    if (result.error == DictionarySaveError::Failed) {
        InfoBox(
            result.reason.isEmpty() ? QStringLiteral("保存失败！") : QStringLiteral("保存失败！\n") + result.reason);
        focusName();
        return false;
    }
    const QStringList texts{name, code, QString::number(result.key)};
    if (editMode) {
        m->setRowTexts(currentRow_, texts);
        loadedName_ = name;
        loadedCode_ = code;
    } else {
        currentRow_ = m->appendRow(texts);
        list_->selectRow(currentRow_);
        list_->view()->scrollTo(m->index(currentRow_, 0));
        loadFields(false); // ready for the next entry
    }
    focusName();
    return true;
}

void DictionaryEditDialog::MoveRecord(int step)
{
    const int rows = list_->model()->rowCount();
    if (rows == 0 || !MayLeave())
        return;
    EditMode = true;
    const int target = ui::RecordMoveTarget(currentRow_, rows, step);
    if (target < 0)
        return;
    currentRow_ = target;
    list_->selectRow(currentRow_);
    list_->view()->scrollTo(list_->model()->index(currentRow_, 0));
    loadFields(true);
    focusName();
}

void DictionaryEditDialog::reject()
{
    if (!MayLeave())
        return;
    QDialog::reject();
}
