#pragma once

// The leftovers of runs killed in their maintenance, for the tests of their
// clearing: the files a backup or a restore of a process leaves, planted for
// a process that has ended and for one that still runs (another station on
// the same computer, in the middle of its own backup).

#include "core/InstallSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

// Sets an environment variable for as long as the object lives.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (wasSet_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool wasSet_;
    QByteArray old_;
};

// The id of a process that has ended: a short child's, waited for.
inline qint64 EndedProcessId()
{
    QProcess child;
    child.start(QStringLiteral("/bin/true"), {});
    child.waitForStarted();
    const qint64 pid = child.processId();
    child.waitForFinished();
    return pid;
}

// A process that runs as long as the object lives.
class RunningStation {
public:
    RunningStation()
    {
        process_.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
        process_.waitForStarted();
    }
    ~RunningStation()
    {
        process_.kill();
        process_.waitForFinished();
    }
    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
};

inline QStringList WriteLeftovers(const QStringList& paths)
{
    for (const QString& path : paths) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("half-written");
    }
    return paths;
}

// What a backup to target by process pid leaves when it is killed.
inline QStringList PlantBackupLeftovers(const QString& target, qint64 pid)
{
    const QString partial = target + QStringLiteral(".partial-") + QString::number(pid);
    return WriteLeftovers({partial, partial + QStringLiteral("-journal")});
}

// What a restore into appDir by process pid leaves when it is killed.
inline QStringList PlantRestoreLeftovers(const QString& appDir, qint64 pid)
{
    const QString staging = QDir(appDir).filePath(
        QString::fromLatin1(DatabaseFileName) + QStringLiteral(".restore-") + QString::number(pid));
    return WriteLeftovers({staging, staging + QStringLiteral("-journal"), staging + QStringLiteral("-wal")});
}

// Which of the paths exist.
inline QStringList Existing(const QStringList& paths)
{
    QStringList found;
    for (const QString& path : paths)
        if (QFile::exists(path))
            found << path;
    return found;
}

// The files of folder (names) that a killed backup or restore would leave.
inline QStringList LeftoverNamesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.partial-*"), QStringLiteral("*.restore-*")}, QDir::Files);
}
