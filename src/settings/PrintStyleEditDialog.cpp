#include "settings/PrintStyleEditDialog.h"

#include "access/EnterKey.h"
#include "core/MessageBoxes.h"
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
    KeepFromMinimising(this);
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
        DropUnstorableInput(e);
        return e;
    };
    label(QStringLiteral("样式类型："), 16);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(114, 16, 190, 24);
    label(QStringLiteral("样式名称："), 48);
    Edit1 = edit("Edit1", 48);
    label(QStringLiteral("自定义标题："), 80);
    Edit2 = edit("Edit2", 80);
    label(QStringLiteral("打印文件："), 112);
    Edit3 = edit("Edit3", 112);
    Edit3->setMaxLength(32767);
    Edit3->setReadOnly(true);
    QPalette grey = Edit3->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    Edit3->setPalette(grey);
    CheckBox1 = new QCheckBox(QStringLiteral("默认样式"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(114, 142, 190, 22);

    BitBtn1 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn1->setGeometry(114, 182, 92, 30);
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    BitBtn2->setGeometry(212, 182, 92, 30);

    connect(BitBtn1, &QPushButton::clicked, this, &PrintStyleEditDialog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!isVisible())
            return;
        Edit2->setText(text);
        focusName();
    });
    EnterMovesFocus({ComboBox1, Edit1, Edit2, Edit3, BitBtn1});
    for (QPushButton* b : {BitBtn1, BitBtn2})
        OnEnter(b, [b] { b->click(); });
}

void PrintStyleEditDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    {
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItem(StyleType);
        ComboBox1->setCurrentIndex(0);
    }
    if (mode_ == Mode::Change) {
        Edit1->setText(style_.styleName);
        Edit2->setText(style_.titleName);
        Edit3->setText(style_.printFile);
        CheckBox1->setChecked(style_.defaultStyle);
    } else {
        Edit2->setText(StyleType);
    }
    ComboBox1->setEnabled(false);
    focusName();
}

void PrintStyleEditDialog::focusName()
{
    Edit1->setFocus();
    Edit1->deselect();
    Edit1->setCursorPosition(Edit1->text().size());
}

void PrintStyleEditDialog::BitBtn1Click()
{
    const PrintStyleInput input{Edit1->text(), Edit2->text(), CheckBox1->isChecked()};
    const StyleSaveResult result = mode_ == Mode::Change
        ? ChangePrintStyle(style_.recId, style_.styleName, input)
        : AddPrintStyle(input, typeCode_ == 1 ? sourceFile_ : QString());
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
