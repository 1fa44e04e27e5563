/*
 * Shows the session's personal settings in a small fixed form and saves them for the logged-in
 * operator. The controls are filled on showing, not on construction. Idle minutes are checked in
 * two places: the event filter corrects the text when the box loses focus, and save, reached by
 * the button or by Enter in the box, refuses what is still no int.
 */
#include "settings/PersonalSettingsDialog.h"

#include "access/EnterKey.h"
#include "core/LoggedOperator.h"
#include "core/MessageBoxes.h"
#include "core/ShareDM.h"
#include "store/PersonalSettings.h"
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
    ui::KeepFromMinimising(this);
    setWindowTitle(QStringLiteral("我的设置"));
    setFixedSize(300, 170);

    auto* label = new QLabel(QStringLiteral("离开锁定时间："), this);
    label->setGeometry(20, 20, 100, 24);
    idleMinutesEdit = new QLineEdit(this);
    idleMinutesEdit->setObjectName(QStringLiteral("Edit1"));
    idleMinutesEdit->setGeometry(120, 20, 80, 24);
    // Eleven characters are enough for the longest int, -2147483648; a larger number such as
    // 99999999999 also fits and is refused in save.
    idleMinutesEdit->setMaxLength(11);
    ui::DropUnstorableInput(idleMinutesEdit);
    previewBeforePrintCheck = new QCheckBox(QStringLiteral("打印单据前先预览"), this);
    previewBeforePrintCheck->setObjectName(QStringLiteral("CheckBox1"));
    previewBeforePrintCheck->setGeometry(20, 56, 260, 22);
    previewAfterSaveCheck = new QCheckBox(QStringLiteral("保存单据后直接打印预览"), this);
    previewAfterSaveCheck->setObjectName(QStringLiteral("CheckBox2"));
    previewAfterSaveCheck->setGeometry(20, 84, 260, 22);

    saveButton = new QPushButton(QStringLiteral("保存(&S)"), this);
    saveButton->setObjectName(QStringLiteral("BitBtn1"));
    saveButton->setAutoDefault(false);
    saveButton->setGeometry(90, 126, 96, 30);
    exitButton = new QPushButton(QStringLiteral("退出(&C)"), this);
    exitButton->setObjectName(QStringLiteral("BitBtn2"));
    exitButton->setAutoDefault(false);
    exitButton->setGeometry(194, 126, 96, 30);

    connect(saveButton, &QPushButton::clicked, this, &PersonalSettingsDialog::save);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    logon::OnEnter(idleMinutesEdit, [this] { save(); });
    // Focus events go to the box itself, so the dialog sees them only through this filter.
    idleMinutesEdit->installEventFilter(this);
}

// Each showing reloads the session's values, so entries left from an earlier showing are
// overwritten. The minutes are selected so that typing replaces them.
void PersonalSettingsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const PersonalSettings s = SessionPersonalSettings();
    idleMinutesEdit->setText(QString::number(s.idleMinutes));
    previewBeforePrintCheck->setChecked(s.printPreview);
    previewAfterSaveCheck->setChecked(s.defaultPrint);
    idleMinutesEdit->setFocus();
    idleMinutesEdit->selectAll();
}

// Focus is also lost when another window becomes active, so the correction is not limited to
// moving between controls. The event is passed on afterwards, as the box still has to handle it.
bool PersonalSettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the box: what is no whole number, or is negative, becomes 0.
    if (watched == idleMinutesEdit && event->type() == QEvent::FocusOut)
        idleMinutesEdit->setText(IdleMinutesOnLeaving(idleMinutesEdit->text()));
    return QDialog::eventFilter(watched, event);
}

void PersonalSettingsDialog::save()
{
    // Enter straight from the box skips the correction on leaving it: a
    // negative number is kept (it never locks), a text is refused.
    bool whole = false;
    // An empty box or a number outside the int range fails here just as letters do.
    const int minutes = idleMinutesEdit->text().toInt(&whole);
    if (!whole) {
        InfoBox(QStringLiteral("离开锁定时间必须为整数！"));
        idleMinutesEdit->setFocus();
        return;
    }
    // The braces fill the settings by position: minutes, preview before printing, then the check
    // box for previewing after a save, which goes into defaultPrint.
    if (!SavePersonalSettings(ProgramConnection(), loggedOperator().name,
            {minutes, previewBeforePrintCheck->isChecked(), previewAfterSaveCheck->isChecked()})) {
        // The dialog stays open and Saved is left as it was, so the user can try again.
        InfoBox(QStringLiteral("保存失败！"));
        idleMinutesEdit->setFocus();
        return;
    }
    Saved = true;
    accept();
}
