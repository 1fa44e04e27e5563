#pragma once

#include <QString>
#include <memory>

class SingleInstanceLock;
class MainWindow;

// The program's start-up, from the instance lock to the main window.

struct StartupOptions {
    QString appDir; // the program directory
    QString lockDirectory; // where the instance lock lives; empty: the user's runtime folder
};

struct StartupOutcome {
    int exitCode = 0;
    // Null when the program ends without a main window: a second start, a
    // cancelled login, an error (shown already).
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<SingleInstanceLock> lock;
    bool secondInstance = false;
};

namespace shell {

// The application title, also the name of the instance lock.
QString ApplicationTitle();

// Instance lock, session, database, the login in start-up mode (with the
// schema upgrade), the company prompt for administrators, the main window
// and the shared forms. An error is shown in the error box and ends the
// sequence with exit code 1. Needs a QApplication.
StartupOutcome RunStartupSequence(const StartupOptions& options);

// The whole program: application object, start-up, message loop, clean-up.
int KelvoMain(int argc, char** argv);

} // namespace shell
