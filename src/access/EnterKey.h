#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace logon {

// Enter (or Return) in a field runs an action instead of reaching the
// dialog's default button: "move the focus on", "log in".
void OnEnter(QWidget* field, std::function<void()> action);
// Enter in each field moves the focus to the next one of the chain.
void EnterMovesFocus(std::initializer_list<QWidget*> chain);

} // namespace logon
