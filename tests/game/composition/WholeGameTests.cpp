#include "app/GameFeatures.h"

#include "engine/async/TaskScheduler.h"
#include "engine/audio/AudioInstall.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputInstall.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/ProceduralSprites.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiSystem.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/levels/LevelLifetimeScope.h"
#include "game/run/mechanics/PlayerLifetimeScope.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/counters/PlayerProvider.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace Frostmere;

// The build's own features, started as the executable starts them: the root scope, the level's
// scope and a rider's scope all build with every dependency there, and start-up completes.
TEST(WholeGame, EveryScopeOfTheGameBuildsWithAllItNeeds) {
    TestSupport::TempDir dir;
    Engine::LogCapture log;
    bool complete = false;
    Engine::Connection completion = EventBus<PreloadingCompleteEvent>::Register(&complete, [&complete] { complete = true; });
    {
        LaunchContext context;
        Engine::Runtime runtime;
        Engine::InstallPhysics(runtime);
        Engine::AudioSettings audio;
        audio.output = Engine::AudioOutput::Null;
        Engine::InstallAudio(runtime, audio);
        Engine::InputSettings input;
        input.headless = true;
        Engine::InstallInput(runtime, input);
        Engine::RegisterTerrainComponents(runtime.Components());
        runtime.AddSystem<Engine::TaskScheduler>(runtime);
        runtime.AddSystem<Engine::TweenManager>(runtime);
        runtime.AddSystem<Engine::HttpClient>();
        runtime.AddSystem<Engine::UiSystem>(runtime).SetScreen({1280, 720});
        context.paths = Engine::ApplicationPaths::Resolve(dir.Path(), std::filesystem::path(BRINDLE_SOURCE_DIR) / "content");
        ASSERT_TRUE(context.paths.CreateFolders());
        context.headless = true;
        App::AddGameFeatures(context, {});
        GameLauncher::Start(runtime, context);
        for (int i = 0; i < 900 && !complete; ++i) runtime.Frame(1.0 / 60.0);
        ASSERT_TRUE(complete) << "start-up never completed";

        Engine::Scene* game = runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName);
        ASSERT_NE(game, nullptr);
        auto* root = game->FindComponent<SceneLifetimeScope>();
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->IsBuilt());
        {
            // The reward road pays through the applicators in their dispatch order.
            using namespace Runtime::Features::Rewards;
            auto& container = *root->GetContainer();
            auto applicators = container.ResolveAll<Applicators::IRewardApplicator>();
            ASSERT_EQ(applicators.size(), 5u);
            EXPECT_TRUE(applicators[0]->CanApply(RewardType::Gems));
            EXPECT_TRUE(applicators[1]->CanApply(RewardType::Tickets));
            EXPECT_TRUE(applicators[2]->CanApply(RewardType::AutoTripleRewards));
            EXPECT_TRUE(applicators[3]->CanApply(RewardType::Skin));
            EXPECT_TRUE(applicators[4]->CanApply(RewardType::DoubleRocketBoosterConsumableTime));
            auto& gems = container.Resolve<Currencies>().Gems();
            const int before = gems.Value();
            bool closed = false;
            container.Resolve<RewardGranterController>().GrantAndShow(
                LiveOpsReward{RewardPresentation::Normal, ChestType::None, {RewardEntry{RewardType::Gems, 7, 0, ChestType::None}}},
                nullptr, [&closed] { closed = true; });
            // The reward screen reveals the group, reports the grant, then closes by itself.
            for (int i = 0; i < 600 && !closed; ++i) runtime.Frame(1.0 / 60.0);
            EXPECT_TRUE(closed);
            EXPECT_EQ(gems.Value(), before + 7);
        }
        {
            // Pickup notices, flights and reward lines draw each currency by its own icon.
            auto& currencies = root->GetContainer()->Resolve<Currencies>();
            const auto atlas = Engine::ProceduralSprites::Build();
            for (Currency* c : {&currencies.Coins(), &currencies.Gems(), &currencies.Diamonds(), &currencies.Tickets(),
                                &currencies.EventIncomeCurrency()})
                EXPECT_NE(atlas->Find(c->Icon()), nullptr) << c->Name() << " has no icon of its own";
        }
        // The rider is handed out by the game scene itself, not only inside the rider's scope.
        Engine::GameObject* player = root->GetContainer()->Resolve<IPlayerProvider>().Player().Get();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(&player->GetScene(), game);
        bool levelScope = false;
        for (std::size_t i = 0; i < runtime.Scenes().SceneCount(); ++i)
            if (auto* scope = runtime.Scenes().SceneAt(i).FindComponent<Runtime::Features::Levels::LevelLifetimeScope>())
                levelScope = scope->IsBuilt();
        EXPECT_TRUE(levelScope) << "the first level's scope";
        auto& riderObject = game->CreateObject("RiderScope");
        riderObject.SetActive(false);
        auto& rider = riderObject.AddComponent<Runtime::Features::Player::PlayerLifetimeScope>();
        rider.SetParent(root);
        riderObject.SetActive(true);
        EXPECT_TRUE(rider.IsBuilt()) << "the rider's scope";
        runtime.Frame(1.0 / 60.0);
        runtime.DestroyScenes();
    }
    completion.Release();
    for (const auto& line : log.Lines())
        EXPECT_NE(line.level, Engine::LogLevel::Error) << "error: " << line.text;
}

} // namespace
