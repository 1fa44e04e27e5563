/*
 * Sends desktop requests through one replaceable pointer, which starts at the built-in desktop
 * implementation. Callers fetch the target through shellRequests(), so a replacement applies from
 * the next fetch.
 */
#include "core/ShellRequests.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

class DesktopShellRequests : public ShellRequests {
public:
    void openFolder(const QString& path) override { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
    void openDocument(const QString& path) override { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
    void openWebPage(const QString& url) override { QDesktopServices::openUrl(QUrl(url)); }
    void startCalculator() override
    {
        // The list ends with a null pointer. The first name found as an executable is the only one
        // tried, even when starting it fails.
        for (const char* const* name = CalculatorPrograms(); *name; ++name) {
            const QString program = QStandardPaths::findExecutable(QString::fromLatin1(*name));
            if (!program.isEmpty()) {
                QProcess::startDetached(program, {});
                return;
            }
        }
    }
};

DesktopShellRequests desktopRequests;
ShellRequests* current = &desktopRequests;

} // namespace

const char* const* CalculatorPrograms()
{
    static const char* const names[]
        = {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "qalculate-qt", "xcalc", nullptr};
    return names;
}

ShellRequests& shellRequests() { return *current; }

// Null puts the desktop's own implementation back; a replacement is not owned and must live as
// long as it is installed.
void setShellRequests(ShellRequests* requests) { current = requests ? requests : &desktopRequests; }
