// The rider's own scope and the power-ups the shipped levels place, in the whole game: the rider
// launched on a real level and pushed through a magnet and a rocket booster.
#include "engine/core/GameObject.h"
#include "game/run/collectables/CollectableEvents.h"
#include "game/run/collectables/CollectablesService.h"
#include "game/run/collectables/CurrencyCollectableComboService.h"
#include "game/run/collectables/MagnetCollectable.h"
#include "game/run/collectables/BoosterCollectable.h"
#include "game/run/mechanics/PlayerCollectableCollectorSystem.h"
#include "game/run/mechanics/PlayerLifetimeScope.h"
#include "game/run/mechanics/PlayerMagnetSystem.h"
#include "game/run/player/modules/PlayerBoosterModule.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "ComposedWorld.h"

#include <gtest/gtest.h>

namespace {

using namespace Frostmere;
using CompositionTest::ComposedWorld;
using Engine::Vector3;
namespace Collectables = Runtime::Features::Collectables;
namespace Mechanics = Runtime::Features::Player::Mechanics;

// Launches the composed game, loads a shipped level and runs frames until an event counter or a
// system's state shows that a pickup has worked. The helpers find the game scene by name, the
// rider's own container through its scope component, and a pickup by its path in the level. Event
// listeners are registered before the rider is launched, so nothing raised during the ride is
// missed. The counters they write are locals declared ahead of the connections, and so outlive
// them.
class RiderPickups : public ComposedWorld {
protected:
    Engine::Scene* GameScene() { return runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName); }
    // Gives null when the scene holds no such scope, which lets the first test assert on it before
    // resolving anything.
    Engine::Container* RiderScope() {
        auto* scope = GameScene()->FindComponent<Runtime::Features::Player::PlayerLifetimeScope>(true);
        return scope ? scope->GetContainer() : nullptr;
    }
    // The name is taken under the level's Pickups node, so "Magnet_1" is looked up as
    // "Pickups/Magnet_1".
    Engine::GameObject& Pickup(const char* level, const char* name) {
        Engine::GameObject* pickup = Level(level)->Find(std::string("Pickups/") + name);
        EXPECT_NE(pickup, nullptr) << name << " on " << level;
        return *pickup;
    }
};

// The registry of live pickups is the game's core service, and the rider's own scope holds the
// collector and the magnet that take from it; the game scene's own pair gets no configuration and
// never acts.
TEST_F(RiderPickups, TheRidersOwnScopeTakesTheLevelsPickupsFromTheGamesRegistry) {
    Launch();
    LoadLevel("level_1");
    Engine::Container* rider = RiderScope();
    ASSERT_NE(rider, nullptr) << "the rider's scope is built";
    auto& registry = container->Resolve<Collectables::CollectablesService>();
    // Addresses are compared because equal contents would not do: with two registries a level
    // could register its pickup in one while the rider's collector looked in the other.
    EXPECT_EQ(&container->Resolve<Collectables::ICollectablesService>(), &registry);
    EXPECT_EQ(&rider->Resolve<Collectables::ICollectablesService>(), &registry);
    container->Resolve<Collectables::CurrencyCollectableComboService>();
    // A missing component and one that is not a CollectableBase both give null here, so one assert
    // covers both. The registry is then searched by this base pointer.
    auto* magnet = dynamic_cast<Collectables::CollectableBase*>(
        Pickup("level_1", "Magnet_1").GetComponent<Runtime::Features::Magnet::MagnetCollectable>());
    ASSERT_NE(magnet, nullptr) << "the level's magnet is the run's pickup";
    EXPECT_TRUE(registry.Collectables().count(magnet)) << "the level registered it with the game's registry";

    auto& collector = rider->Resolve<Mechanics::PlayerCollectableCollectorSystem>();
    auto& idle = container->Resolve<Mechanics::PlayerCollectableCollectorSystem>();
    // The two collectors have to be different objects, or the opposite expectations below could
    // not both hold.
    ASSERT_NE(&collector, &idle);
    EXPECT_TRUE(collector.Config().has_value()) << "its facade handed over the configuration";
    EXPECT_FALSE(idle.Config().has_value());
    EXPECT_FALSE(collector.IsActive()) << "only while the run is in play";
    LaunchRider();
    EXPECT_TRUE(collector.IsActive());
    EXPECT_FALSE(idle.IsActive());
    EXPECT_FALSE(rider->Resolve<Mechanics::PlayerMagnetSystem>().IsActive()) << "the magnet waits for its pickup";
}

