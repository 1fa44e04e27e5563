#pragma once

// What the worker processes of the multi-process tests wait for, and how
// long at most: a worker whose test died or hangs ends by itself instead of
// running on.

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

// The longest a worker waits for its test or keeps working until it is killed.
constexpr int WorkerPatienceMs = 120000;

// Waits for the test's "go" file in dir, which starts all workers at the
// same moment; false when it did not come in time.
inline bool WaitForGo(const QString& dir)
{
    const QDeadlineTimer deadline(WorkerPatienceMs);
    while (!QFile::exists(dir + QStringLiteral("/go"))) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}
