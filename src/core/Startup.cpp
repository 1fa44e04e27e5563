#include "core/Startup.h"

#include "core/InstallSettings.h"
#include "core/Session.h"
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
    SessionState& s = session();
    s = SessionState{};
    s.BuildNumber = 2014052001;
    s.LoginOk = false;
    s.MainWindowShown = false;
    s.AppDir = QDir::cleanPath(QDir(appDir).absolutePath());
    // An installation on a database server names it in kelvo.ini;
    // otherwise the database is the file beside the program.
    const QString server = InstallSettings(s.AppDir).serverConnectionString();
    if (!server.isEmpty()) {
        s.ConnectionString = server;
        return;
    }
    if (QFile::exists(DatabaseFilePath(s.AppDir)))
        settleDatabasePassword(s.AppDir);
    s.ConnectionString = BuildConnectionString(s.AppDir, InstallSettings(s.AppDir).databasePassword());
}
