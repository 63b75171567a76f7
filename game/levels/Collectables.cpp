/*
 * Saves which pickups were collected and hides those already taken. Both persistence services
 * share Save and Load, which store the state as JSON beside the id of its owner, a level or an
 * event run. Loading for another owner discards what is stored, so one state per key pair is kept
 * at a time. Collectable holds the flag of a single pickup and reports its collection once.
 */
#include "game/levels/Collectables.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/shell/storage/LocalStorage.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace Frostmere {
namespace {

// The pickups and the id they belong to change in one step: pickups left under another
// level's id would show in that level.
void Clear(const char* stateKey, const char* idKey) {
    LocalStorage::Transaction pair;
    LocalStorage::DeleteKey(stateKey);
    LocalStorage::DeleteKey(idKey);
    pair.Commit();
}

void Save(const char* stateKey, const char* idKey, const std::string& owner, const LevelCollectablesState& state) {
    LocalStorage::Transaction pair;
    LocalStorage::SetString(stateKey, state.ToJson());
    LocalStorage::SetString(idKey, owner);
    pair.Commit();
}

template <typename Key>
LevelCollectablesState Load(const char* stateKey, const char* idKey, const Key& owner) {
    if (!LocalStorage::HasKey(stateKey)) return {};
    // Pickups of another level or run are deleted here, so asking for a different owner is not a
    // pure read.
    if (LocalStorage::GetString(idKey) != owner) {
        Clear(stateKey, idKey);
        return {};
    }
    auto state = LevelCollectablesState::FromJson(LocalStorage::GetString(stateKey));
    // Unreadable text is left in storage and replaced by the next Save.
    if (!state) {
        Engine::Log::WarningOnce(stateKey, "[Collectables] The saved pickups under {} do not read; starting empty.", stateKey);
        return {};
    }
    return *state;
}

} // namespace

std::string LevelCollectablesState::ToJson() const {
    nlohmann::json ids = nlohmann::json::array();
    for (const auto& id : collectedIds) ids.push_back(id.ToBase64());
    return nlohmann::json{{"collectedIds", ids}}.dump();
}

std::optional<LevelCollectablesState> LevelCollectablesState::FromJson(std::string_view text) {
    // The false argument makes a parse error return a discarded value instead of throwing.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("collectedIds") || !json["collectedIds"].is_array())
        return std::nullopt;
    LevelCollectablesState state;
    // One id that cannot be converted rejects the whole state, so no partial list is returned.
    try {
        for (const auto& id : json["collectedIds"]) state.Add(id.get<SerializableGuid>());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return state;
}

LevelCollectablesState LevelCollectablesPersistenceService::LoadState(const SerializableGuid& levelId) {
    return Load(StateKey, IdKey, levelId.ToString());
}

void LevelCollectablesPersistenceService::SaveState(const SerializableGuid& levelId, const LevelCollectablesState& state) {
    Save(StateKey, IdKey, levelId.ToString(), state);
}

LevelCollectablesState EventCollectablesPersistenceService::LoadState(const std::string& eventRunKey) {
    return Load(StateKey, IdKey, eventRunKey);
}

void EventCollectablesPersistenceService::SaveState(const std::string& eventRunKey, const LevelCollectablesState& state) {
    Save(StateKey, IdKey, eventRunKey, state);
}

void Collectable::RestoreState(bool isCollected) {
    _collected = isCollected;
    // Switches the children and leaves the pickup's own object active.
    for (const auto& child : GetGameObject().Children()) child->SetActive(!isCollected);
}

void Collectable::Collect() {
    // Makes a second touch harmless. RestoreState sets the flag before the callback runs, so a
    // nested Collect stops here too.
    if (_collected) return;
    RestoreState(true);
    _onCollected(*this);
}

} // namespace Frostmere
