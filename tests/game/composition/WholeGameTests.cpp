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
#include "engine/services/HapticRecorder.h"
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
#include "game/shell/haptics/HapticFeedback.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/ui/PopupManager.h"
#include "game/ui/TweenButton.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

using namespace Frostmere;

// The engine's systems as the executable installs them, headless.
void InstallEngine(Engine::Runtime& runtime) {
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
}

// Starts the build's features on a data folder and steps frames until start-up completes (or
// `frames` run out); true when it did.
bool StartWholeGame(Engine::Runtime& runtime, LaunchContext& context, const TestSupport::TempDir& dir, int frames = 900) {
    bool complete = false;
    Engine::Connection completion = EventBus<PreloadingCompleteEvent>::Register(&complete, [&complete] { complete = true; });
    context.paths = Engine::ApplicationPaths::Resolve(dir.Path(), std::filesystem::path(BRINDLE_SOURCE_DIR) / "content");
    if (!context.paths.CreateFolders()) return false;
    context.headless = true;
    App::AddGameFeatures(context, {});
    GameLauncher::Start(runtime, context);
    for (int i = 0; i < frames && !complete; ++i) runtime.Frame(1.0 / 60.0);
    return complete;
}

// The build's own features, started as the executable starts them: the root scope, the level's
// scope and a rider's scope all build with every dependency there, and start-up completes.
TEST(WholeGame, EveryScopeOfTheGameBuildsWithAllItNeeds) {
    TestSupport::TempDir dir;
    Engine::LogCapture log;
    {
        LaunchContext context;
        Engine::Runtime runtime;
        InstallEngine(runtime);
        ASSERT_TRUE(StartWholeGame(runtime, context, dir)) << "start-up never completed";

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
                LiveOpsReward{
                    RewardPresentation::Normal, ChestType::None, {RewardEntry{RewardType::Gems, 7, 0, ChestType::None}}},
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
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, Engine::LogLevel::Error) << "error: " << line.text;
}

// A quit while a popup is up and a reward waits behind it: the shutdown order of the app
// (flows cancelled, then the scenes destroyed) opens nothing, and the reward stays queued for the
// next start. Once, the popup's destruction showed the reward screen, whose reveal then waited on
// a scheduler already gone.
TEST(WholeGame, AQuitWithPopupsWaitingOpensNothing) {
    TestSupport::TempDir dir;
    Engine::LogCapture log;
    {
        LaunchContext context;
        Engine::Runtime runtime;
        InstallEngine(runtime);
        ASSERT_TRUE(StartWholeGame(runtime, context, dir)) << "start-up never completed";
        auto& container =
            *runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName)->FindComponent<SceneLifetimeScope>()->GetContainer();
        auto& popups = container.Resolve<UI::PopupManager>();
        for (int i = 0; i < 600 && popups.CurrentPopup(); ++i) runtime.Frame(1.0 / 60.0); // start-up's own popups
        popups.Enqueue(UI::PopupId("OutOfTickets"));
        runtime.Frame(1.0 / 60.0);
        ASSERT_NE(popups.CurrentPopup(), nullptr);
        using namespace Runtime::Features::Rewards;
        container.Resolve<RewardGranterController>().GrantAndShow(
            LiveOpsReward{RewardPresentation::Normal, ChestType::None, {RewardEntry{RewardType::Gems, 7, 0, ChestType::None}}},
            nullptr, {});
        ASSERT_EQ(popups.QueueLength(), 1u) << "the reward screen waits behind the popup";

        runtime.NotifyQuit();
        runtime.RemoveSystem(*runtime.GetSystem<Engine::TaskScheduler>());
        runtime.DestroyScenes();
        EXPECT_NE(LocalStorage::GetString("PendingRewards_State", ""), "") << "the reward waits for the next start";
    }
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, Engine::LogLevel::Error) << "error: " << line.text;
}