// Level 1's magnet: the rider takes it, the magnet switches on and pulls the coin line ahead into
// the rider, and the next run starts without it.
TEST_F(RiderPickups, TheMagnetOnTheHillPullsTheCoinsAheadUntilTheRunEnds) {
    Launch();
    LoadLevel("level_1");
    std::vector<bool> states;
    int pulled = 0, taken = 0;
    Engine::Connection magnetHeard = EventBus<PlayerMagnetStateChangedEvent>::Register(
        &states, [&states](const PlayerMagnetStateChangedEvent& e) { states.push_back(e.IsActive); });
    Engine::Connection coinsHeard = EventBus<CurrencyCollectableCollectedEvent>::Register(
        &pulled, [&](const CurrencyCollectableCollectedEvent& e) {
            // Other currencies, and events without one, are left out. taken counts the coins
            // however they were collected and serves the failure message; pulled counts the ones
            // flagged useAltAudio, which the test takes as the mark of the magnet.
            if (!e.currency || e.currency->ID() != "_coins") return;
            ++taken;
            if (e.useAltAudio) ++pulled;
        });
    Engine::GameObject& pickup = Pickup("level_1", "Magnet_1");
    auto& magnet = RiderScope()->Resolve<Mechanics::PlayerMagnetSystem>();

    LaunchRider();
    // The rider is aimed 0.8 below the pickup's position: a pickup at height 5 gives a target at
    // 4.2.
    PushRiderAt(pickup.GetTransform().Position() - Vector3(0, 0.8f, 0), 3, 10);
    ASSERT_TRUE(FramesUntil([&] { return magnet.IsActive(); }, 60)) << "the rider never took the magnet";
    // The whole sequence is compared, so a second switch-on event would fail here as well as a
    // missing one.
    EXPECT_EQ(states, std::vector<bool>{true});
    EXPECT_TRUE(pickup.GetComponent<Runtime::Features::Magnet::MagnetCollectable>()->IsCollected());
    ASSERT_TRUE(FramesUntil([&] { return pulled >= 3; }, 240)) << "the coins ahead were not pulled in (taken " << taken << ")";

    manager->Restart(false, true);
    // A few frames let the restart run through before the magnet's state is read.
    Frames(5);
    EXPECT_FALSE(magnet.IsActive());
    EXPECT_EQ(states.back(), false) << "the next run starts without the magnet";
}

// Level 2's rocket booster fires a boost at the pickup's level, and the rider's own charges stay.
TEST_F(RiderPickups, TheBoosterOnTheHillFiresABoostWithoutSpendingTheRidersCharges) {
    Launch();
    LoadLevel("level_2");
    Engine::GameObject& pickup = Pickup("level_2", "Booster_1");
    auto* booster = pickup.GetComponent<Collectables::BoosterCollectable>();
    ASSERT_NE(booster, nullptr);
    EXPECT_EQ(booster->Level(), 3);
    int boosts = 0;
    Engine::Connection heard = EventBus<BoosterStateChangedEvent>::Register(&boosts,
                                                                            [&boosts](const BoosterStateChangedEvent& e) {
                                                                                // Changes to other states are ignored, so the
                                                                                // boost's end does not count as another boost.
                                                                                if (e.state == BoosterState::Active) ++boosts;
                                                                            });
    auto* module = GameScene()->FindComponent<Player::Modules::PlayerBoosterModule>(true);
    ASSERT_NE(module, nullptr);

    LaunchRider();
    // Read after the launch, so that whatever the launch does to the charges is already in the
    // baseline.
    const int charges = module->Charges();
    PushRiderAt(pickup.GetTransform().Position() - Vector3(0, 0.8f, 0), 3, 10);
    auto speed = [&] { return glm::length(manager->GetPlayerController()->Rigidbody()->Velocity()); };
    float before = 0;
    // before keeps the speed from just ahead of the latest frame. If the boost fires in the frame
    // run at i = 7, the loop stops with the speed read at the start of that pass, and the
    // difference checked below spans that one frame.
    for (int i = 0; i < 60 && boosts == 0; ++i) {
        before = speed();
        Frames(1);
    }
    ASSERT_EQ(boosts, 1) << "the rider never took the booster";
    EXPECT_TRUE(module->IsBoosting());
    EXPECT_EQ(module->Charges(), charges) << "a pickup's boost is free";
    EXPECT_TRUE(booster->IsCollected());
    EXPECT_GT(speed() - before, 0.5f) << "the boost's kick (a frame of the slope alone adds a few cm/s)";
}

} // namespace
