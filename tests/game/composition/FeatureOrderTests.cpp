/*
 * Builds the game's feature list with and without autoplay runs and walks it once, comparing slots
 * by their enum values, so the enum's numeric order is the order the test holds the list to.
 */
#include "app/GameFeatures.h"
#include "game/shell/composition/GameLauncher.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Frostmere::FeatureInstaller;

// The build's list composes in the fixed installer order, and no slot is filled twice.
TEST(FeatureOrder, TheBuildsFeaturesFollowTheInstallerOrder) {
    for (int runs : {0, 3}) {
        // A fresh context for each pass, so the second list is not appended to the first.
        Frostmere::LaunchContext context;
        App::FeatureOptions options;
        options.autoplayRuns = runs;
        options.seed = 7;
        App::AddGameFeatures(context, options);
        ASSERT_FALSE(context.features.empty());
        std::set<FeatureInstaller> seen;
        int previous = -1;
        for (auto& feature : context.features) {
            const FeatureInstaller slot = feature->Slot();
            // A feature without a slot may stand anywhere: it leaves previous untouched.
            if (slot == FeatureInstaller::None) continue;
            EXPECT_NE(slot, FeatureInstaller::CoreServices) << "the core services are the composition's own";
            EXPECT_GT(static_cast<int>(slot), previous) << "slot " << static_cast<int>(slot) << " comes too late";
            EXPECT_TRUE(seen.insert(slot).second) << "slot " << static_cast<int>(slot) << " twice";
            // Set even after a failure: slots 5, 3, 4 report only the 3.
            previous = static_cast<int>(slot);
        }
        // The loop alone would pass a list of slotless features.
        EXPECT_TRUE(seen.count(FeatureInstaller::Analytics));
        EXPECT_TRUE(seen.count(FeatureInstaller::Levels));
        EXPECT_TRUE(seen.count(FeatureInstaller::Player));
        EXPECT_TRUE(seen.count(FeatureInstaller::GameOver));
    }
}

} // namespace
