#include "game/run/collectables/LevelCollectablesPersistenceService.h"

#include "engine/core/Log.h"
#include "game/shell/storage/LocalStorage.h"

namespace Frostmere::Runtime::Features::Collectables {

namespace {

LevelCollectablesState Load(const char* stateKey, const char* idKey, const std::string& owner) {
    if (!LocalStorage::HasKey(stateKey)) return {};
    if (LocalStorage::GetString(idKey, "") != owner) {
        LocalStorage::DeleteKey(stateKey);
        LocalStorage::DeleteKey(idKey);
        return {};
    }
    if (auto state = LevelCollectablesState::FromJson(LocalStorage::GetString(stateKey, ""))) return *state;
    // A damaged record must not block the level: its pickups simply count as not taken.
    Engine::Log::WarningOnce(std::string("pickups_unreadable_") + stateKey,
                             "[Collectables] The saved pickups under \"{}\" do not read; nothing counts as collected",
                             stateKey);
    return {};
}

void Save(const char* stateKey, const char* idKey, const std::string& owner, const LevelCollectablesState& state) {
    LocalStorage::SetString(stateKey, state.ToJson());
    LocalStorage::SetString(idKey, owner);
}

} // namespace

LevelCollectablesState LevelCollectablesPersistenceService::LoadState(const SerializableGuid& levelKey) {
    return Load(StateKey, IdKey, levelKey.ToString());
}

void LevelCollectablesPersistenceService::SaveState(const SerializableGuid& levelKey,
                                                    const LevelCollectablesState& state) {
    Save(StateKey, IdKey, levelKey.ToString(), state);
}

void LevelCollectablesPersistenceService::ClearState() {
    LocalStorage::DeleteKey(StateKey);
    LocalStorage::DeleteKey(IdKey);
}

LevelCollectablesState EventCollectablesPersistenceService::LoadState(const std::string& runKey) {
    return Load(StateKey, IdKey, runKey);
}

void EventCollectablesPersistenceService::SaveState(const std::string& runKey, const LevelCollectablesState& state) {
    Save(StateKey, IdKey, runKey, state);
}

void EventCollectablesPersistenceService::ClearState() {
    LocalStorage::DeleteKey(StateKey);
    LocalStorage::DeleteKey(IdKey);
}

} // namespace Frostmere::Runtime::Features::Collectables
