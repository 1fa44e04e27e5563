#include "ui/DialogFocus.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace {

class DialogFocus : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        if (type == QEvent::Show) {
            if (window->isModal())
                opened(window);
        } else {
            closed(window);
        }
        return false;
    }

private:
    struct Open {
        QPointer<QWidget> dialog;
        QPointer<QWidget> opener;
    };

    void opened(QWidget* dialog)
    {
        // Right after another dialog the focus is still on its way back.
        QWidget* opener = QApplication::focusWidget();
        open_.append(Open{dialog, opener ? opener : returning_.data()});
    }

    void closed(QWidget* dialog)
    {
        for (qsizetype i = open_.size() - 1; i >= 0; --i) {
            if (!open_[i].dialog)
                open_.removeAt(i);
            else if (open_[i].dialog == dialog) {
                returning_ = open_.takeAt(i).opener;
                // after the code that opened the dialog has finished
                QMetaObject::invokeMethod(
                    this, [this, opener = returning_] { giveBack(opener); }, Qt::QueuedConnection);
                return;
            }
        }
    }

    void giveBack(QPointer<QWidget> opener)
    {
        if (returning_ == opener)
            returning_.clear();
        if (!opener || !opener->isVisible() || !opener->isEnabled())
            return;
        QWidget* window = opener->window();
        // another dialog opened meanwhile: it keeps the keyboard
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window)
            return;
        if (QApplication::activeWindow() == window && QApplication::focusWidget())
            return;
        // The window's own focus widget is the opener, or what the code gave
        // the focus to after the dialog; in a window that is not active yet
        // it is the one the window focuses when it is.
        QWidget* target = window->focusWidget();
        if (!target || !target->isVisible() || !target->isEnabled())
            target = opener;
        target->setFocus(Qt::ActiveWindowFocusReason);
        if (QApplication::activeWindow() != window)
            window->activateWindow();
    }

    QList<Open> open_;
    QPointer<QWidget> returning_;
};

} // namespace

void ui::ReturnFocusAfterDialogs()
{
    static QPointer<DialogFocus> filter;
    if (filter)
        return;
    filter = new DialogFocus(qApp);
    qApp->installEventFilter(filter);
}
