#pragma once
// The saved pickups of one level at a time, and of one event run at a time. Loading the record
// of another level (or run) deletes the stored one; a record that does not read counts as
// nothing collected.
#include "game/run/collectables/LevelCollectablesState.h"

#include <string>

namespace Frostmere::Runtime::Features::Collectables {

class LevelCollectablesPersistenceService {
public:
    static constexpr const char* StateKey = "LVL_PICKUPS";
    static constexpr const char* IdKey = "LVL_PICKUPS_ID";

    LevelCollectablesState LoadState(const SerializableGuid& levelKey);
    void SaveState(const SerializableGuid& levelKey, const LevelCollectablesState& state);
    void ClearState();
};

class EventCollectablesPersistenceService {
public:
    static constexpr const char* StateKey = "EVT_PICKUPS";
    static constexpr const char* IdKey = "EVT_PICKUPS_RUN";

    LevelCollectablesState LoadState(const std::string& runKey);
    void SaveState(const std::string& runKey, const LevelCollectablesState& state);
    void ClearState();
};

} // namespace Frostmere::Runtime::Features::Collectables
