/*
 * Answers message boxes and input prompts from two separate queues, in the order the test filled
 * them, and records each request before it is answered.
 */
#include "ScriptedMessageBoxes.h"

ScriptedMessageBoxes::ScriptedMessageBoxes() { setMessageBoxes(this); }

ScriptedMessageBoxes::~ScriptedMessageBoxes() { setMessageBoxes(nullptr); }

QStringList ScriptedMessageBoxes::texts() const
{
    QStringList texts;
    for (const MessageRequest& r : shown_)
        texts << r.text;
    return texts;
}

void ScriptedMessageBoxes::clear()
{
    answers_.clear();
    inputs_.clear();
    shown_.clear();
    prompts_.clear();
}

MessageButton ScriptedMessageBoxes::show(QWidget*, const MessageRequest& request)
{
    shown_.append(request);
    // Unscripted boxes take their first button (OK for information).
    if (answers_.isEmpty())
        return request.buttons.isEmpty() ? MessageButton::None : request.buttons.first();
    return answers_.dequeue();
}

std::optional<QString> ScriptedMessageBoxes::input(QWidget*, const QString&, const QString& prompt, const QString&)
{
    prompts_.append(prompt);
    // An empty queue gives nullopt, just as a scripted nullopt does, so the caller cannot tell an
    // unscripted prompt from one scripted that way.
    return inputs_.isEmpty() ? std::nullopt : inputs_.dequeue();
}
