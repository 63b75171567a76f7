/*
 * Checks how a fog controller changes the fog settings of whichever scene is active. The
 * controller lives in one scene and the level's settings in another, so it has to find them
 * through the active scene and note each level's own values before changing them. The tests call
 * it directly with a distance to the finish or an override, then read the settings it wrote.
 */
#include "game/world/FogController.h"
#include "game/world/WorldTestSupport.h"

#include "engine/render/RenderSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Frostmere {
namespace {

class FogFixture : public ::testing::Test {
protected:
    FogFixture() {
        _level = &MakeLevel("Level", 0.02f);
        // The controller is created while its own scene is active and the level is made active
        // afterwards, so it must pick up the change instead of keeping the scene it began with.
        _world.runtime.Scenes().SetActiveScene(_world.scene);
        _fog = &_world.scene.CreateObject("Fog").AddComponent<FogController>();
        _world.runtime.Scenes().SetActiveScene(*_levelScene);
        _world.Frames(1);
    }
    // Also points _levelScene at the new scene, while _level stays with the first level's fog. A
    // test that makes a second level must keep the returned reference to see its values.
    Engine::FogSettings& MakeLevel(const char* name, float density) {
        _levelScene = &_world.runtime.Scenes().CreateScene(name);
        auto& settings = _levelScene->CreateObject("RenderSettings").AddComponent<Engine::RenderSettings>();
        settings.settings.fog.enabled = true;
        settings.settings.fog.mode = Engine::FogMode::ExponentialSquared;
        settings.settings.fog.density = density;
        settings.settings.fog.startDistance = 10;
        settings.settings.fog.endDistance = 400;
        return settings.settings.fog;
    }

    Testing::WorldRuntime _world;
    Engine::Scene* _levelScene = nullptr;
    Engine::FogSettings* _level = nullptr;
    FogController* _fog = nullptr;
};

TEST_F(FogFixture, FogThickensTowardsTheFinish) {
    const struct {
        float distance, density;
    } cases[] = {
        {5000, 0.02f},
        {1000, 0.02f},
        {999.9f, 2.146f / (100 + (107.3f - 100) * 0.9999f)},
        {500, 2.146f / (100 + 7.3f * 0.5f)},
        {1, 2.146f / (100 + 7.3f * 0.001f)},
        {0, 0.02146f},
    };
    for (const auto& c : cases) {
        _fog->UpdateDensity(c.distance);
        EXPECT_NEAR(_level->density, c.density, 1e-5f) << c.distance;
    }
}

// The level's density is 0, and working out the starting point as 2.146 / density would divide by
// zero. The result must stay finite and never fall on the way in.
TEST_F(FogFixture, ALevelWithoutExponentialFogStillEasesInWithoutNaN) {
    auto& clear = MakeLevel("Clear", 0.0f);
    _world.runtime.Scenes().SetActiveScene(*_levelScene);
    _world.Frames(1);
    // Starts below any density so that the first value, which may be 0, passes the comparison.
    float previous = -1;
    for (float distance : {1500.0f, 999.0f, 500.0f, 50.0f, 1.0f, 0.0f}) {
        _fog->UpdateDensity(distance);
        ASSERT_TRUE(std::isfinite(clear.density)) << distance;
        EXPECT_GE(clear.density, previous) << distance;
        previous = clear.density;
    }
    EXPECT_NEAR(clear.density, 0.02146f, 1e-5f) << "at the line it is as thick as anywhere";
    _fog->UpdateDensity(2000);
    EXPECT_EQ(clear.density, 0.0f) << "far away the scene's own value";
}

TEST_F(FogFixture, RangeOverrideHoldsUntilClearedAndEachLevelIsCaptured) {
    _fog->SetRangeOverride(30, 250);
    EXPECT_EQ(_level->mode, Engine::FogMode::Linear);
    EXPECT_EQ(_level->startDistance, 30.0f);
    EXPECT_EQ(_level->endDistance, 250.0f);
    // Close to the line the density would normally rise, so an unchanged 0.02 shows that the range
    // override wins.
    _fog->UpdateDensity(10);
    EXPECT_EQ(_level->density, 0.02f) << "untouched while the range override is active";

    _fog->ClearRangeOverride();
    EXPECT_EQ(_level->mode, Engine::FogMode::ExponentialSquared);
    EXPECT_EQ(_level->startDistance, 10.0f);
    EXPECT_EQ(_level->endDistance, 400.0f);

    auto& next = MakeLevel("Next", 0.05f);
    _world.runtime.Scenes().SetActiveScene(*_levelScene);
    // No frame runs after the scene change, so the controller has to notice the new level inside
    // this call. Had it kept the first level's values, the result would be 0.02.
    _fog->UpdateDensity(2000);
    EXPECT_EQ(next.density, 0.05f) << "the new level's own fog";
    _fog->UpdateDensity(0);
    EXPECT_NEAR(next.density, 0.02146f, 1e-5f);

    _fog->SetColorOverride({1, 0, 0, 1});
    EXPECT_EQ(next.color, Engine::Color(1, 0, 0, 1));
    _fog->ClearColorOverride();
    // MakeLevel sets no colour, so this grey is what the settings had before the override.
    EXPECT_EQ(next.color, Engine::Color(0.5f, 0.5f, 0.5f, 1));
}

} // namespace
} // namespace Frostmere
