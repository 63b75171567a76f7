/*
 * Adds a debug offset to the trusted time, loading it from storage on first use and then keeping
 * it in a static until Reload.
 */
#include "game/shell/clocks/GameTime.h"

#include "game/shell/clocks/DebugClockOffsets.h"
#include "game/shell/clocks/TrustedTime.h"
#include "game/shell/storage/LocalStorage.h"

#include <optional>

namespace Frostmere {
namespace {

std::optional<TimeSpan>& Loaded() {
    static std::optional<TimeSpan> offset;
    return offset;
}

} // namespace

TimeSpan GameTime::Offset() {
    auto& offset = Loaded();
    // Nothing stored to shift by yet (tools and tests that keep no store).
    if (!offset && !LocalStorage::HasStore()) return TimeSpan{0};
    if (!offset) offset = DebugClockOffsets::Apply(OFFSET_TICKS_KEY, TimeSpan{LocalStorage::GetLong(OFFSET_TICKS_KEY, 0)});
    return *offset;
}

void GameTime::SetOffset(TimeSpan offset) {
    // The filtered offset takes effect now, while the store receives the value as given, even in a
    // build that ignores it.
    Loaded() = DebugClockOffsets::Apply(OFFSET_TICKS_KEY, offset);
    LocalStorage::SetLong(OFFSET_TICKS_KEY, offset.ticks);
}

void GameTime::Reload() { Loaded().reset(); }

DateTime GameTime::Now() { return TrustedTime::Now() + Offset(); }
DateTime GameTime::UtcNow() { return TrustedTime::UtcNow() + Offset(); }

} // namespace Frostmere
