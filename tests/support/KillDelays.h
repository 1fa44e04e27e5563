#pragma once

// The random moments at which a multi-process test kills its workers, drawn
// from a seed that the test prints: KELVO_TEST_SEED=<seed> draws the same
// delays again, so a failure can be replayed.

#include <QRandomGenerator>
#include <QString>
#include <QtGlobal>

class KillDelays {
public:
    KillDelays()
        : seed_(qEnvironmentVariableIsSet("KELVO_TEST_SEED") ? qEnvironmentVariable("KELVO_TEST_SEED").toUInt()
                                                             : QRandomGenerator::global()->generate()),
          random_(seed_)
    {
        qInfo("kill delays drawn from seed %u (KELVO_TEST_SEED=%u draws them again)", seed_, seed_);
    }

    // The next delay in milliseconds, low <= delay < high.
    int next(int low, int high)
    {
        last_ = int(random_.bounded(low, high));
        ++count_;
        return last_;
    }

    // Names the last kill for a failure message: "kill 3 after 42 ms, seed 1234".
    QString last() const { return QStringLiteral("kill %1 after %2 ms, seed %3").arg(count_).arg(last_).arg(seed_); }

private:
    quint32 seed_;
    QRandomGenerator random_;
    int last_ = 0;
    int count_ = 0;
};
