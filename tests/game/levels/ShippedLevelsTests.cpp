// The generated level scenes keep the level scene contract, grow along the list, and look like
// a snowy hill from the slingshot (the screenshots land in the build tree's screenshots folder).
#include "engine/assets/AssetLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainRegistration.h"
#include "game/config/DataCSV.h"
#include "game/levels/Collectables.h"
#include "game/levels/LevelCollectablesService.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelLifetimeScope.h"
#include "game/levels/LevelVisuals.h"
#include "game/levels/LevelsContent.h"
#include "game/levels/LevelsRegistration.h"
#include "game/world/WorldRegistration.h"
#include "engine/storage/KeyValueStore.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/world/grass/DistanceBasedDetail.h"
#include "game/world/grass/GrassPatchRenderer.h"
#include "game/world/grass/GrassRegistration.h"
#include "engine/di/LifetimeScope.h"

#include "TestSupport.h"
#include "tests/game/levels/LevelWorld.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::Levels;

using LevelTesting::LevelWorld;
using LevelTesting::ShippedLevelNames;

// Follows the list in its own order and compares each length with the one before. The comparison
// is strict, so two levels of equal length fail, and starting from 0 requires the first length to
// be positive.
TEST(ShippedLevelsTest, EveryListedLevelHasARecipeAndTheyGrow) {
    const auto names = ShippedLevelNames();
    ASSERT_GE(names.size(), 12u);
    std::ifstream in(std::filesystem::path(BRINDLE_SOURCE_DIR) / "content/levels/recipes.json");
    const auto recipes = nlohmann::json::parse(in);
    float previous = 0;
    for (const auto& name : names) {
        const auto it = std::find_if(recipes["levels"].begin(), recipes["levels"].end(),
                                     [&](const nlohmann::json& r) { return r["name"] == name; });
        // An assertion rather than an expectation, because the lines below dereference the
        // iterator.
        ASSERT_NE(it, recipes["levels"].end()) << name;
        EXPECT_GT((*it)["length"].get<float>(), previous) << name;
        previous = (*it)["length"].get<float>();
        EXPECT_TRUE(std::filesystem::is_regular_file(GeneratedScenesFolder() / (name + ".scene.json"))) << name;
    }
}

TEST(ShippedLevelsTest, LevelsKeepTheSceneContract) {
    // The first, a middle one, the longest and the event level: the generator builds them all alike.
    const auto listed = ShippedLevelNames();
    // Half the size picks the middle: with 12 names that is index 6, the seventh level. The list
    // must not be empty for front and back to be valid.
    const std::vector<std::string> names{listed.front(), listed[listed.size() / 2], listed.back(), "event_winter_night"};
    LevelWorld world;
    // Spans all four loads, so an error in any of them shows up in the counts at the end.
    Engine::LogCapture log;
    // Lives outside the loop to compare level ids across scenes, while pickupIds is new in each
    // round and compares only within one level. In both sets, second is false for an id that is
    // already there.
    std::set<std::string> ids;
    for (const auto& name : names) {
        Engine::Scene* scene = nullptr;
        auto* level = world.Load(name, scene);
        ASSERT_NE(level, nullptr) << name;
        EXPECT_GT(level->FinishPosition() - level->SlingshotPosition().z, 200.0f) << name;
        EXPECT_EQ(level->CheckPoints().size(), 3u) << name;
        EXPECT_TRUE(ids.insert(level->ID().ToString()).second) << name;
        auto* pickups = scene->FindComponent<LevelCollectablesService>();
        ASSERT_NE(pickups, nullptr) << name;
        EXPECT_EQ(pickups->IsEventScoped(), name == "event_winter_night");
        std::set<std::string> pickupIds;
        for (auto* pickup : pickups->Collectables()) EXPECT_TRUE(pickupIds.insert(pickup->ID().ToString()).second);
        EXPECT_GE(pickupIds.size(), 10u) << name;
        // The ground is under the whole ride, start to run-out.
        std::vector<Engine::Terrain*> terrains;
        scene->FindComponents(terrains);
        // Samples the centre line at the slingshot, the finish and 60 units past it. One terrain
        // is enough at each point, and it may be a different one each time.
        for (float z : {level->SlingshotPosition().z, level->FinishPosition(), level->FinishPosition() + 60}) {
            bool covered = false;
            for (auto* t : terrains) covered = covered || t->Contains({0, 0, z});
            EXPECT_TRUE(covered) << name << " at z " << z;
        }
        // Snow levels' far trees join the detail manager while their scene lasts.
        EXPECT_GT(world.detail->Count(), 0u) << name;
        // The count has to fall back to 0 once the scene is gone and a frame has run. Trees left
        // behind would also spoil the check that the next level adds its own.
        world.runtime.Scenes().UnloadScene(*scene);
        world.runtime.Frame(1.0 / 60);
        EXPECT_EQ(world.detail->Count(), 0u) << name;
    }
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
    // The hill helper's zones belong to the store, which this world leaves out (its tests load them).
    int warnings = 0;
    // Skips only warnings that name one of these two types in quotes; any other warning still
    // counts.
    for (const auto& line : log.Lines())
        if (line.level == Engine::LogLevel::Warning && line.text.find("'InteractionTrigger'") == std::string::npos &&
            line.text.find("'HillHelperTriggerZone'") == std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 0);
}