// Two games, one after the other in one process, each on its own save and its own haptics: a
// button's tap in the second plays on the second's device, and the second's new save is new. The
// haptics were once process-wide and kept the first game's device after it was gone, so the
// second game's first tap crashed; and the second game kept the first one's saved values, so a
// new save met the first save's level and its offers.
TEST(WholeGame, TwoGamesOneAfterTheOtherEachKeepTheirOwnSaveAndDevice) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("game " + std::to_string(round + 1));
        TestSupport::TempDir dir;
        LaunchContext context;
        Engine::Runtime runtime;
        InstallEngine(runtime);
        ASSERT_TRUE(StartWholeGame(runtime, context, dir)) << "start-up never completed";
        auto* game = runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName);
        auto& container = *game->FindComponent<SceneLifetimeScope>()->GetContainer();
        auto& haptics = container.Resolve<HapticFeedback>();
        EXPECT_EQ(&container.Resolve<IHaptics>(), static_cast<IHaptics*>(&haptics));
        ASSERT_TRUE(haptics.IsInitialized());
        auto* device = dynamic_cast<const Engine::HapticRecorder*>(haptics.Device());
        ASSERT_NE(device, nullptr) << "a headless game records its taps";
        EXPECT_EQ(LocalStorage::GetInt("level_index", 0), 0) << "a new save starts on the first level";
        for (int i = 0; i < 120; ++i) runtime.Frame(1.0 / 60.0);
        EXPECT_EQ(container.Resolve<UI::PopupManager>().CurrentPopup(), nullptr)
            << "a new save's first menu opens nothing by itself";
        // The settings gear, as a player would press it.
        UI::TweenButton* gear = nullptr;
        std::vector<UI::TweenButton*> buttons;
        game->FindComponents(buttons);
        for (auto* button : buttons)
            if (button->GetGameObject().Name() == "Settings" && button->IsInteractable()) gear = button;
        ASSERT_NE(gear, nullptr) << "the menu's settings button";
        const auto taps = device->Count(Engine::HapticRecorder::Kind::Preset);
        gear->Press();
        EXPECT_EQ(device->Count(Engine::HapticRecorder::Kind::Preset), taps + 1) << "the button's tap";
        // The first player got far; the second save knows nothing of it.
        LocalStorage::SetInt("level_index", 4);
        for (int level = 1; level <= 5; ++level) LocalStorage::SetInt("level_session_count_" + std::to_string(level), 3);
        runtime.NotifyQuit();
        runtime.DestroyScenes();
    }
}

// A server on 127.0.0.1 that takes connections and never says a word (not even a TLS hello).
class SilentServer {
public:
    SilentServer() {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (_socket < 0 || ::bind(_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(_socket, 16) != 0 ||
            ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        _port = ntohs(address.sin_port);
    }
    ~SilentServer() {
        if (_socket >= 0) ::close(_socket);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int Port() const { return _port; }
    std::string Address() const { return "https://127.0.0.1:" + std::to_string(_port); }

private:
    int _socket = -1;
    int _port = 0;
};

// Every outside service of start-up set to a server that never answers: start-up gives each up
// within the one start-up bound and completes on what the build ships. The content catalog used
// to wait ten seconds a step whatever the bound said.
TEST(WholeGame, StartUpGivesUpOnServersThatNeverAnswer) {
    SilentServer server;
    ASSERT_NE(server.Port(), 0) << "no loopback socket here";
    TestSupport::TempDir dir;
    Engine::LogCapture log;
    {
        LaunchContext context;
        context.services.contentServer = server.Address();
        context.services.remoteConfigUrl = server.Address() + "/config.json";
        context.services.timeServer = server.Address();
        context.services.startupTimeoutSeconds = 0.5;
        Engine::Runtime runtime;
        InstallEngine(runtime);
        const auto start = std::chrono::steady_clock::now();
        // Headless frames run far ahead of the machine's clock: enough of them for minutes.
        ASSERT_TRUE(StartWholeGame(runtime, context, dir, 2'000'000)) << "start-up never completed";
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Three steps at the bound each would be 1.5 s; the old catalog wait alone was 10 s.
        EXPECT_LT(seconds, 5.0) << "start-up waited on a silent server";
        runtime.DestroyScenes();
    }
    bool catalogGaveUp = false;
    for (const auto& line : log.Lines())
        catalogGaveUp |= line.text.find("AssetCatalogPreloadModule: asset loader initialisation timed out") != std::string::npos;
    EXPECT_TRUE(catalogGaveUp) << "the catalog step never waited on the server";
}

} // namespace
