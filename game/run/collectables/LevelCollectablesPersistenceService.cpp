/*
 * Stores collected pickups as two values, the state and the id of its owner, which is a level or
 * an event run. Both services hand their own pair of keys to the same Load, Save and Clear, so the
 * level record and the event record do not disturb each other. Each pair holds a single record, so
 * a save replaces that of any earlier owner.
 */
#include "game/run/collectables/LevelCollectablesPersistenceService.h"

#include "engine/core/Log.h"
#include "game/shell/storage/LocalStorage.h"

namespace Frostmere::Runtime::Features::Collectables {

namespace {

// The pickups and the id they belong to change in one step: pickups left under another
// level's id would show in that level.
void Clear(const char* stateKey, const char* idKey) {
    LocalStorage::Transaction pair;
    LocalStorage::DeleteKey(stateKey);
    LocalStorage::DeleteKey(idKey);
    pair.Commit();
}

// The result is an empty state whether nothing was saved, the owner differs or the text is
// damaged, so callers need no error path.
LevelCollectablesState Load(const char* stateKey, const char* idKey, const std::string& owner) {
    if (!LocalStorage::HasKey(stateKey)) return {};
    // Checked before parsing, so another owner's record goes even if it is damaged. After a save
    // for level A, loading B returns nothing, and a return to A then finds nothing either.
    if (LocalStorage::GetString(idKey, "") != owner) {
        Clear(stateKey, idKey);
        return {};
    }
    if (auto state = LevelCollectablesState::FromJson(LocalStorage::GetString(stateKey, ""))) return *state;
    // A damaged record must not block the level: its pickups simply count as not taken.
    Engine::Log::WarningOnce(std::string("pickups_unreadable_") + stateKey,
                             "[Collectables] The saved pickups under \"{}\" do not read; nothing counts as collected", stateKey);
    // The damaged text is left in storage until a save, a clear or a load for another owner
    // replaces or removes it.
    return {};
}

void Save(const char* stateKey, const char* idKey, const std::string& owner, const LevelCollectablesState& state) {
    // The id has to be written along with the state: under a stale id, the next Load would take
    // the pickups for another owner's and delete them.
    LocalStorage::Transaction pair;
    LocalStorage::SetString(stateKey, state.ToJson());
    LocalStorage::SetString(idKey, owner);
    pair.Commit();
}

} // namespace

// The owner is compared as text, so a change in the format of ToString would make existing records
// look foreign and delete them.
LevelCollectablesState LevelCollectablesPersistenceService::LoadState(const SerializableGuid& levelKey) {
    return Load(StateKey, IdKey, levelKey.ToString());
}

void LevelCollectablesPersistenceService::SaveState(const SerializableGuid& levelKey, const LevelCollectablesState& state) {
    Save(StateKey, IdKey, levelKey.ToString(), state);
}

void LevelCollectablesPersistenceService::ClearState() { Clear(StateKey, IdKey); }

LevelCollectablesState EventCollectablesPersistenceService::LoadState(const std::string& runKey) {
    return Load(StateKey, IdKey, runKey);
}

void EventCollectablesPersistenceService::SaveState(const std::string& runKey, const LevelCollectablesState& state) {
    Save(StateKey, IdKey, runKey, state);
}

void EventCollectablesPersistenceService::ClearState() { Clear(StateKey, IdKey); }

} // namespace Frostmere::Runtime::Features::Collectables
