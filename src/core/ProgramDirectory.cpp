#include "core/ProgramDirectory.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString CleanAbsolute(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

} // namespace

QString PackageBinDir() { return QStringLiteral(KELVO_PACKAGE_BINDIR); }

QString PackageDataDir() { return QStringLiteral(KELVO_PACKAGE_DATADIR); }

QString ChooseProgramDirectory(const QString& executableDir, const QString& homeOverride)
{
    if (!homeOverride.isEmpty())
        return CleanAbsolute(homeOverride);
    const QString executable = CleanAbsolute(executableDir);
    // The installed programs' folder is shared by every program of the
    // system and not writable: their data lives in the data folder.
    if (executable == CleanAbsolute(PackageBinDir()))
        return CleanAbsolute(PackageDataDir());
    return executable;
}

QString ProgramDirectory()
{
    return ChooseProgramDirectory(
        QCoreApplication::applicationDirPath(), qEnvironmentVariable("KELVO_HOME"));
}
