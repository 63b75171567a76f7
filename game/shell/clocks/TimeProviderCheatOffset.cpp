#include "game/shell/clocks/TimeProviderCheatOffset.h"

#include "game/shell/storage/LocalStorage.h"

namespace Frostmere {

TimeProviderCheatOffset::TimeProviderCheatOffset() : _offset{LocalStorage::GetLong(OffsetTicksKey, 0)} {}

void TimeProviderCheatOffset::SetOffset(TimeSpan offset) {
    _offset = offset;
    LocalStorage::SetLong(OffsetTicksKey, offset.ticks);
}

} // namespace Frostmere
