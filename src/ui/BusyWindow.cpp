#include "ui/BusyWindow.h"

#include <QApplication>

BusyWindow::BusyWindow(QWidget* window) : window_(window), focus_(QApplication::focusWidget())
{
    window_->setEnabled(false);
}

BusyWindow::~BusyWindow()
{
    if (!window_)
        return;
    window_->setEnabled(true);
    if (focus_ && window_->isAncestorOf(focus_))
        focus_->setFocus();
}
