#include "core/Startup.h"

#include "core/InstallSettings.h"
#include "db/ConnectionString.h"

#include <QDir>

QString BuildConnectionString(const QString& appDir, const QString& password)
{
    db::ConnectionString cs;
    cs.set(QStringLiteral("Data Source"), DatabaseFilePath(appDir));
    cs.set(QStringLiteral("Password"), password);
    return cs.toString();
}

void PrepareSession(const QString& appDir)
{
    ResetRunState();
    Installation& s = installation();
    s.programDir = QDir::cleanPath(QDir(appDir).absolutePath());
    // An installation on a database server names it in kelvo.ini;
    // otherwise the database is the file beside the program.
    const QString server = InstallSettings(s.programDir).serverConnectionString();
    if (!server.isEmpty()) {
        s.connectionString = server;
        return;
    }
    if (QFile::exists(DatabaseFilePath(s.programDir)))
        settleDatabasePassword(s.programDir);
    s.connectionString = BuildConnectionString(s.programDir, InstallSettings(s.programDir).databasePassword());
}

RunState CurrentRunState() { return {loggedOperator(), company(), installation(), mainWindowState()}; }

void RestoreRunState(const RunState& state)
{
    loggedOperator() = state.loggedOperator;
    company() = state.company;
    installation() = state.installation;
    mainWindowState() = state.mainWindow;
}

void ResetRunState() { RestoreRunState({}); }