TEST(ShippedLevelsTest, GrassLevelsCoverTheirTilesButBuildNothingWhenNoFrameIsDrawn) {
    LevelWorld world;
    Engine::Scene* scene = nullptr;
    ASSERT_NE(world.Load("level_7", scene), nullptr); // a green hill of streamed tufts
    std::vector<Engine::Terrain*> terrains;
    scene->FindComponents(terrains);
    ASSERT_FALSE(terrains.empty());
    for (auto* t : terrains) {
        EXPECT_EQ(t->GetGameObject().Tag(), "Grass");
        auto* grass = t->GetGameObject().GetComponent<GrassPatchRenderer>();
        ASSERT_NE(grass, nullptr);
        EXPECT_EQ(grass->_suppressedLayerIndex, 0) << "bare where snow is painted";
        EXPECT_EQ(grass->Streaming(), nullptr) << "no renderer here: inert";
    }
    // Unlike the snow levels above, this one adds nothing to the detail manager.
    EXPECT_EQ(world.detail->Count(), 0u);
}

TEST(ShippedLevelsTest, ScreenshotsFromTheSlingshot) {
    for (const char* name : {"level_1", "level_9", "event_winter_night"}) {
        // A new world for each level, so no scene or renderer carries over from the previous
        // picture.
        LevelWorld world;
        Engine::WindowSettings window;
        window.headless = true;
        window.width = 960;
        window.height = 540;
        // Added before the level loads, so that the level's components start with a renderer
        // present.
        auto& renderer = world.runtime.AddSystem<Engine::Renderer>(world.runtime, window);
        // Skipping returns from the whole test, so the remaining levels are not tried either.
        if (!renderer.HasContext()) GTEST_SKIP() << "no GL on this machine";
        Engine::Scene* scene = nullptr;
        auto* level = world.Load(name, scene);
        ASSERT_NE(level, nullptr) << name;
        world.runtime.Scenes().SetActiveScene(*scene);
        // The theme object and the lighting below are both optional: without them the shot is
        // taken with the plain scene and the camera's default background.
        if (auto* theme = scene->Find("Level/Theme")) world.assets->InstantiatePrefab("theme_winter_scenery", *theme);

        auto& cameraObject = scene->CreateObject("ShotCamera");
        // Four units above and nine behind the slingshot, tilted by 13 degrees, so that the slope
        // ahead fills the lower half.
        cameraObject.GetTransform().SetPosition(level->SlingshotPosition() + Engine::Vector3(0, 4.0f, -9.0f));
        cameraObject.GetTransform().SetRotation(Engine::Math::EulerDegrees({13, 0, 0}));
        auto& camera = cameraObject.AddComponent<Engine::Camera>();
        camera.farClipPlane = 700;
        if (auto* lighting = scene->FindComponent<LevelLighting>()) camera.backgroundColor = lighting->skyColor;

        for (int i = 0; i < 2; ++i) world.runtime.Frame(1.0 / 60);
        std::vector<std::uint8_t> rgba;
        int width = 0, height = 0;
        ASSERT_TRUE(renderer.ReadPixels(rgba, width, height));
        // The lower half is snow: bright and a little blue.
        double r = 0, g = 0, b = 0;
        // For 540 rows this is 270, and the loop below runs from row 270 to 539. Row 0 is the top
        // of the picture.
        const int rows = height / 2;
        for (int y = height - rows; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Four bytes per pixel, row after row: row 270 starts at byte 270 * 960 * 4 =
                // 1036800. The cast makes the multiplication run in size_t rather than int.
                const auto* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                r += p[0], g += p[1], b += p[2];
            }
        // Dividing a channel's sum by this gives its mean between 0 and 1. For 270 rows of 960
        // pixels it is 66096000.
        const double n = 255.0 * rows * width;
        EXPECT_GT((r + g + b) / (3 * n), 0.45) << name;
        // Blue may fall short of red by at most 0.02, so nearly neutral snow passes and a clearly
        // warm tint fails.
        EXPECT_GE(b / n, r / n - 0.02) << name;
        const auto folder = std::filesystem::path(BRINDLE_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(folder);
        // The colour checks above do not stop the test, so the picture is saved even when they
        // fail and can be looked at.
        EXPECT_TRUE(renderer.SaveScreenshot(folder / (std::string(name) + ".png")));
    }
}
