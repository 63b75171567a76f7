/*
 * Checks how the rider gathers pickups: a collector takes what is close, and a magnet, switched on
 * by its own pickup, pulls in coins from further away. The Mechanics fixture wires both systems to
 * one game state tracker, one pickup service and one rider, and steps them by hand, collector
 * first. State changes go through Tracker, which notifies the systems at once, so the end of a run
 * takes effect without a step. Two sound flags on the event bus tell the routes apart: false for
 * the collector, true for the magnet.
 */
#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/storage/KeyValueStore.h"
#include "game/run/IGameStateTracker.h"
#include "game/run/collectables/CollectableEvents.h"
#include "game/run/collectables/CollectablesService.h"
#include "game/run/collectables/CurrencyCollectable.h"
#include "game/run/collectables/MagnetCollectable.h"
#include "game/run/mechanics/PlayerCollectableCollectorSystem.h"
#include "game/run/mechanics/PlayerLifetimeScope.h"
#include "game/run/mechanics/PlayerMagnetSystem.h"
#include "game/run/mechanics/PlayerMagnetVisual.h"
#include "engine/ui/CanvasGroup.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/vfx/IPlayerEntity.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features;
using Collectables::CurrencyCollectable;
using Player::Mechanics::PlayerCollectableCollectorSystem;
using Player::Mechanics::PlayerMagnetSystem;

namespace {

class Tracker final : public Frostmere::Runtime::Core::Services::IGameStateTracker {
public:
    GameState GetGameState() const override { return _state; }
    CallbackList<const Frostmere::Runtime::Core::Services::GameStateTransition&>& OnGameStateChanged() override {
        return _changed;
    }
    // The new state is stored before listeners are called, so one that asks for the current state
    // during the callback gets the new value.
    void Set(GameState state) {
        const GameState previous = _state;
        _state = state;
        _changed({state, previous, false});
    }

private:
    GameState _state = GameState::Menu;
    CallbackList<const Frostmere::Runtime::Core::Services::GameStateTransition&> _changed;
};

struct Rider final : IPlayerEntity {
    Engine::Vector3 position{0, 0, 0};
    Engine::Vector3 Position() const override { return position; }
};

class Mechanics : public ::testing::Test {
protected:
    Mechanics() {
        // An in-memory database gives every test an empty store, so balances start from zero and
        // leave no file behind.
        LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(":memory:"));
        scene = &runtime.Scenes().CreateScene("Level");
        collector.Initialize();
        magnet.Initialize();
        // The collector is active from the start, while the magnet gets a configuration only: a
        // magnet pickup has to switch it on.
        collector.SetActive(true);
        collector.SetConfig({});
        magnet.SetConfig({});
        heard.push_back(EventBus<PlayerMagnetStateChangedEvent>::Register(this, &Mechanics::OnMagnet));
        heard.push_back(EventBus<CurrencyCollectableCollectedEvent>::Register(this, &Mechanics::OnCoin));
    }
    ~Mechanics() override {
        // Listeners go first, so teardown events do not reach the test. The magnet is then
        // disposed before the collector it holds a reference to.
        heard.clear();
        magnet.Dispose();
        collector.Dispose();
    }
    void OnMagnet(const PlayerMagnetStateChangedEvent& e) { magnetEvents.push_back(e.IsActive); }
    void OnCoin(const CurrencyCollectableCollectedEvent& e) { altCollections.push_back(e.useAltAudio); }

