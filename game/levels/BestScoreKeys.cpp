#include "game/levels/BestScoreKeys.h"

#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/shell/storage/LocalStorage.h"

namespace Frostmere::Runtime::Features::Levels {

std::string BestScoreKeys::Scoped(std::string_view baseKey) {
    std::string key(baseKey);
    if (ITimeLimitedEventLevelsManager::IsEventActive()) key += EVENT_SUFFIX;
    return key;
}

void BestScoreKeys::ClearEventRecord() {
    LocalStorage::SetFloat(std::string(Distance) + EVENT_SUFFIX, 0.0f);
    LocalStorage::SetVector3(std::string(FlagPosition) + EVENT_SUFFIX, {0, 0, 0});
}

} // namespace Frostmere::Runtime::Features::Levels
