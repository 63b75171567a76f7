#pragma once
// Which pickups of a level (or of an event run) are taken: a set of ids that only grows, stored
// as {"_collectedIds":[...]} with the ids in the order they were taken.
#include "game/shell/storage/SerializableGuid.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Frostmere::Runtime::Features::Collectables {

class LevelCollectablesState {
public:
    LevelCollectablesState() = default;
    explicit LevelCollectablesState(const std::vector<SerializableGuid>& ids);

    bool IsCollected(const SerializableGuid& id) const { return _lookup.contains(id); }
    void Add(const SerializableGuid& id);
    const std::vector<SerializableGuid>& CollectedIds() const { return _collectedIds; }

    std::string ToJson() const;
    // A JSON null reads as an empty record; text that does not read gives none.
    static std::optional<LevelCollectablesState> FromJson(std::string_view text);

private:
    std::vector<SerializableGuid> _collectedIds;
    std::unordered_set<SerializableGuid> _lookup;
};

} // namespace Frostmere::Runtime::Features::Collectables
