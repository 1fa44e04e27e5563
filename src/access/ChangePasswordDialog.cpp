#include "access/ChangePasswordDialog.h"
#include "core/ShareDM.h"

#include "ui/PasswordBox.h"

#include "access/EnterKey.h"
#include "core/LoggedOperator.h"
#include "core/MessageBoxes.h"
#include "store/LoginRoutines.h"
#include "ui/NoMinimise.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace logon;

namespace {

QLineEdit* passwordBox(QWidget* parent, const char* name, int y)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    ui::MakePasswordBox(edit);
    edit->setGeometry(16, y, 190, 24);
    return edit;
}

QLabel* caption(QWidget* parent, const QString& text, int y)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(16, y, 190, 18);
    return label;
}

} // namespace

ChangePasswordDialog::ChangePasswordDialog(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form_XT_UserChangePWD"));
    ui::KeepFromMinimising(this);
    setWindowTitle(QStringLiteral("更改登陆密码"));
    setFixedSize(347, 243);

    auto* panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("GroupBox1"));
    panel->setGeometry(8, 6, 222, 229);
    caption(panel, QStringLiteral("姓名："), 8);
    operatorBox = new QComboBox(panel);
    operatorBox->setObjectName(QStringLiteral("ComboBox1"));
    operatorBox->setGeometry(16, 27, 190, 24);
    operatorBox->setStyleSheet(QStringLiteral("QComboBox { background: #e4e4e4; }"));
    // Only the logged-in operator's own password is changed here: the name
    // is shown, never chosen.
    operatorBox->setEnabled(false);
    caption(panel, QStringLiteral("旧密码："), 58);
    oldPasswordEdit = passwordBox(panel, "MaskEdit1", 77);
    caption(panel, QStringLiteral("新密码："), 108);
    newPasswordEdit = passwordBox(panel, "MaskEdit2", 127);
    caption(panel, QStringLiteral("重复新密码："), 158);
    repeatPasswordEdit = passwordBox(panel, "MaskEdit3", 177);

    clearPasswordButton = new QPushButton(QStringLiteral("重置密码为空"), this);
    clearPasswordButton->setObjectName(QStringLiteral("SpeedButton1"));
    clearPasswordButton->setFlat(true);
    clearPasswordButton->setAutoDefault(false);
    clearPasswordButton->setGeometry(240, 12, 98, 28);
    saveButton = new QPushButton(QStringLiteral("保存(&S)"), this);
    saveButton->setObjectName(QStringLiteral("BitBtn1"));
    saveButton->setGeometry(240, 160, 98, 30);
    exitButton = new QPushButton(QStringLiteral("退出(&C)"), this);
    exitButton->setObjectName(QStringLiteral("BitBtn2"));
    exitButton->setAutoDefault(false);
    exitButton->setGeometry(240, 200, 98, 30);

    connect(saveButton, &QPushButton::clicked, this, &ChangePasswordDialog::save);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(clearPasswordButton, &QPushButton::clicked, this, &ChangePasswordDialog::clearPassword);
    // Enter only moves the focus on; the save button is not pressed.
    EnterMovesFocus({operatorBox, oldPasswordEdit, newPasswordEdit, repeatPasswordEdit, saveButton});
}

void ChangePasswordDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shown again after a minimise (or "show desktop"): keep what was typed.
    if (loadedForThisOpening_)
        return;
    loadedForThisOpening_ = true;
    operatorBox->clear();
    operatorBox->addItem(loggedOperator().name);
    oldPasswordEdit->setFocus();
}

void ChangePasswordDialog::save()
{
    if (newPasswordEdit->text() != repeatPasswordEdit->text()) {
        InfoBox(QStringLiteral("两次新密码不一致，请重新输入！"));
        newPasswordEdit->setFocus();
        return;
    }
    if (newPasswordEdit->text().size() > MaxPasswordLength) {
        InfoBox(QStringLiteral("新密码内容太长，请重新输入！"));
        newPasswordEdit->setFocus();
        return;
    }
    QString reason;
    switch (ChangeOperatorPassword(
        ProgramConnection(), loggedOperator().name, oldPasswordEdit->text(), newPasswordEdit->text(), &reason)) {
    case PasswordChange::OldPasswordWrong:
        InfoBox(QStringLiteral("旧密码错误！"));
        oldPasswordEdit->setFocus();
        return;
    case PasswordChange::Failed:
        InfoBox(QStringLiteral("修改密码失败！\n") + reason);
        return;
    case PasswordChange::Changed:
        InfoBox(QStringLiteral("修改密码成功！"));
        accept();
        return;
    }
}

void ChangePasswordDialog::clearPassword()
{
    if (!AskYesNo(QStringLiteral("是否确定重置登陆密码为空？")))
        return;
    QString reason;
    InfoBox(ResetOperatorPassword(ProgramConnection(), loggedOperator().name, &reason)
            ? QStringLiteral("重置密码成功！")
            : QStringLiteral("重置密码失败！\n") + reason);
}

void ChangePasswordDialog::done(int result)
{
    loadedForThisOpening_ = false; // the next opening loads afresh
    QDialog::done(result);
}
