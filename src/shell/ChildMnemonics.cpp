#include "shell/ChildMnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

ChildMnemonics::ChildMnemonics(QMainWindow* main, QMdiArea* area) : QObject(main), main_(main), area_(area)
{
    qApp->installEventFilter(this);
}

QAbstractButton* ChildMnemonics::buttonFor(QObject* focus, int key, Qt::KeyboardModifiers modifiers) const
{
    if (modifiers != Qt::AltModifier || key < Qt::Key_0 || key > Qt::Key_Z)
        return nullptr;
    QMdiSubWindow* active = area_->activeSubWindow();
    auto* focusWidget = qobject_cast<QWidget*>(focus);
    if (!active || !active->widget() || !focusWidget || !active->isAncestorOf(focusWidget))
        return nullptr;
    const QKeySequence wanted(int(Qt::AltModifier) | key);
    for (QAbstractButton* button : active->widget()->findChildren<QAbstractButton*>()) {
        if (button->isEnabled() && button->isVisibleTo(active) && QKeySequence::mnemonic(button->text()) == wanted)
            return button;
    }
    return nullptr;
}

// Only the main window's own keys: not while a dialog, a pop-up or another
// window has the keyboard.
bool ChildMnemonics::menuBarMayOpen() const
{
    return QApplication::activeWindow() == main_ && !QApplication::activeModalWidget()
        && !QApplication::activePopupWidget() && main_->menuBar()->isVisible();
}

void ChildMnemonics::openMenuBar()
{
    for (QAction* action : main_->menuBar()->actions())
        if (action->menu() && action->isVisible() && action->isEnabled()) {
            main_->menuBar()->setActiveAction(action);
            return;
        }
}

bool ChildMnemonics::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Alt && menuBarMayOpen()) {
            // Alt alone is this filter's: the menu bar's own handling of it
            // does not see the key on every platform, and both would toggle.
            return true;
        }
        if (key->key() != Qt::Key_Alt)
            altAlone_ = false; // Alt+key, also when a shortcut takes it before any key press

        if (QAbstractButton* button = buttonFor(watched, key->key(), key->modifiers())) {
            // Accepting the override keeps the key from the shortcut map
            // (and so from the menu bar); it then arrives as a key press.
            event->accept();
            pressed_ = button;
            altAlone_ = false;
            button->setFocus(Qt::ShortcutFocusReason);
            button->animateClick();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Alt) {
            // a press is sent to every widget up to the window: only the first counts
            if (!key->isAutoRepeat() && !(key->modifiers() & ~Qt::AltModifier) && menuBarMayOpen())
                altAlone_ = true;
            break;
        }
        altAlone_ = false;
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier && menuBarMayOpen()) {
            openMenuBar();
            return true;
        }
        if (pressed_) {
            const bool handled = key->modifiers() == Qt::AltModifier
                && QKeySequence::mnemonic(pressed_->text()) == QKeySequence(int(Qt::AltModifier) | key->key());
            pressed_ = nullptr;
            if (handled)
                return true; // already handled by the button
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Alt && altAlone_) {
            altAlone_ = false;
            if (menuBarMayOpen()) {
                openMenuBar();
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::ApplicationDeactivate:
        altAlone_ = false;
        break;
    default:
        break;
    }
    return false;
}
