#pragma once

#include "core/MessageBoxes.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <optional>

// Message boxes for tests: answers come from a script, every request is
// recorded. Installed for the lifetime of the object.
class ScriptedMessageBoxes : public MessageBoxes {
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;

    void setNextAnswer(MessageButton answer) { answers_.enqueue(answer); }
    void setNextInput(std::optional<QString> text) { inputs_.enqueue(text); }

    const QList<MessageRequest>& shown() const { return shown_; }
    QStringList texts() const;
    QStringList inputPrompts() const { return prompts_; }
    void clear();

    MessageButton show(QWidget* parent, const MessageRequest& request) override;
    std::optional<QString> input(
        QWidget* parent, const QString& caption, const QString& prompt, const QString& defaultText) override;

private:
    QQueue<MessageButton> answers_;
    QQueue<std::optional<QString>> inputs_;
    QList<MessageRequest> shown_;
    QStringList prompts_;
};
