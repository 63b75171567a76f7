/*
 * Reads the stored offset once, at construction. SetOffset then keeps the filtered value for use
 * but writes the raw one, which a developer build can honour later.
 */
#include "game/shell/clocks/TimeProviderCheatOffset.h"

#include "game/shell/clocks/DebugClockOffsets.h"
#include "game/shell/storage/LocalStorage.h"

namespace Frostmere {

TimeProviderCheatOffset::TimeProviderCheatOffset()
    : _offset(DebugClockOffsets::Apply(OffsetTicksKey, TimeSpan{LocalStorage::GetLong(OffsetTicksKey, 0)})) {}

void TimeProviderCheatOffset::SetOffset(TimeSpan offset) {
    _offset = DebugClockOffsets::Apply(OffsetTicksKey, offset);
    LocalStorage::SetLong(OffsetTicksKey, offset.ticks);
}

} // namespace Frostmere
