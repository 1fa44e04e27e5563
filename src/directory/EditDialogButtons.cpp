#include "directory/EditDialogButtons.h"

#include "access/EnterKey.h"
#include "ui/FlatButton.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>

void AddRecordButtons(QDialog* dialog, QBoxLayout* side, EditDialogButtons& buttons)
{
    auto recordButton = [dialog, side](const QString& text, const char* name) {
        QToolButton* b = NewFlatButton(dialog, text, name);
        b->setStyleSheet(QStringLiteral("color: blue;"));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        side->addWidget(b);
        return b;
    };
    buttons.SpeedButton1 = recordButton(QStringLiteral("前一记录(&B)"), "SpeedButton1");
    buttons.SpeedButton2 = recordButton(QStringLiteral("后一记录(&N)"), "SpeedButton2");
}

void AddEndingButtons(QDialog* dialog, QBoxLayout* side, EditDialogButtons& buttons, const EditDialogActions& actions)
{
    auto pushButton = [dialog, side](const QString& text, const char* name) {
        auto* b = new QPushButton(text, dialog);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        side->addWidget(b);
        return b;
    };
    buttons.BitBtn1 = pushButton(QStringLiteral("保存新增(&S)"), "BitBtn1");
    buttons.BitBtn2 = pushButton(QStringLiteral("保存退出(&A)"), "BitBtn2");
    buttons.BitBtn3 = pushButton(QStringLiteral("取消退出(&C)"), "BitBtn3");

    QObject::connect(buttons.BitBtn1, &QPushButton::clicked, dialog, [actions] { actions.saveNew(); });
    QObject::connect(buttons.BitBtn2, &QPushButton::clicked, dialog, [dialog, actions] {
        if (actions.saveExit())
            dialog->accept();
    });
    QObject::connect(buttons.BitBtn3, &QPushButton::clicked, dialog, [dialog, actions] {
        actions.cancel();
        dialog->reject();
    });
    QObject::connect(buttons.SpeedButton1, &QToolButton::clicked, dialog, [actions] { actions.moveRecord(-1); });
    QObject::connect(buttons.SpeedButton2, &QToolButton::clicked, dialog, [actions] { actions.moveRecord(1); });
    for (QPushButton* b : {buttons.BitBtn1, buttons.BitBtn2, buttons.BitBtn3})
        OnEnter(b, [b] { b->click(); });
}
