#pragma once

#include <QString>

// What the program asks of the desktop: open a folder, a document or a web
// page with the desktop's default handler, start a calculator. The results
// are not examined and nothing is shown when a request fails. Tests install
// a recorder instead.
class ShellRequests {
public:
    virtual ~ShellRequests() = default;
    virtual void openFolder(const QString& path) = 0;
    virtual void openDocument(const QString& path) = 0;
    virtual void openWebPage(const QString& url) = 0;
    // Starts the first calculator found on the machine; nothing when none.
    virtual void startCalculator() = 0;
};

// The requests in use: the desktop's unless a test installed others (not owned).
ShellRequests& shellRequests();
void setShellRequests(ShellRequests* requests);

// The calculators looked for, in order of preference.
const char* const* CalculatorPrograms();
