#include "core/ProgramDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <unistd.h>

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
    return ChooseProgramDirectory(QCoreApplication::applicationDirPath(), qEnvironmentVariable("KELVO_HOME"));
}

QString ProgramDirectoryAccessProblem(const QString& dir)
{
    const QFileInfo folder(dir);
    if (!folder.exists())
        return {};
    if (::access(QFile::encodeName(folder.absoluteFilePath()).constData(), R_OK | W_OK | X_OK) == 0)
        return {};
    return QStringLiteral("您无权使用程序目录 %1。请管理员把您加入用户组 %2（sudo adduser 用户名 %2），"
                          "重新登录系统后再启动本程序。")
        .arg(QDir::toNativeSeparators(folder.absoluteFilePath()), folder.group());
}