    template <typename T>
    T& Add(Engine::Vector3 position) {
        Engine::GameObject& object = scene->CreateObject("Pickup");
        object.GetTransform().SetPosition(position);
        auto& pickup = object.AddComponent<T>();
        // The running count gives each pickup its own id, so the service does not take two of them
        // for the same one.
        pickup.SetID(SerializableGuid(7, 7, 7, static_cast<std::uint32_t>(++count)));
        pickup.Construct(nullptr);
        service.Register(pickup);
        return pickup;
    }
    CurrencyCollectable& Coin(Engine::Vector3 position, Currency* currency = nullptr) {
        auto& coin = Add<CurrencyCollectable>(position);
        coin.SetCurrency(currency ? currency : &coins);
        return coin;
    }
    void Tick(int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            // The order matters: a coin within reach of both systems goes to the collector, and
            // ACoinInsideBothRadiiIsTakenOnce depends on that.
            collector.FixedTick();
            magnet.FixedTick();
        }
    }
    void TakeMagnet() {
        // Play has to come first, because the collector takes nothing in other states. The pickup
        // then sits on the rider, so one step is enough to take it.
        tracker.Set(GameState::Play);
        Add<Magnet::MagnetCollectable>(rider.position);
        Tick();
    }

    Engine::Runtime runtime;
    Engine::Scene* scene = nullptr;
    Engine::Time time; // 0.02 s physics steps
    Tracker tracker;
    Rider rider;
    Collectables::CollectablesService service;
    PlayerCollectableCollectorSystem collector{tracker, service, rider};
    // Both systems keep references to the members named here, so those are declared above them,
    // and the collector comes before the magnet that uses it.
    PlayerMagnetSystem magnet{tracker, service, collector, rider, time};
    Currency coins{"_coins", "Coins"};
    Currency gems{"_diamonds", "gems"};
    std::vector<bool> magnetEvents;
    std::vector<bool> altCollections;
    int count = 0;
    std::vector<Engine::Connection> heard;
};

} // namespace

TEST_F(Mechanics, NothingIsCollectedOutsideARun) {
    // Close enough that the first step in Play takes it, so in the earlier states the game state
    // alone is holding it back.
    auto& coin = Coin({0, 0.5f, 0});
    for (GameState state : {GameState::Menu, GameState::Slingshot, GameState::GameOver}) {
        tracker.Set(state);
        Tick(3);
        EXPECT_FALSE(coin.IsCollected());
    }
    tracker.Set(GameState::Play);
    Tick();
    EXPECT_TRUE(coin.IsCollected());
    EXPECT_EQ(coins.Value(), 1);
    // One entry, false: a single coin taken by the collector with the ordinary sound.
    EXPECT_EQ(altCollections, std::vector<bool>{false});
}

TEST_F(Mechanics, TheMagnetSwitchesOnWithItsPickupAndOffAtTheEndOfTheRun) {
    EXPECT_FALSE(magnet.IsActive());
    TakeMagnet();
    EXPECT_TRUE(magnet.IsActive());
    EXPECT_EQ(magnetEvents, std::vector<bool>{true});
    tracker.Set(GameState::GameOver);
    // No step ran in between. The state change itself switches the magnet off and announces it.
    EXPECT_EQ(magnetEvents, (std::vector<bool>{true, false}));
    tracker.Set(GameState::Menu);
    tracker.Set(GameState::Play); // the next run starts without it
    EXPECT_FALSE(magnet.IsActive());
    // Passing through the menu into the next run raises no further event, because the magnet was
    // already off.
    EXPECT_EQ(magnetEvents.size(), 2u);
}

