#pragma once
// The features of this build, in the order they compose.
#include <cstdint>

namespace Frostmere {
struct LaunchContext;
}

namespace App {

struct FeatureOptions {
    // With a count, a bot plays that many runs and the game quits.
    int autoplayRuns = 0;
    std::uint64_t seed = 0;
};

void AddGameFeatures(Frostmere::LaunchContext& context, const FeatureOptions& options);

} // namespace App
