#pragma once

#include "core/IdleSource.h"

#include <memory>

namespace shell {

// The idle source of the desktop session: on X11 the session's idle time
// from the screen saver extension (input to any program counts), elsewhere
// the input this program sees.
std::unique_ptr<IdleSource> CreateDesktopIdleSource();

} // namespace shell