TEST_F(Mechanics, TheMagnetPullsCoinsWithinItsRadiusInAQuickPull) {
    TakeMagnet();
    const float reach = magnet.Config()->Radius();
    auto& near = Coin({0, 0, reach - 0.1f});             // inside the magnet's radius, outside the collector's
    auto& far = Coin({0, 0, reach + 0.4f + 0.1f});       // beyond the radius plus the coin's own
    // Well inside the magnet's reach, so the currency alone keeps it from being pulled.
    auto& gem = Coin({0, 0, 3.0f}, &gems);               // only coins are pulled
    // The pull aims at an offset from the rider, not at the rider's own position. The rider stands
    // still, so the target can be worked out once.
    const Engine::Vector3 target = rider.position + magnet.Config()->AttractionOffset();
    float lastDistance = glm::length(near.Position() - target);
    int steps = 0;
    while (coins.Value() == 0) {
        Tick();
        ++steps;
        const float d = glm::length(near.Position() - target);
        // The coin may pause but must not drift away; the small margin absorbs rounding.
        EXPECT_LE(d, lastDistance + 1e-4f);
        lastDistance = d;
        // Stops the loop after 0.8 s if the coin is not credited, instead of hanging.
        ASSERT_LT(steps, 40);
        if (steps < 14) {
            EXPECT_EQ(coins.Value(), 0) << steps;
        }
    }
    // 0.3 s of 0.02 s steps, collected on arrival.
    EXPECT_GE(steps, 15);
    // The pull takes 0.3 / 0.02 = 15 steps; two more are allowed for the step that starts it and
    // the one that credits it.
    EXPECT_LE(steps, 17);
    EXPECT_NEAR(glm::length(near.Position() - target), 0.0f, 1e-4f);
    EXPECT_EQ(coins.Value(), 1);
    EXPECT_EQ(altCollections, std::vector<bool>{true});
    EXPECT_FALSE(far.IsCollected());
    EXPECT_FALSE(gem.IsCollected());
    // The coin out of reach has not moved at all: 0.4 for its own radius plus 0.1 of clearance.
    EXPECT_EQ(far.Position(), Engine::Vector3(0, 0, reach + 0.5f));
}

TEST_F(Mechanics, ACoinInMidPullWhenTheRunEndsIsStillCredited) {
    TakeMagnet();
    auto& coin = Coin({0, 0, 5});
    // Five steps are 0.1 s, a third of the pull, so the coin is still on its way.
    Tick(5);
    // Marking the coin at the start of the pull stops anything else from taking it; the money
    // follows on arrival.
    EXPECT_TRUE(coin.IsCollected()); // reserved by the pull
    EXPECT_EQ(coins.Value(), 0);
    tracker.Set(GameState::GameOver);
    // Ending the run finishes open pulls immediately, so a coin already marked as taken is not
    // lost to the player.
    EXPECT_EQ(coins.Value(), 1);
    EXPECT_EQ(magnet.PullCount(), 0u);
    // Another 0.4 s, longer than a whole pull, shows that no leftover pull pays a second time.
    Tick(20);
    EXPECT_EQ(coins.Value(), 1);
}

TEST_F(Mechanics, ACoinInsideBothRadiiIsTakenOnce) {
    TakeMagnet();
    // About 0.71 units from the rider, within reach of both systems at once.
    auto& coin = Coin({0, 0.5f, 0.5f});
    Tick(30);
    EXPECT_TRUE(coin.IsCollected());
    EXPECT_EQ(coins.Value(), 1);
    EXPECT_EQ(altCollections, std::vector<bool>{false}); // the collector's step came first
}

TEST_F(Mechanics, WithoutAConfigurationOrWithTheFeatureOffTheyStayInactive) {
    // This second pair shares the fixture's tracker and service but fails to start for different
    // reasons: the collector has no configuration, and the magnet has one with its feature
    // switched off.
    PlayerCollectableCollectorSystem bare{tracker, service, rider};
    PlayerMagnetSystem off{tracker, service, bare, rider, time};
    bare.Initialize();
    off.Initialize();
    bare.SetActive(true);
    Player::Mechanics::PlayerMagnetConfig disabled;
    disabled._isFeatureEnabled = false;
    off.SetConfig(disabled);
    // Being asked to activate is not enough, and neither is the change to Play that follows.
    off.SetActive(true);
    tracker.Set(GameState::Play);
    EXPECT_FALSE(bare.IsActive());
    EXPECT_FALSE(off.IsActive());
    off.Dispose();
    bare.Dispose();
}

