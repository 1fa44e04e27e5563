#include "shell/ChildMnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>

ChildMnemonics::ChildMnemonics(QMdiArea* area, QObject* parent) : QObject(parent), area_(area)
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

bool ChildMnemonics::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (QAbstractButton* button = buttonFor(watched, key->key(), key->modifiers())) {
            // Accepting the override keeps the key from the shortcut map
            // (and so from the menu bar); it then arrives as a key press.
            event->accept();
            pressed_ = button;
            button->setFocus(Qt::ShortcutFocusReason);
            button->animateClick();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && pressed_) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::AltModifier
            && QKeySequence::mnemonic(pressed_->text()) == QKeySequence(int(Qt::AltModifier) | key->key())) {
            pressed_ = nullptr;
            return true; // already handled by the button
        }
        pressed_ = nullptr;
    }
    return false;
}
