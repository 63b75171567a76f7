#pragma once
// A/B tests: whether the player gets the shipped version of a data set.
#include <string_view>

namespace Frostmere::Runtime::Utils::Database {

class DatabaseUtils {
public:
    // True when the registry has no such data set; false for a developer override; otherwise true
    // unless the data set's remote feature lists downloaded files for this player.
    static bool IsControlGroup(std::string_view dataSetId);
};

} // namespace Frostmere::Runtime::Utils::Database
