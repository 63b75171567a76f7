// The rider on the sled in the whole game: a new save played by the bot through its first levels,
// then a skin change, a sled change and a sled level-up look, with the rider's model checked at
// every change of game state and after each of these.
#include "app/GameFeatures.h"

#include "engine/async/TaskScheduler.h"
#include "engine/audio/AudioInstall.h"
#include "engine/camera/CameraBrain.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputInstall.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"
#include "game/economy/customization/Catalogues.h"
#include "game/economy/upgrades/UpgradePrefsInt.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/run/rider/Ragdoll.h"
#include "game/run/rider/RiderModules.h"
#include "game/run/rider/Skin.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/counters/PlayerProvider.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/ui/IGameFlow.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>
#include "RiderCheck.h"
#include "WholeGameFixture.h"

namespace {

using namespace Frostmere;

// Starts the game headless in a temporary folder, steps it at a fixed 60 frames a second and asks
// RiderProblem for a description of what is wrong with the rider, where an empty string means
// nothing. Launch has to come first in a test, since it fills in the scene and the container that
// the check reads. One test lets the bot play and gathers problems as they come; the other changes
// skins, sleds and upgrades itself and checks after each step.
class RiderPresence : public ::testing::Test {
protected:
    // Declared ahead of the runtime and so destroyed after it: the folder is still there while the
    // game shuts down.
    TestSupport::TempDir dir;
    LaunchContext context;
    Engine::Runtime runtime;
    Engine::Scene* game = nullptr;
    Engine::Container* container = nullptr;

    void Launch(const App::FeatureOptions& options) {
        CompositionTest::InstallHeadlessGameSystems(runtime);
        // The cameras' brains too: the ride follows them, and with them the bot's runs crash.
        runtime.AddSystem<Engine::CameraSystem>(runtime);
        context.paths = Engine::ApplicationPaths::Resolve(dir.Path(), std::filesystem::path(BRINDLE_SOURCE_DIR) / "content");
        ASSERT_TRUE(context.paths.CreateFolders());
        ASSERT_TRUE(CompositionTest::StartHeadlessGame(runtime, context, options, 1200)) << "start-up never completed";
        // Set only once start-up has completed. It stays null after an earlier failure, and
        // TearDown tests for that before destroying scenes.
        game = runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName);
        ASSERT_NE(game, nullptr);
        container = game->FindComponent<SceneLifetimeScope>()->GetContainer();
    }
    void TearDown() override {
        if (game) runtime.DestroyScenes();
    }

    std::string RiderProblem() { return CompositionTest::RiderProblem(runtime, *game, *container); }
};

TEST_F(RiderPresence, ANewSavesFirstLevelsKeepTheRiderOnItsSled) {
    App::FeatureOptions options;
    options.autoplayRuns = 6; // levels 1 to 4
    options.seed = 7;
    Launch(options);
    std::vector<std::string> problems;
    int checks = 0;
    // Looked at on the frame after each change of state, once every listener has done its part.
    std::optional<GameState> changed;
    // The listener only notes the state; the check waits until Frame has returned. Two changes
    // within one frame leave the later one and make a single check.
    Engine::Connection states = EventBus<GameStateChangedEvent>::Register(
        this, [&](const GameStateChangedEvent& e) { changed = e.state; });
    // The limit is 60 * 60 * 6 = 21600 frames, six minutes of game time. The loop normally ends
    // sooner, when the bot's last run asks to quit.
    for (int i = 0; i < 60 * 60 * 6 && !runtime.IsQuitRequested(); ++i) {
        runtime.Frame(1.0 / 60.0);
        if (changed) {
            ++checks;
            if (auto problem = RiderProblem(); !problem.empty())
                problems.push_back("state " + std::to_string(static_cast<int>(*changed)) + ": " + problem);
            changed.reset();
        }
        // A look every half second of game time finds a rider lost between two changes of state.
        if (i % 30 == 0)
            if (auto problem = RiderProblem(); !problem.empty())
                problems.push_back("frame " + std::to_string(i) + ": " + problem);
        // Six problems are enough to tell what broke, and stopping there keeps a lasting fault
        // from filling the report.
        if (problems.size() > 5) break;
    }
    EXPECT_TRUE(runtime.IsQuitRequested()) << "the bot did not finish its runs";
    // Without this, a game that hardly changed state would pass with few looks at the rider.
    EXPECT_GT(checks, 20);
    for (const auto& p : problems) ADD_FAILURE() << p;
}

// Each change of what the rider wears or rides, each upgrade look and a ride after them.
TEST_F(RiderPresence, EverySkinSledAndLevelUpLookKeepsTheRiderOnItsSled) {
    Launch({});
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(1.0 / 60.0);
    };
    // An assert, not an expectation: if the rider is wrong from the start, the later checks could
    // not be blamed on the changes they follow.
    ASSERT_EQ(RiderProblem(), "") << "after start-up";
    auto& skins = container->Resolve<Customization::SkinsDatabase>();
    for (auto* skin : skins.Data()) {
        // Selected directly, whether or not it has been bought, so the whole catalogue is tried on
        // a new save.
        skin->Select();
        frames(30);
        EXPECT_EQ(RiderProblem(), "") << "after the skin " << skin->ID();
    }
    auto& sleds = container->Resolve<Customization::SledsDatabase>();
    for (auto* sled : sleds.Data()) {
        sled->Select();
        frames(30);
        EXPECT_EQ(RiderProblem(), "") << "after the sled " << sled->ID();
    }
    auto& flow = container->Resolve<UI::IGameFlow>();
    auto& upgrades = container->Resolve<UpgradesManager>();
    // Pays for the 18 purchases below, six steps of three upgrades, which a new save could not be
    // relied on to afford.
    container->Resolve<Currencies>().Coins().SetValue(1000000, true, true);
    for (UpgradeType type : {UpgradeType::Sled, UpgradeType::Slingshot, UpgradeType::Booster}) {
        auto& upgrade = *upgrades.GetUpgradeByType(type);
        for (int step = 0; step < 6; ++step) {
            ASSERT_TRUE(upgrade.Purchase(CurrencyType::Soft, {}, "rider", "mainMenu"));
            // Waits for the flow to be back at the menu, for at most 1200 frames or 20 seconds, so
            // that the rider is looked at after the level-up look and not in the middle of it.
            for (int i = 0; i < 1200 && flow.CurrentState() != GameState::Menu; ++i) frames(1);
            frames(10);
            EXPECT_EQ(RiderProblem(), "") << "after upgrade " << static_cast<int>(type) << " to " << upgrade.Value();
        }
    }
    flow.SetState(GameState::Slingshot, false);
    frames(60);
    EXPECT_EQ(RiderProblem(), "") << "on the slingshot";
}

} // namespace
