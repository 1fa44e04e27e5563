#include "ui/FlatButton.h"

#include <QToolButton>

QToolButton* ui::NewFlatButton(QWidget* parent, const QString& text, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setAutoRaise(true);
    return button;
}
