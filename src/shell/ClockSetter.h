#pragma once

#include <QDateTime>
#include <QString>

// Sets the computer's clock. The program has no right to do so itself: the
// real setter asks the desktop's time service (systemd's time and date
// service over D-Bus), which asks the user for authorisation where needed.
class ClockSetter {
public:
    virtual ~ClockSetter() = default;
    // Sets the system clock to `utc`; false with the reason when refused
    // or unavailable. May run the event loop while it waits.
    virtual bool setSystemTime(const QDateTime& utc, QString* reason) = 0;
};

namespace shell {

// The setter in use (not owned): the one a test installed, else the time
// service.
ClockSetter& clockSetter();
void setClockSetter(ClockSetter* setter); // nullptr: back to the default

} // namespace shell