TEST_F(Mechanics, TheRidersScopeHasItsOwnCollectorAndMagnet) {
    Engine::ContainerBuilder root;
    root.RegisterInstance(tracker).As<Frostmere::Runtime::Core::Services::IGameStateTracker>();
    root.RegisterInstance(service).As<Collectables::ICollectablesService>();
    root.RegisterInstance(rider).As<IPlayerEntity>();
    root.RegisterInstance(time).AsSelf();
    // Installed in the root as well, so the child could resolve the parent's systems if it had
    // none of its own.
    Player::InstallPlayerMechanics(root);
    auto parent = root.Build();
    Engine::ContainerBuilder child;
    Player::InstallPlayerMechanics(child);
    // The tracker, the service and the rider are registered in the root alone, so the child's
    // systems get those from the parent while being separate instances themselves.
    auto scope = child.Build(parent.get());
    EXPECT_NE(&scope->Resolve<PlayerMagnetSystem>(), &parent->Resolve<PlayerMagnetSystem>());
    EXPECT_FALSE(scope->Resolve<PlayerCollectableCollectorSystem>().IsActive()); // no configuration yet
}

TEST_F(Mechanics, TheGlowAndTheVignetteFollowTheMagnet) {
    Engine::GameObject& riderObject = scene->CreateObject("Rider");
    Engine::GameObject& glow = riderObject.CreateChild("Glow");
    // Starts hidden, so finding it active later proves that the visual switched it on.
    glow.SetActive(false);
    auto& visual = riderObject.AddComponent<Player::Mechanics::PlayerMagnetVisual>();
    visual._visual = &glow;
    visual._maxVignetteIntensity = 0.6f;
    Engine::GameObject& vignette = scene->CreateObject("MagnetVignette");
    Player::Mechanics::PlayerMagnetVisual::BuildVignette(vignette, visual);
    auto* group = vignette.GetComponent<Engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(vignette.ActiveSelf()) << "hidden while the magnet is off";
    EXPECT_FALSE(group->BlocksRaycasts()) << "the vignette never takes a click";
    // Connected after the vignette is built and before the magnet is taken, so the switch-on event
    // finds both parts ready.
    visual.Construct(&magnet);
    TakeMagnet();
    EXPECT_TRUE(glow.ActiveSelf());
    // Half a second, easing out: a quarter of the way in, three quarters of the strength.
    for (int i = 0; i < 5; ++i) runtime.Frame(0.025);
    EXPECT_TRUE(vignette.ActiveSelf());
    // Five frames of 0.025 s are 0.125 s, a quarter of the half second. Easing out gives 1 - 0.75
    // * 0.75 = 0.4375.
    EXPECT_NEAR(visual.VignetteIntensity(), 0.4375f, 0.02f);
    // The group's alpha is the intensity scaled by the configured maximum, about 0.6 * 0.4375 =
    // 0.26 at this point.
    EXPECT_NEAR(group->Alpha(), 0.6f * visual.VignetteIntensity(), 1e-5f);
    // A further 0.8 s runs well past the end of the fade, so the values can be compared exactly.
    for (int i = 0; i < 40; ++i) runtime.Frame(0.02);
    EXPECT_FLOAT_EQ(visual.VignetteIntensity(), 1.0f);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.6f);
    tracker.Set(GameState::GameOver);
    // The glow goes out with the event itself, before another frame, whereas the vignette needs
    // time to fade.
    EXPECT_FALSE(glow.ActiveSelf());
    for (int i = 0; i < 10; ++i) runtime.Frame(0.02);
    EXPECT_TRUE(vignette.ActiveSelf()) << "fading out";
    // With the ten frames before, 0.8 s have passed since the magnet went off. The vignette object
    // is switched off once its fade is complete, not at the start of it.
    for (int i = 0; i < 30; ++i) runtime.Frame(0.02);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.0f);
    EXPECT_FALSE(vignette.ActiveSelf());
    runtime.DestroyScenes(); // the glow lets go of the fixture's magnet while it still exists
}
