#include "game/shell/clocks/SystemTimeProvider.h"

#include "game/shell/clocks/DeviceClock.h"

namespace Frostmere {

DateTime SystemTimeProvider::UtcNow() const { return DeviceClock::UtcNow() + _offset.Offset(); }

} // namespace Frostmere
