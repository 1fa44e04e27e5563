#pragma once

#include <QDateTime>

// The program's one clock. Every "now" and "today" of the program, the SQL
// function Now() included, comes from here so that tests can fix the time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// The clock in use; the system clock unless a test installed another.
Clock& programClock();
// Installs a clock (not owned); nullptr goes back to the system clock.
void setProgramClock(Clock* clock);

QDateTime Now();
QDate Today();

// A clock that stands still until told otherwise.
class FixedClock : public Clock {
public:
    explicit FixedClock(const QDateTime& at) : at_(at) { }
    QDateTime now() const override { return at_; }
    void set(const QDateTime& at) { at_ = at; }
    void advanceSeconds(qint64 seconds) { at_ = at_.addSecs(seconds); }

private:
    QDateTime at_;
};

// Installs a clock for the lifetime of a scope (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) { setProgramClock(&clock); }
    ~ScopedClock() { setProgramClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};
