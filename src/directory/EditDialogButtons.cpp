#include "directory/EditDialogButtons.h"

#include "access/EnterKey.h"
#include "ui/FlatButton.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>

void directory::AddRecordButtons(QDialog* dialog, QBoxLayout* side, EditDialogButtons& buttons)
{
    auto recordButton = [dialog, side](const QString& text, const char* name) {
        QToolButton* b = ui::NewFlatButton(dialog, text, name);
        b->setStyleSheet(QStringLiteral("color: blue;"));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        side->addWidget(b);
        return b;
    };
    buttons.previousButton = recordButton(QStringLiteral("前一记录(&B)"), "SpeedButton1");
    buttons.nextButton = recordButton(QStringLiteral("后一记录(&N)"), "SpeedButton2");
}

void directory::AddEndingButtons(
    QDialog* dialog, QBoxLayout* side, EditDialogButtons& buttons, const EditDialogActions& actions)
{
    auto pushButton = [dialog, side](const QString& text, const char* name) {
        auto* b = new QPushButton(text, dialog);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        side->addWidget(b);
        return b;
    };
    buttons.saveNewButton = pushButton(QStringLiteral("保存新增(&S)"), "BitBtn1");
    buttons.saveExitButton = pushButton(QStringLiteral("保存退出(&A)"), "BitBtn2");
    buttons.cancelButton = pushButton(QStringLiteral("取消退出(&C)"), "BitBtn3");

    QObject::connect(buttons.saveNewButton, &QPushButton::clicked, dialog, [actions] { actions.saveNew(); });
    QObject::connect(buttons.saveExitButton, &QPushButton::clicked, dialog, [dialog, actions] {
        if (actions.saveExit())
            dialog->accept();
    });
    QObject::connect(buttons.cancelButton, &QPushButton::clicked, dialog, [dialog, actions] {
        actions.cancel();
        dialog->reject();
    });
    QObject::connect(buttons.previousButton, &QToolButton::clicked, dialog, [actions] { actions.moveRecord(-1); });
    QObject::connect(buttons.nextButton, &QToolButton::clicked, dialog, [actions] { actions.moveRecord(1); });
    for (QPushButton* b : {buttons.saveNewButton, buttons.saveExitButton, buttons.cancelButton})
        logon::OnEnter(b, [b] { b->click(); });
}
