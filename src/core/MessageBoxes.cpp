#include "core/MessageBoxes.h"

#include <QApplication>
#include <QHash>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

class WidgetMessageBoxes : public MessageBoxes {
public:
    MessageButton show(QWidget* parent, const MessageRequest& request) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(request.caption);
        box.setText(request.text);
        switch (request.icon) {
        case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MessageIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        }
        // Chinese captions on the buttons whatever translations are installed.
        QHash<QAbstractButton*, MessageButton> answers;
        for (MessageButton b : request.buttons) {
            QPushButton* button = nullptr;
            switch (b) {
            case MessageButton::Yes: button = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole); break;
            case MessageButton::No: button = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole); break;
            case MessageButton::Ok: button = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole); break;
            case MessageButton::Cancel:
                button = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
                box.setEscapeButton(button);
                break;
            case MessageButton::None: break;
            }
            if (button)
                answers.insert(button, b);
        }
        box.exec();
        // Esc or the close box without a cancel button: the last choice (No, or OK)
        return answers.value(box.clickedButton(),
                             request.buttons.isEmpty() ? MessageButton::None : request.buttons.last());
    }

    std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QString& defaultText) override
    {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(defaultText);
        dialog.setOkButtonText(QStringLiteral("确定"));
        dialog.setCancelButtonText(QStringLiteral("取消"));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }
};

WidgetMessageBoxes widgetBoxes;
MessageBoxes* current = &widgetBoxes;

} // namespace

MessageBoxes& messageBoxes() { return *current; }

void setMessageBoxes(MessageBoxes* boxes) { current = boxes ? boxes : &widgetBoxes; }

QWidget* messageParent() { return QApplication::activeWindow(); }

void InfoBox(const QString& text)
{
    messageBoxes().show(messageParent(), {QStringLiteral("提示"), text, MessageIcon::Information, {MessageButton::Ok}});
}

bool AskYesNo(const QString& text)
{
    return messageBoxes().show(messageParent(), {QStringLiteral("询问"), text, MessageIcon::Question,
                                                 {MessageButton::Yes, MessageButton::No}})
        == MessageButton::Yes;
}

MessageButton AskYesNoCancel(const QString& text)
{
    return messageBoxes().show(messageParent(), {QStringLiteral("询问"), text, MessageIcon::Question,
                                                 {MessageButton::Yes, MessageButton::No, MessageButton::Cancel}});
}

bool AskOkCancel(const QString& caption, const QString& text, MessageIcon icon)
{
    return messageBoxes().show(messageParent(), {caption, text, icon, {MessageButton::Ok, MessageButton::Cancel}})
        == MessageButton::Ok;
}

std::optional<QString> InputBox(const QString& caption, const QString& prompt, const QString& defaultText)
{
    return messageBoxes().input(messageParent(), caption, prompt, defaultText);
}
