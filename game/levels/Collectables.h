#pragma once
// What the levels need of the pickups: their identity, their collected look, the signal that one
// was collected, the game's registry of pickups, and where the collected ones are remembered.
// The pickups' behaviour belongs to the run; `Collectable` is the scene-file stand-in for them.
#include "engine/core/Component.h"
#include "game/shell/storage/CallbackList.h"
#include "game/shell/storage/SerializableGuid.h"

#include <string>
#include <unordered_set>

namespace Frostmere {

class ICollectable {
public:
    virtual ~ICollectable() = default;
    virtual const SerializableGuid& ID() const = 0;
    virtual bool IsCollected() const = 0;
    virtual void RestoreState(bool isCollected) = 0;
    virtual CallbackList<ICollectable&>& OnCollected() = 0;
};

class Collectable;

// The game's registry of a level's pickups: it is handed each placeholder of the level scene.
class ICollectablesService {
public:
    virtual ~ICollectablesService() = default;
    virtual void Register(Collectable& placeholder) = 0;
    virtual void Unregister(Collectable& placeholder) = 0;
};

struct LevelCollectablesState {
    std::unordered_set<SerializableGuid> collectedIds;
    bool IsCollected(const SerializableGuid& id) const { return collectedIds.contains(id); }
    void Add(const SerializableGuid& id) { collectedIds.insert(id); }
    std::string ToJson() const;
    // None when the text does not read.
    static std::optional<LevelCollectablesState> FromJson(std::string_view text);
};

// The pickups of one level at a time ("LVL_PICKUPS" with the level's id in "LVL_PICKUPS_ID").
class LevelCollectablesPersistenceService {
public:
    static constexpr const char* StateKey = "LVL_PICKUPS";
    static constexpr const char* IdKey = "LVL_PICKUPS_ID";
    LevelCollectablesState LoadState(const SerializableGuid& levelId);
    void SaveState(const SerializableGuid& levelId, const LevelCollectablesState& state);
};

// The pickups of one event run at a time.
class EventCollectablesPersistenceService {
public:
    static constexpr const char* StateKey = "EVT_PICKUPS";
    static constexpr const char* IdKey = "EVT_PICKUPS_RUN";
    LevelCollectablesState LoadState(const std::string& eventRunKey);
    void SaveState(const std::string& eventRunKey, const LevelCollectablesState& state);
};

// A pickup in a level scene until the run's pickups replace it: id, kind and amount.
class Collectable final : public Engine::Component, public ICollectable {
public:
    SerializableGuid id;
    std::string kind = "coin";
    int amount = 1;
    int level = 3; // a booster's level

    const SerializableGuid& ID() const override { return id; }
    bool IsCollected() const override { return _collected; }
    void RestoreState(bool isCollected) override;
    CallbackList<ICollectable&>& OnCollected() override { return _onCollected; }
    void Collect();

    const char* TypeName() const override { return "Collectable"; }

private:
    bool _collected = false;
    CallbackList<ICollectable&> _onCollected;
};

} // namespace Frostmere
