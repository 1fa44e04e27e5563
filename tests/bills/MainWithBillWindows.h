#pragma once

#include "bills/BillWindows.h"
#include "shell/TForm_Main.h"

#include <QApplication>
#include <memory>

// The main window as the program shows it, with only the bill folder's
// windows registered, shown at the given size and made the active window.
// The caller waits for it to become active and clears the registrations
// when it is done.
inline std::unique_ptr<TForm_Main> ShowMainWithBillWindows(const QSize& size)
{
    ClearRegistrations();
    RegisterBillWindows();
    auto main = std::make_unique<TForm_Main>();
    main->resize(size);
    main->show();
    QApplication::setActiveWindow(main.get());
    return main;
}
