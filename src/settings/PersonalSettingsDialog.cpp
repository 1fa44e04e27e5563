#include "settings/PersonalSettingsDialog.h"

#include "access/EnterKey.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "settings/PersonalSettings.h"
#include "ui/NoMinimise.h"
#include "ui/StorableInput.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

PersonalSettingsDialog::PersonalSettingsDialog(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form_XT_MyConfig"));
    KeepFromMinimising(this);
    setWindowTitle(QStringLiteral("我的设置"));
    setFixedSize(300, 170);

    auto* label = new QLabel(QStringLiteral("离开锁定时间："), this);
    label->setGeometry(20, 20, 100, 24);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(120, 20, 80, 24);
    Edit1->setMaxLength(11);
    DropUnstorableInput(Edit1);
    CheckBox1 = new QCheckBox(QStringLiteral("打印单据前先预览"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(20, 56, 260, 22);
    CheckBox2 = new QCheckBox(QStringLiteral("保存单据后直接打印预览"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setGeometry(20, 84, 260, 22);

    BitBtn1 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn1->setGeometry(90, 126, 96, 30);
    BitBtn2 = new QPushButton(QStringLiteral("退出(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    BitBtn2->setGeometry(194, 126, 96, 30);

    connect(BitBtn1, &QPushButton::clicked, this, &PersonalSettingsDialog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    OnEnter(Edit1, [this] { BitBtn1Click(); });
    Edit1->installEventFilter(this);
}

void PersonalSettingsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const PersonalSettings s = SessionPersonalSettings();
    Edit1->setText(QString::number(s.idleMinutes));
    CheckBox1->setChecked(s.printPreview);
    CheckBox2->setChecked(s.defaultPrint);
    Edit1->setFocus();
    Edit1->selectAll();
}

bool PersonalSettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the box: what is no whole number, or is negative, becomes 0.
    if (watched == Edit1 && event->type() == QEvent::FocusOut)
        Edit1->setText(IdleMinutesOnLeaving(Edit1->text()));
    return QDialog::eventFilter(watched, event);
}

void PersonalSettingsDialog::BitBtn1Click()
{
    // Enter straight from the box skips the correction on leaving it: a
    // negative number is kept (it never locks), a text is refused.
    bool whole = false;
    const int minutes = Edit1->text().toInt(&whole);
    if (!whole) {
        InfoBox(QStringLiteral("离开锁定时间必须为整数！"));
        Edit1->setFocus();
        return;
    }
    if (!SavePersonalSettings(session().OperatorName, {minutes, CheckBox1->isChecked(), CheckBox2->isChecked()})) {
        InfoBox(QStringLiteral("保存失败！"));
        Edit1->setFocus();
        return;
    }
    Saved = true;
    accept();
}
