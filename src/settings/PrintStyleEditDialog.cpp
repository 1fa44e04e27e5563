#include "settings/PrintStyleEditDialog.h"

#include "access/EnterKey.h"
#include "core/MessageBoxes.h"
#include "core/ShareDM.h"
#include "ui/NoMinimise.h"
#include "ui/StorableInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace {

const QString StyleType = QStringLiteral("计量单");

} // namespace

PrintStyleEditDialog::PrintStyleEditDialog(
    Mode mode, int typeCode, const QString& sourceFile, const PrintStyleRow& style, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint),
      mode_(mode), typeCode_(typeCode), sourceFile_(sourceFile), style_(style)
{
    setObjectName(QStringLiteral("Form_PR_PrintConfig_Edit1"));
    ui::KeepFromMinimising(this);
    setWindowTitle(QStringLiteral("编辑样式"));
    setFixedSize(330, 230);

    auto label = [this](const QString& text, int y) {
        auto* l = new QLabel(text, this);
        l->setGeometry(20, y, 90, 24);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    auto edit = [this](const char* name, int y) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(114, y, 190, 24);
        e->setMaxLength(50);
        ui::DropUnstorableInput(e);
        return e;
    };
    label(QStringLiteral("样式类型："), 16);
    styleTypeBox = new QComboBox(this);
    styleTypeBox->setObjectName(QStringLiteral("ComboBox1"));
    styleTypeBox->setGeometry(114, 16, 190, 24);
    label(QStringLiteral("样式名称："), 48);
    styleNameEdit = edit("Edit1", 48);
    label(QStringLiteral("自定义标题："), 80);
    titleEdit = edit("Edit2", 80);
    label(QStringLiteral("打印文件："), 112);
    printFileEdit = edit("Edit3", 112);
    printFileEdit->setMaxLength(32767);
    printFileEdit->setReadOnly(true);
    QPalette grey = printFileEdit->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    printFileEdit->setPalette(grey);
    defaultStyleCheck = new QCheckBox(QStringLiteral("默认样式"), this);
    defaultStyleCheck->setObjectName(QStringLiteral("CheckBox1"));
    defaultStyleCheck->setGeometry(114, 142, 190, 22);

    saveButton = new QPushButton(QStringLiteral("保存(&S)"), this);
    saveButton->setObjectName(QStringLiteral("BitBtn1"));
    saveButton->setAutoDefault(false);
    saveButton->setGeometry(114, 182, 92, 30);
    cancelButton = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    cancelButton->setAutoDefault(false);
    cancelButton->setGeometry(212, 182, 92, 30);

    connect(saveButton, &QPushButton::clicked, this, &PrintStyleEditDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(styleTypeBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!isVisible())
            return;
        titleEdit->setText(text);
        focusName();
    });
    logon::EnterMovesFocus({styleTypeBox, styleNameEdit, titleEdit, printFileEdit, saveButton});
    for (QPushButton* b : {saveButton, cancelButton})
        logon::OnEnter(b, [b] { b->click(); });
}

void PrintStyleEditDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    {
        const QSignalBlocker quiet(styleTypeBox);
        styleTypeBox->clear();
        styleTypeBox->addItem(StyleType);
        styleTypeBox->setCurrentIndex(0);
    }
    if (mode_ == Mode::Change) {
        styleNameEdit->setText(style_.styleName);
        titleEdit->setText(style_.titleName);
        printFileEdit->setText(style_.printFile);
        defaultStyleCheck->setChecked(style_.defaultStyle);
    } else {
        titleEdit->setText(StyleType);
    }
    styleTypeBox->setEnabled(false);
    focusName();
}

void PrintStyleEditDialog::focusName()
{
    styleNameEdit->setFocus();
    styleNameEdit->deselect();
    styleNameEdit->setCursorPosition(styleNameEdit->text().size());
}

void PrintStyleEditDialog::save()
{
    const PrintStyleInput input{styleNameEdit->text(), titleEdit->text(), defaultStyleCheck->isChecked()};
    const StyleSaveResult result = mode_ == Mode::Change
        ? ChangePrintStyle(ProgramConnection(), style_.recId, style_.styleName, input)
        : AddPrintStyle(ProgramConnection(), input, typeCode_ == 1 ? sourceFile_ : QString());
    if (!result.ok()) {
        InfoBox(StyleSaveMessage(result));
        if (result.error == StyleSaveError::EmptyName || result.error == StyleSaveError::DuplicateName)
            focusName();
        return;
    }
    Saved = true;
    SavedRecId = result.recId;
    SavedPrintFile = mode_ == Mode::Change ? style_.printFile : result.printFile;
    accept();
}
