#include "basedata/CompanyInfoDialog.h"

#include "access/EnterKey.h"
#include "core/MainWindowState.h"
#include "core/MessageBoxes.h"
#include "core/ShareDM.h"
#include "core/StorableText.h"
#include "db/DbError.h"
#include "ui/NoMinimise.h"
#include "ui/StorableInput.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int MemoMaxLength = 500;

QLineEdit* field(QWidget* parent, const char* name, const QString& label, int x, int y, int width, int maxLength)
{
    auto* caption = new QLabel(label, parent);
    caption->setGeometry(x, y, 76, 24);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    ui::DropUnstorableInput(edit);
    edit->setGeometry(x + 80, y, width, 24);
    return edit;
}

} // namespace

CompanyInfoDialog::CompanyInfoDialog(QWidget* owner)
    : QDialog(mainWindowState().shown ? owner : nullptr,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    ui::KeepFromMinimising(this);
    setObjectName(QStringLiteral("Frm_Company"));
    setWindowTitle(QStringLiteral("公司信息"));
    setFixedSize(553, 318);

    companyNameEdit = field(this, "Edit3", QStringLiteral("公司名称："), 10, 16, 440, 200);
    findChildren<QLabel*>().last()->setStyleSheet(QStringLiteral("color: red;"));
    companyNameEdit->setStyleSheet(QStringLiteral("color: red;"));
    contactEdit = field(this, "Edit1", QStringLiteral("联系人："), 10, 50, 170, 50);
    telephoneEdit = field(this, "Edit2", QStringLiteral("联系电话："), 280, 50, 170, 100);
    faxEdit = field(this, "Edit4", QStringLiteral("传真："), 10, 84, 170, 50);
    postcodeEdit = field(this, "Edit5", QStringLiteral("邮编："), 280, 84, 170, 10);
    addressEdit = field(this, "Edit6", QStringLiteral("地址："), 10, 118, 440, 100);
    auto* memoLabel = new QLabel(QStringLiteral("公司简介："), this);
    memoLabel->setGeometry(10, 152, 76, 24);
    memoLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    profileEdit = new QPlainTextEdit(this);
    profileEdit->setObjectName(QStringLiteral("Memo1"));
    profileEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    profileEdit->setTabChangesFocus(true);
    profileEdit->setGeometry(90, 152, 440, 110);
    connect(profileEdit, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = profileEdit->toPlainText();
        if (text.size() > MemoMaxLength) {
            profileEdit->setPlainText(text.left(MemoMaxLength));
            profileEdit->moveCursor(QTextCursor::End);
        }
    });

    saveButton = new QPushButton(QStringLiteral("保存(&S)"), this);
    saveButton->setObjectName(QStringLiteral("BitBtn2"));
    saveButton->setAutoDefault(false);
    saveButton->setGeometry(330, 276, 96, 30);
    exitButton = new QPushButton(QStringLiteral("退出(&C)"), this);
    exitButton->setObjectName(QStringLiteral("BitBtn1"));
    exitButton->setAutoDefault(false);
    exitButton->setGeometry(434, 276, 96, 30);
    connect(saveButton, &QPushButton::clicked, this, &CompanyInfoDialog::save);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    logon::EnterMovesFocus(
        {companyNameEdit, contactEdit, telephoneEdit, faxEdit, postcodeEdit, addressEdit, profileEdit});
}

void CompanyInfoDialog::setPromptMode()
{
    ShowSaveMessage = false;
    setWindowTitle(QStringLiteral("请填写您的公司或个人信息"));
    exitButton->setText(QStringLiteral("下次再说(&C)"));
    // no minimise or maximise box (naming the close box makes window
    // managers leave out what is not named)
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void CompanyInfoDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shown again after a minimise (or "show desktop"): keep what was typed.
    if (loadedForThisOpening_)
        return;
    loadedForThisOpening_ = true;
    const CompanyInfo info = ReadCompanyInfo(ProgramConnection());
    userinfoid_ = info.userinfoid;
    companyNameEdit->setText(info.username);
    contactEdit->setText(info.linkman);
    telephoneEdit->setText(info.phone);
    faxEdit->setText(info.fax);
    postcodeEdit->setText(info.zip);
    addressEdit->setText(info.adr);
    profileEdit->setPlainText(info.remark);
    companyNameEdit->setFocus();
}

void CompanyInfoDialog::save()
{
    const QString name = companyNameEdit->text();
    if (name.isEmpty()) {
        InfoBox(QStringLiteral("公司名称不能为空，请重新输入！"));
        companyNameEdit->setFocus();
        return;
    }
    if (name.contains(QStringLiteral("Kelvo"))) {
        InfoBox(QStringLiteral("请正确填写您的公司或个人信息！"));
        companyNameEdit->setFocus();
        return;
    }
    CompanyInfo info;
    info.userinfoid = userinfoid_;
    info.username = name;
    info.linkman = contactEdit->text();
    info.phone = telephoneEdit->text();
    info.fax = faxEdit->text();
    info.zip = postcodeEdit->text();
    info.adr = addressEdit->text();
    info.remark = profileEdit->toPlainText();
    try {
        userinfoid_ = SaveCompanyInfo(ProgramConnection(), info);
    } catch (const db::DbError& e) {
        InfoBox(QStringLiteral("保存失败！\n") + e.message());
        return;
    }
    if (ShowSaveMessage)
        InfoBox(QStringLiteral("保存成功！"));
    Saved = true;
    accept();
}

void CompanyInfoDialog::done(int result)
{
    loadedForThisOpening_ = false; // the next opening loads afresh
    QDialog::done(result);
}
