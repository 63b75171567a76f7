/*
 * Builds the storage keys of the best distance, so that an event level's "best_score_event" never
 * overwrites the regular "best_score", and zeroes the event record.
 */
#include "game/levels/BestScoreKeys.h"

#include "game/shell/storage/LocalStorage.h"

namespace Frostmere::Runtime::Features::Levels {

std::string BestScoreKeys::Scoped(std::string_view baseKey, bool eventLevel) {
    std::string key(baseKey);
    if (eventLevel) key += EVENT_SUFFIX;
    return key;
}

void BestScoreKeys::ClearEventRecord() {
    LocalStorage::SetFloat(std::string(Distance) + EVENT_SUFFIX, 0.0f);
    LocalStorage::SetVector3(std::string(FlagPosition) + EVENT_SUFFIX, {0, 0, 0});
}

} // namespace Frostmere::Runtime::Features::Levels
