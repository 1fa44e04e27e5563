#include "bills/FailureListDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

FailureListDialog::FailureListDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_AA_ShowBillInfo"));
    setWindowTitle(QStringLiteral("提示"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QHBoxLayout;
    title->setSpacing(0);
    title->addWidget(new QLabel(QStringLiteral("以下为"), this));
    auto* failed = new QLabel(QStringLiteral("失败"), this);
    failed->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    title->addWidget(failed);
    title->addWidget(new QLabel(QStringLiteral("的记录："), this));
    title->addStretch(1);
    layout->addLayout(title);
    failureText = new QPlainTextEdit(this);
    failureText->setObjectName(QStringLiteral("Memo1"));
    failureText->setReadOnly(true);
    failureText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    failureText->setStyleSheet(QStringLiteral("background: #f0f0f0;"));
    failureText->setFixedSize(425, 201);
    layout->addWidget(failureText);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    exitButton = new QPushButton(QStringLiteral("退出(&C)"), this);
    exitButton->setObjectName(QStringLiteral("BitBtn3"));
    bottom->addWidget(exitButton);
    layout->addLayout(bottom);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(444, 288);
}

void FailureListDialog::setFailureText(const QString& text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    failureText->setPlainText(lines);
}

void FailureListDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    exitButton->setFocus();
}

void bills::ShowFailureList(const QString& text, QWidget* parent)
{
    FailureListDialog dialog(parent);
    dialog.setFailureText(text);
    dialog.exec();
}
