#pragma once

#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

// One running program per user: a lock file named after the application
// title in the user's runtime folder. The lock is held until release() or
// the end of the process (the system drops it with the process, so a crash
// leaves nothing that turns the next start away).
class SingleInstanceLock {
public:
    // directory empty: the user's runtime folder.
    explicit SingleInstanceLock(const QString& name, const QString& directory = {});
    ~SingleInstanceLock();

    // False when another instance holds the lock.
    bool tryAcquire();
    void release();
    bool held() const { return held_; }
    QString filePath() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};

// The lock of this run (not owned); set by the start-up once it holds it.
SingleInstanceLock* programInstanceLock();
void setProgramInstanceLock(SingleInstanceLock* lock);

// Starts a new instance of the program for a restart (after a database
// restore): this instance's lock is released first, so that the new one is
// not turned away while this one is still ending. The caller then ends this
// instance through TerminateApplication(). False when the new process could
// not be started (the lock is taken back then).
bool RestartProgram();
// Installs what starts the new process of a restart (tests record it
// instead); empty: the program's own executable, detached.
void setRestartStarter(std::function<bool()> starter);

// Ends the program at once: the message loops stop and the main window's
// close handling does not run. Tests install their own handler.
void TerminateApplication();
// True once TerminateApplication() was called: callers that get control back
// from a modal dialog do nothing more then.
bool TerminationRequested();
// Installs a handler (tests); empty: the default. Clears the request.
void setTerminateHandler(std::function<void()> handler);
