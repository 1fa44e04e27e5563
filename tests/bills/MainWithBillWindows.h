#pragma once

#include "bills/BillWindows.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <memory>

// The main window as the program shows it, with only the bill folder's
// windows registered, shown at the given size and made the active window.
// The caller waits for it to become active and clears the registrations
// when it is done.
inline std::unique_ptr<MainWindow> ShowMainWithBillWindows(const QSize& size)
{
    shell::ClearRegistrations();
    bills::RegisterBillWindows();
    auto main = std::make_unique<MainWindow>();
    main->resize(size);
    main->show();
    QApplication::setActiveWindow(main.get());
    return main;
}
