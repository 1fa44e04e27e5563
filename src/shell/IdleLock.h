#pragma once

#include <QtGlobal>

namespace shell {

// True when the operator has been idle for idleMinutes or longer. The idle
// time is now - lastInput on the 32-bit tick counter (so the wrap after
// about 49.7 days does not matter), in whole seconds. 0 or fewer minutes
// never lock.
bool IdleLockDue(quint32 now, quint32 lastInput, int idleMinutes);

} // namespace shell
