#pragma once

#include <QPointer>
#include <QWidget>

// Keeps a window from taking input while a batch runs (print, delete), and
// gives the keyboard focus back where it was afterwards: a disabled widget
// loses the focus, and nothing returns it when the widget is enabled again.
class BusyWindow {
public:
    explicit BusyWindow(QWidget* window);
    ~BusyWindow();
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};
