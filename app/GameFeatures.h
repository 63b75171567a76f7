#pragma once
// The features of this build, in the order they compose.
#include <cstdint>
#include <optional>
#include <string>

namespace Frostmere {
struct LaunchContext;
}

namespace App {

struct FeatureOptions {
    // With a count, a bot plays that many runs and the game quits.
    int autoplayRuns = 0;
    std::uint64_t seed = 0;
    // With autoplay: the clock moves a day forward every this many runs (0: it stays put).
    int autoplayDayEvery = 0;
    // Builds with the developer tools: open the panel on this page once start-up is done.
    std::optional<std::string> devPanelPage;
    // Builds with the developer tools: the debug clocks start at this UTC instant.
    std::optional<std::string> devClock;
};

void AddGameFeatures(Frostmere::LaunchContext& context, const FeatureOptions& options);

} // namespace App
