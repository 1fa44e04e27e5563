#pragma once

#include "core/Company.h"
#include "core/Installation.h"
#include "core/LoggedOperator.h"
#include "core/MainWindowState.h"

#include <QString>

// The first steps of every start: session defaults, the program directory,
// the installation settings and the connection string. Finishes a database
// password change that was cut off. Throws std::runtime_error (or
// db::DbError) with a message for the user.
void PrepareSession(const QString& appDir);

// The state of the run as a whole: the logged-in operator, the company, the
// installation and the main window's state. The administration tool's
// commands prepare a session of their own and put the caller's back after;
// tests start each case afresh.
struct RunState {
    LoggedOperator loggedOperator;
    CompanyDetails company;
    Installation installation;
    MainWindowState mainWindow;
};
RunState CurrentRunState();
void RestoreRunState(const RunState& state);
// The state of a process that has not started yet (RestoreRunState({})).
void ResetRunState();

// "Data Source=<appDir>/kelvodata15.0.db;Password=<password>"
QString BuildConnectionString(const QString& appDir, const QString& password);
