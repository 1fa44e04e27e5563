#include "base/Clock.h"

namespace {

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

SystemClock systemClock;
Clock* current = &systemClock;

} // namespace

Clock& programClock() { return *current; }

void setProgramClock(Clock* clock) { current = clock ? clock : &systemClock; }

QDateTime Now() { return current->now(); }

QDate Today() { return current->now().date(); }
