#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QtGlobal>

// The tick counts the idle lock compares: the current tick and the tick of
// the last keyboard or mouse input, both in milliseconds on a 32-bit counter
// that wraps (callers subtract in unsigned 32-bit arithmetic).
class IdleSource {
public:
    virtual ~IdleSource() = default;
    virtual quint32 tickCount() const = 0;
    virtual quint32 lastInputTick() const = 0;
};

// The source in use (not owned). Until one is installed: the input this
// program sees (ApplicationInputIdleSource below), created on first use.
IdleSource& idleSource();
void setIdleSource(IdleSource* source);

// The program's own tick: milliseconds since the first call, on 32 bits.
quint32 ProgramTickCount();

// Records the time of every key press and mouse event that reaches this
// application. Used where the desktop does not tell the session's idle time.
class ApplicationInputIdleSource : public QObject, public IdleSource {
public:
    ApplicationInputIdleSource(); // filters the events of the running application
    quint32 tickCount() const override { return ProgramTickCount(); }
    quint32 lastInputTick() const override { return last_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    quint32 last_;
};
