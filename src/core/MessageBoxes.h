#pragma once

#include <QList>
#include <QString>
#include <optional>

class QWidget;

// The program's message and question boxes go through one small interface,
// so that tests can answer them and read back what was asked.

enum class MessageIcon { None, Information, Question, Warning, Critical };

enum class MessageButton { None, Ok, Cancel, Yes, No };

struct MessageRequest {
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::None;
    QList<MessageButton> buttons{MessageButton::Ok}; // in the order shown
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows a box and returns the button that closed it.
    virtual MessageButton show(QWidget* parent, const MessageRequest& request) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input(
        QWidget* parent, const QString& caption, const QString& prompt, const QString& defaultText)
        = 0;
    // An input box whose text is not shown (a password); nullopt when
    // cancelled. By default the plain input box.
    virtual std::optional<QString> inputSecret(QWidget* parent, const QString& caption, const QString& prompt)
    {
        return input(parent, caption, prompt, QString());
    }
};

// The boxes in use (not owned): the ones a test installed, else the
// default. The default is unattended (logged, answered with the last button)
// until the user interface installs its real boxes (InstallWidgetSeams).
// A null parent means the active window.
MessageBoxes& messageBoxes();
void setMessageBoxes(MessageBoxes* boxes); // nullptr: back to the default
void setDefaultMessageBoxes(MessageBoxes* boxes);

// Information box: caption "提示", information icon, OK.
void InfoBox(const QString& text);
// Question: caption "询问", question icon, Yes and No; true on Yes.
bool AskYesNo(const QString& text);
// The unsaved-changes kind of question: Yes, No and Cancel.
MessageButton AskYesNoCancel(const QString& text);
// OK and Cancel with a caption and icon of the caller's; true on OK.
bool AskOkCancel(const QString& caption, const QString& text, MessageIcon icon = MessageIcon::None);
// Input box; nullopt when cancelled.
std::optional<QString> InputBox(const QString& caption, const QString& prompt, const QString& defaultText = {});
// Password box; nullopt when cancelled.
std::optional<QString> InputSecret(const QString& caption, const QString& prompt);
