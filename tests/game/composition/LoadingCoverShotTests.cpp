// The level loading cover drawn headless in the whole game: opaque over the world while a level
// is replaced, with the menu in front of it, and gone once the new level shows.
#include "game/levels/ILevelsManager.h"
#include "game/levels/LevelLoadingScreen.h"
#include "game/shell/events/LevelEvents.h"
#include "WholeGameShots.h"

#include <cstdlib>
#include <vector>

namespace {

using namespace Frostmere;

class LoadingCoverShots : public CompositionTest::WholeGameShots {
protected:
    void SetUp() override {
        width = 1280, height = 720;
        Launch();
    }
    // The share of the frame drawn in the cover's colour (its pale blue as the interface draws it).
    double CoverShare() {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        if (!renderer->ReadPixels(rgba, w, h) || w <= 0 || h <= 0) return -1;
        std::size_t hits = 0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            if (std::abs(rgba[i] - 199) <= 4 && std::abs(rgba[i + 1] - 211) <= 4 && std::abs(rgba[i + 2] - 227) <= 4) ++hits;
        return static_cast<double>(hits) / (static_cast<double>(w) * h);
    }
};

TEST_F(LoadingCoverShots, TheCoverHidesTheWorldWhileALevelLoadsAndFadesAfter) {
    auto* cover = game->FindComponent<LevelLoadingScreen>(true);
    ASSERT_NE(cover, nullptr);
    Frames(30);
    Shot("menu-before-load.png");
    const double before = CoverShare();
    ASSERT_GE(before, 0) << "no pixels read";
    int loads = 0, starts = 0;
    Engine::Connection loaded = EventBus<LevelLoadingEndEvent>::Register(&loads, [&loads](const LevelLoadingEndEvent&) { ++loads; });
    Engine::Connection started =
        EventBus<LevelLoadingStartEvent>::Register(&starts, [&starts](const LevelLoadingStartEvent&) { ++starts; });
    auto& levels = container->Resolve<Runtime::Features::Levels::ILevelsManager>();
    levels.LoadLevel("level_2");
    for (int i = 0; i < 120 && starts == 0; ++i) Frames(1);
    ASSERT_GT(starts, 0) << "the level never started loading";
    Frames(1);
    EXPECT_GT(cover->Alpha(), 0.9f);
    Shot("level-loading-cover.png");
    const double during = CoverShare();
    for (int i = 0; i < 600 && loads == 0; ++i) Frames(1);
    ASSERT_GT(loads, 0) << "the level never loaded";
    Frames(120); // the fade out
    EXPECT_LT(cover->Alpha(), 0.01f);
    Shot("level-after-cover.png");
    const double after = CoverShare();
    EXPECT_LT(before, 0.05) << "the cover shows before a load";
    EXPECT_GT(during, 0.3) << "the cover does not draw over the world while the level loads";
    EXPECT_LT(after, 0.05) << "the cover stays after the level shows";
}

} // namespace
