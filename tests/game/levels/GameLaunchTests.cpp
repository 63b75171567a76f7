// The levels wired into the game as the app does it: start-up ends on the first level.
#include "engine/async/TaskScheduler.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/terrain/TerrainRegistration.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelsConfig.h"
#include "game/config/ConfigFeature.h"
#include "game/levels/LevelsFeature.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Frostmere;

// Runs the launcher with just the configuration and levels features, then waits for the event that
// says a level has finished loading.
TEST(GameLaunchTest, StartUpEndsOnTheFirstShippedLevel) {
    TestSupport::TempDir dir;
    Engine::LogCapture log;
    // The store and the levels configuration are shared by the whole process, so both are set
    // before the launch. They are cleared again after the inner block, once the runtime that uses
    // them is gone.
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(dir.Path() / "prefs.db"));
    Runtime::Features::Levels::LevelsConfig::Reset();
    {
        Engine::Runtime runtime;
        runtime.AddSystem<Engine::TaskScheduler>(runtime);
        runtime.AddSystem<Engine::HttpClient>();
        Engine::InstallPhysics(runtime);
        Engine::RegisterTerrainComponents(runtime.Components());

        LaunchContext context;
        // Writable folders go to the temporary directory, while the content is read from the
        // source tree.
        context.paths = Engine::ApplicationPaths::Resolve(dir.Path(), std::filesystem::path(BRINDLE_SOURCE_DIR) / "content");
        ASSERT_TRUE(context.paths.CreateFolders());
        context.headless = true;
        context.Add<Runtime::Database::ConfigFeature>();
        context.Add<Runtime::Features::Levels::LevelsFeature>();

        std::vector<LevelLoadingEndEvent> ends;
        // The handler writes into a local vector, so the registration is released before the
        // results are judged.
        auto ended = EventBus<LevelLoadingEndEvent>::Register(&ends,
                                                              [&ends](const LevelLoadingEndEvent& e) { ends.push_back(e); });
        GameLauncher::Launch(runtime, context);
        // At most 600 frames, which is 10 seconds of game time, ending early at the first event.
        for (int i = 0; i < 600 && ends.empty(); ++i) runtime.Frame(1.0 / 60.0);
        ended.Release();

        if (ends.size() != 1u)
            for (const auto& line : log.Lines()) std::printf("log: %s\n", line.text.c_str());
        // Exactly one, so both a start-up that never finishes and a level loaded twice in the same
        // frame fail here.
        ASSERT_EQ(ends.size(), 1u);
        // The overall index counts from 0 while scene names count from 1, so index 0 goes with
        // "level_1".
        EXPECT_EQ(ends[0].overallIndex, 0);
        EXPECT_EQ(ends[0].levelInfo.SceneName, "level_1");
        auto* active = runtime.Scenes().ActiveScene();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->Name(), "level_1");
        EXPECT_NE(active->FindComponent<Runtime::Features::Levels::LevelController>(), nullptr);
        // The shipped theme ("Winter") put its scenery by the slingshot.
        EXPECT_NE(active->Find("Level/Theme/Snowman_1"), nullptr);
    }
    Runtime::Features::Levels::LevelsConfig::Reset();
    LocalStorage::SetStore(nullptr);
}
