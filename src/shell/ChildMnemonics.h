#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QMdiArea;

// Gives the underlined keys of the active child window's buttons
// ("保存新增(&S)") precedence over the menu bar's ("系统(&S)"): Alt+S in the
// bill entry window saves the bill instead of opening the menu. Keys that
// no button of the child window underlines still reach the menu bar.
class ChildMnemonics : public QObject {
public:
    ChildMnemonics(QMdiArea* area, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* buttonFor(QObject* focus, int key, Qt::KeyboardModifiers modifiers) const;

    QMdiArea* area_;
    QPointer<QAbstractButton> pressed_; // pressed by the override; its key press is swallowed
};
