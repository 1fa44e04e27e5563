#include "shell/IdleLock.h"

bool shell::IdleLockDue(quint32 now, quint32 lastInput, int idleMinutes)
{
    if (idleMinutes <= 0)
        return false;
    const quint32 idleMs = now - lastInput; // unsigned: wraps correctly
    const quint32 seconds = idleMs / 1000;
    return qint64(seconds) >= qint64(idleMinutes) * 60;
}
