/*
 * Keeps a second instance from running by means of a lock file, and handles restarting and ending
 * the program. The run's lock is registered here as a bare pointer, so that RestartProgram() can
 * release it for the successor. Ending goes through TerminateApplication(), which leaves a flag
 * for code that regains control afterwards.
 */
#include "core/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {
SingleInstanceLock* programLock = nullptr;
std::function<void()> terminateHandler;
bool terminationRequested = false;
std::function<bool()> restartStarter;
} // namespace

SingleInstanceLock::SingleInstanceLock(const QString& name, const QString& directory)
{
    QString dir = directory;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    QString fileName = name;
    // A slash would make the name a path into a subfolder: "a/b" becomes "a_b.lock".
    fileName.replace(QLatin1Char('/'), QLatin1Char('_'));
    path_ = QDir(dir).filePath(fileName + QStringLiteral(".lock"));
}

SingleInstanceLock::~SingleInstanceLock() { release(); }

bool SingleInstanceLock::tryAcquire()
{
    if (held_)
        return true;
    lock_ = std::make_unique<QLockFile>(path_);
    lock_->setStaleLockTime(0); // only a dead owner makes the lock stale
    // With a timeout of zero, a lock held elsewhere gives false at once instead of waiting.
    held_ = lock_->tryLock(0);
    if (!held_)
        lock_.reset();
    return held_;
}

void SingleInstanceLock::release()
{
    if (lock_)
        lock_->unlock();
    lock_.reset();
    held_ = false;
}

SingleInstanceLock* programInstanceLock() { return programLock; }

void setProgramInstanceLock(SingleInstanceLock* lock) { programLock = lock; }

bool RestartProgram()
{
    SingleInstanceLock* lock = programInstanceLock();
    if (lock)
        lock->release();
    const bool started
        = restartStarter ? restartStarter() : QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    if (started)
        return true;
    // No successor was started, so this instance carries on and tries to take its lock back.
    if (lock)
        lock->tryAcquire();
    return false;
}

void setRestartStarter(std::function<bool()> starter) { restartStarter = std::move(starter); }

void TerminateApplication()
{
    // Set before the handler runs, so that the handler and the code it returns to already see the
    // request.
    terminationRequested = true;
    if (terminateHandler) {
        terminateHandler();
        return;
    }
    QCoreApplication::exit(0);
}

bool TerminationRequested() { return terminationRequested; }

void setTerminateHandler(std::function<void()> handler)
{
    terminateHandler = std::move(handler);
    terminationRequested = false;
}
