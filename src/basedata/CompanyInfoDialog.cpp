#include "basedata/CompanyInfoDialog.h"

#include "access/EnterKey.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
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
    DropUnstorableInput(edit);
    edit->setGeometry(x + 80, y, width, 24);
    return edit;
}

} // namespace

CompanyInfoDialog::CompanyInfoDialog(QWidget* owner)
    : QDialog(session().MainWindowShown ? owner : nullptr,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    KeepFromMinimising(this);
    setObjectName(QStringLiteral("Frm_Company"));
    setWindowTitle(QStringLiteral("公司信息"));
    setFixedSize(553, 318);

    Edit3 = field(this, "Edit3", QStringLiteral("公司名称："), 10, 16, 440, 200);
    findChildren<QLabel*>().last()->setStyleSheet(QStringLiteral("color: red;"));
    Edit3->setStyleSheet(QStringLiteral("color: red;"));
    Edit1 = field(this, "Edit1", QStringLiteral("联系人："), 10, 50, 170, 50);
    Edit2 = field(this, "Edit2", QStringLiteral("联系电话："), 280, 50, 170, 100);
    Edit4 = field(this, "Edit4", QStringLiteral("传真："), 10, 84, 170, 50);
    Edit5 = field(this, "Edit5", QStringLiteral("邮编："), 280, 84, 170, 10);
    Edit6 = field(this, "Edit6", QStringLiteral("地址："), 10, 118, 440, 100);
    auto* memoLabel = new QLabel(QStringLiteral("公司简介："), this);
    memoLabel->setGeometry(10, 152, 76, 24);
    memoLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setTabChangesFocus(true);
    Memo1->setGeometry(90, 152, 440, 110);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = Memo1->toPlainText();
        if (text.size() > MemoMaxLength) {
            Memo1->setPlainText(text.left(MemoMaxLength));
            Memo1->moveCursor(QTextCursor::End);
        }
    });

    BitBtn2 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    BitBtn2->setGeometry(330, 276, 96, 30);
    BitBtn1 = new QPushButton(QStringLiteral("退出(&C)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn1->setGeometry(434, 276, 96, 30);
    connect(BitBtn2, &QPushButton::clicked, this, &CompanyInfoDialog::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesFocus({Edit3, Edit1, Edit2, Edit4, Edit5, Edit6, Memo1});
}

void CompanyInfoDialog::setPromptMode()
{
    ShowSaveMessage = false;
    setWindowTitle(QStringLiteral("请填写您的公司或个人信息"));
    BitBtn1->setText(QStringLiteral("下次再说(&C)"));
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
    const CompanyInfo info = ReadCompanyInfo();
    userinfoid_ = info.userinfoid;
    Edit3->setText(info.username);
    Edit1->setText(info.linkman);
    Edit2->setText(info.phone);
    Edit4->setText(info.fax);
    Edit5->setText(info.zip);
    Edit6->setText(info.adr);
    Memo1->setPlainText(info.remark);
    Edit3->setFocus();
}

void CompanyInfoDialog::BitBtn2Click()
{
    const QString name = Edit3->text();
    if (name.isEmpty()) {
        InfoBox(QStringLiteral("公司名称不能为空，请重新输入！"));
        Edit3->setFocus();
        return;
    }
    if (name.contains(QStringLiteral("Kelvo"))) {
        InfoBox(QStringLiteral("请正确填写您的公司或个人信息！"));
        Edit3->setFocus();
        return;
    }
    CompanyInfo info;
    info.userinfoid = userinfoid_;
    info.username = name;
    info.linkman = Edit1->text();
    info.phone = Edit2->text();
    info.fax = Edit4->text();
    info.zip = Edit5->text();
    info.adr = Edit6->text();
    info.remark = Memo1->toPlainText();
    try {
        userinfoid_ = SaveCompanyInfo(info);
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
