#pragma once
// Keys of the best distance; those of an event level carry the event suffix.
#include <string>
#include <string_view>

namespace Frostmere::Runtime::Features::Levels {

class BestScoreKeys {
public:
    static constexpr const char* Distance = "best_score";
    static constexpr const char* DistanceLevel = "best_score_level";
    static constexpr const char* FlagPosition = "best_score_position";
    static constexpr const char* EVENT_SUFFIX = "_event";

    static std::string Scoped(std::string_view baseKey, bool eventLevel);
    static void ClearEventRecord();
};

} // namespace Frostmere::Runtime::Features::Levels
