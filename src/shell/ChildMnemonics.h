#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QMdiArea;
class QMainWindow;

// The keyboard's way into the main window's menus while child windows
// have their own underlined keys:
// - the underlined keys of the active child window's buttons
//   ("保存新增(&S)") win over the menu bar's ("系统(&S)"): Alt+S in the bill
//   entry window saves the bill instead of opening the menu. Keys that no
//   button of the child window underlines still reach the menu bar;
// - F10, and Alt pressed and let go with no other key between, open the
//   menu bar's first menu in every child window (and with none).
class ChildMnemonics : public QObject {
public:
    ChildMnemonics(QMainWindow* main, QMdiArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* buttonFor(QObject* focus, int key, Qt::KeyboardModifiers modifiers) const;
    bool menuBarMayOpen() const;
    void openMenuBar();

    QMainWindow* main_;
    QMdiArea* area_;
    QPointer<QAbstractButton> pressed_; // pressed by the override; its key press is swallowed
    bool altAlone_ = false; // Alt is down and no other key or button was pressed since
};
