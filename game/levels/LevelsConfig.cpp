/*
 * Builds the level list from the data set's keys on first use and keeps it in a function-local
 * static, so lookups and the index searches work on one list until it is replaced or reset. A
 * reference taken from it must not be kept across a replacement or a reset.
 */
#include "game/levels/LevelsConfig.h"

#include "game/config/DatabaseController.h"

#include <optional>

namespace Frostmere::Runtime::Features::Levels {
namespace {

std::optional<LevelsList>& Storage() {
    static std::optional<LevelsList> levels;
    return levels;
}

} // namespace

LevelsList LevelsConfig::BuildFromDatabase() {
    using Database::DatabaseController;
    LevelsList levels;
    const auto keys = DatabaseController::GetAllKeys(DATA_SET_ID);
    // The position in key order goes in as the first value, so the third key gets 2. A key without
    // a version still gets an entry.
    for (std::size_t i = 0; i < keys.size(); ++i)
        levels.emplace_back(static_cast<std::int32_t>(i), DatabaseController::GetInt(DATA_SET_ID, keys[i], "id"), keys[i],
                            DatabaseController::GetString(DATA_SET_ID, keys[i], "version").value_or(""));
    return levels;
}

const LevelsList& LevelsConfig::Levels() {
    auto& levels = Storage();
    if (!levels) levels = BuildFromDatabase();
    return *levels;
}

void LevelsConfig::SetLevels(LevelsList levels) { Storage() = std::move(levels); }
void LevelsConfig::Reset() { Storage().reset(); }

int LevelsConfig::GetLevelIndexBySceneName(std::string_view sceneName) {
    return FindLevelIndex([sceneName](const LevelInfo& level) { return level.SceneName == sceneName; });
}

int LevelsConfig::FindLevelIndex(const std::function<bool(const LevelInfo&)>& predicate) {
    const auto& levels = Levels();
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (predicate(levels[i])) return static_cast<int>(i);
    return -1;
}

} // namespace Frostmere::Runtime::Features::Levels
