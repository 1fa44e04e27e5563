#pragma once

#include <QString>

// The installation this process runs in: where its files are, which
// database it uses, and what it is called. Set once at start-up
// (PrepareSession) apart from the name, which the main window reads from
// the settings; read and written on the user-interface thread only.
struct Installation {
    QString programDir; // the program directory (core/ProgramDirectory), no trailing separator
    QString connectionString; // built once at start-up; holds the password: never show it
    QString softName; // xt_accountset "SoftName": the main window's title
    int buildNumber = 2014052001;
};

// The one installation of the process.
Installation& installation();
