#include "access/EnterKey.h"

#include <QKeyEvent>
#include <QWidget>

using namespace logon;

namespace {

class EnterFilter : public QObject {
public:
    EnterFilter(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                action_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

} // namespace

void logon::OnEnter(QWidget* field, std::function<void()> action)
{
    field->installEventFilter(new EnterFilter(field, std::move(action)));
}

void logon::EnterMovesFocus(std::initializer_list<QWidget*> chain)
{
    const QList<QWidget*> fields(chain);
    for (int i = 0; i + 1 < fields.size(); ++i) {
        QWidget* next = fields[i + 1];
        OnEnter(fields[i], [next] { next->setFocus(Qt::TabFocusReason); });
    }
}
