/*
 * Adds the debug offset after the trusted time is guarded, so the marks never contain it.
 */
#include "game/shell/clocks/SystemTimeProvider.h"

#include "game/shell/clocks/TrustedTime.h"

namespace Frostmere {

DateTime SystemTimeProvider::UtcNow() const { return TrustedTime::UtcNow() + _offset.Offset(); }

} // namespace Frostmere
