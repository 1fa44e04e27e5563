#include "core/Leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A process of any user counts: kill with no signal only asks whether it
// exists (EPERM: it does, under another user).
bool processRuns(qint64 pid) { return ::kill(pid_t(pid), 0) == 0 || errno == EPERM; }

// Whether any process of this user has the file open (a station of an older
// version in the middle of a backup). Processes of other users cannot be
// looked into, but their files are not this user's to remove either.
bool heldOpen(const QString& path)
{
    struct stat file { };
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return false;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.front().isDigit())
            continue;
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            struct stat open { };
            if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &open) == 0 && open.st_dev == file.st_dev
                && open.st_ino == file.st_ino)
                return true;
        }
    }
    return false;
}

void removePasswordFilesOfOlderVersions()
{
    const QDir temp(QDir::tempPath());
    for (const QFileInfo& info : temp.entryInfoList({QStringLiteral("kelvo-pgpass-*")}, QDir::Files | QDir::Hidden)) {
        if (info.ownerId() == ::geteuid() && !heldOpen(info.absoluteFilePath()))
            QFile::remove(info.absoluteFilePath());
    }
}

} // namespace

qint64 LeftoverProcess(const QString& fileName)
{
    for (const QLatin1String marker : {QLatin1String(".partial-"), QLatin1String(".restore-")}) {
        const qsizetype at = fileName.lastIndexOf(marker);
        if (at <= 0)
            continue;
        const QString rest = fileName.mid(at + marker.size());
        qsizetype digits = 0;
        while (digits < rest.size() && rest.at(digits).isDigit())
            ++digits;
        const QString suffix = rest.mid(digits);
        if (digits == 0
            || !(suffix.isEmpty() || suffix == QLatin1String("-journal") || suffix == QLatin1String("-wal")
                || suffix == QLatin1String("-shm")))
            continue;
        bool number = false;
        const qint64 pid = rest.left(digits).toLongLong(&number);
        if (number && pid > 0)
            return pid;
    }
    return 0;
}

void RemoveLeftoversOfDeadRuns(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& name :
            dir.entryList({QStringLiteral("*.partial-*"), QStringLiteral("*.restore-*")}, QDir::Files | QDir::Hidden)) {
            const qint64 pid = LeftoverProcess(name);
            if (pid > 0 && !processRuns(pid))
                QFile::remove(dir.filePath(name));
        }
    }
    removePasswordFilesOfOlderVersions();
}
