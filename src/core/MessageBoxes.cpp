/*
 * Sends each box to one replaceable object, looked up again on every call: the one in current,
 * else the one in defaultBoxes. The helper functions build the request, pass a null parent and
 * reduce the answer to what their callers need. Both pointers are plain globals without a lock,
 * and an installed object must outlive its use.
 */
#include "core/MessageBoxes.h"

#include <QtGlobal>

namespace {

// Without a user interface (the administration tool, a test that installed
// nothing) a box cannot be answered by anyone: it is written to the log and
// taken as closed with its last button, as Esc would close it.
class UnattendedMessageBoxes : public MessageBoxes {
public:
    // The order of the buttons decides the answer here: AskYesNo lists Yes, then No, so it gets No
    // and returns false.
    MessageButton show(QWidget*, const MessageRequest& request) override
    {
        qWarning("%s: %s", qUtf8Printable(request.caption), qUtf8Printable(request.text));
        return request.buttons.isEmpty() ? MessageButton::None : request.buttons.last();
    }
    // The default text is not taken as an answer. inputSecret is not overridden, so its base
    // version ends here too and gives nullopt.
    std::optional<QString> input(QWidget*, const QString& caption, const QString& prompt, const QString&) override
    {
        qWarning("%s: %s", qUtf8Printable(caption), qUtf8Printable(prompt));
        return std::nullopt;
    }
};

UnattendedMessageBoxes unattendedBoxes;
MessageBoxes* defaultBoxes = &unattendedBoxes;
MessageBoxes* current = nullptr;

} // namespace

MessageBoxes& messageBoxes() { return current ? *current : *defaultBoxes; }

void setMessageBoxes(MessageBoxes* boxes) { current = boxes; }

// Null restores the unattended boxes, so defaultBoxes is never null and messageBoxes() can
// dereference it untested.
void setDefaultMessageBoxes(MessageBoxes* boxes) { defaultBoxes = boxes ? boxes : &unattendedBoxes; }

void InfoBox(const QString& text)
{
    messageBoxes().show(nullptr, {QStringLiteral("提示"), text, MessageIcon::Information, {MessageButton::Ok}});
}

// Every result but Yes counts as no, None included.
bool AskYesNo(const QString& text)
{
    return messageBoxes().show(
               nullptr, {QStringLiteral("询问"), text, MessageIcon::Question, {MessageButton::Yes, MessageButton::No}})
        == MessageButton::Yes;
}

MessageButton AskYesNoCancel(const QString& text)
{
    return messageBoxes().show(nullptr,
        {QStringLiteral("询问"), text, MessageIcon::Question,
            {MessageButton::Yes, MessageButton::No, MessageButton::Cancel}});
}

bool AskOkCancel(const QString& caption, const QString& text, MessageIcon icon)
{
    return messageBoxes().show(nullptr, {caption, text, icon, {MessageButton::Ok, MessageButton::Cancel}})
        == MessageButton::Ok;
}

std::optional<QString> InputBox(const QString& caption, const QString& prompt, const QString& defaultText)
{
    return messageBoxes().input(nullptr, caption, prompt, defaultText);
}

std::optional<QString> InputSecret(const QString& caption, const QString& prompt)
{
    return messageBoxes().inputSecret(nullptr, caption, prompt);
}
