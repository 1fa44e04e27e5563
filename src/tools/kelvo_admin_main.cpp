// kelvo-admin: prepares a program directory, changes its database password,
// checks print templates.
#include "admin/AdminCommands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads a line from standard input; at a terminal the typing is not echoed.
std::optional<QString> readSecret(const QString& prompt, bool terminal)
{
    termios saved{};
    if (terminal) {
        std::cerr << prompt.toStdString() << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << "\n";
    }
    if (!got)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

} // namespace

int main(int argc, char* argv[])
{
    ::umask(S_IRWXO); // nothing the tool creates is for users outside the group
    // Templates are laid out with fonts, which need the GUI side of Qt; it
    // runs without a display.
    const bool templates = argc > 1 && std::string(argv[1]) == "template";
    if (templates && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application
        = templates ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    QTextStream out(stdout);
    QTextStream err(stderr);
    const bool terminal = isatty(STDIN_FILENO);
    AdminIo io{out, err, [terminal](const QString& prompt) { return readSecret(prompt, terminal); }, terminal};
    const int code = RunAdminCommand(app.arguments().mid(1), io);
    out.flush();
    err.flush();
    return code;
}
