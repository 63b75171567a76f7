/*
 * Feeds stick values and releases to the slingshot and checks what comes out: launch and pull
 * events, tickets left in the store, haptic pulses, the creak and the poles. Most tests share a
 * fixture that collects the events in a loaded run; the start-up guard needs a fresh world, while
 * the force formula and the pointer blocker are tested without one. A pull is a `Move` followed by
 * a release, and after a successful launch a restart is needed before the next.
 */
#include "tests/game/run/RunWorld.h"

#include "game/run/GameManager.h"
#include "game/run/SlingshotController.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using Engine::Vector2;

namespace {

class SlingshotTest : public ::testing::Test {
protected:
    // Must stay above `slingshot`, whose initializer reads the scene this world has built.
    RunTesting::RunWorld world{1};
    SlingshotController& slingshot = *world.run.slingshot;
    std::vector<SlingshotLaunchedEvent> launches;
    std::vector<Vector2> pulls;
    // Holds the subscriptions; clearing it in `TearDown` stops the listeners while the vectors
    // they write to still exist.
    std::vector<Engine::Connection> heard;

    void SetUp() override {
        heard.push_back(
            EventBus<SlingshotLaunchedEvent>::Register(this, [this](const SlingshotLaunchedEvent& e) { launches.push_back(e); }));
        heard.push_back(EventBus<SlingshotLaunchForceChangedEvent>::Register(
            this, [this](const SlingshotLaunchForceChangedEvent& e) { pulls.push_back(e.launchForce); }));
        SlingshotController::Settings settings;
        // Sets the reach to 4 sideways and 6 backwards, the factors in the expected values below.
        settings.range = {4, 6};
        slingshot.Configure(settings);
        // 20 frames of 1/60 s make about 0.33 s, more than the quarter second in which releases
        // are dropped.
        world.Frames(20); // past the start-up guard
    }
    void TearDown() override { heard.clear(); }
    void Pull(Vector2 stick) {
        slingshot.Move(stick);
        slingshot.Press(false);
    }
};

} // namespace

TEST_F(SlingshotTest, ThePullIsTheBackwardStickScaledByTheReach) {
    // The diagonal stick is longer than 1 and is cut to unit length, 0.7071 on each axis. Sideways
    // that gives 0.7071 × 0.25 × 4 = 0.7071, backwards 0.7071 × 6 = 4.243.
    slingshot.Move({1, -1});
    EXPECT_NEAR(slingshot.Direction().x, 0.7071f * 0.25f * 4, 1e-3f);
    EXPECT_NEAR(slingshot.Direction().y, -0.7071f * 6, 1e-3f);
    slingshot.Move({0, 1});
    EXPECT_EQ(slingshot.Direction(), Vector2(0, 0)) << "a forward stick does not pull";
    slingshot.Move({1, 0});
    EXPECT_EQ(slingshot.Direction(), Vector2(1, 0)) << "the sideways reach is a quarter of the range";
    // Each `Move` raised one event, the forward one included. The event carries the pull before
    // the range is applied, so a full sideways stick reads 0.25 here but 1 in `Direction`.
    ASSERT_EQ(pulls.size(), 3u);
    EXPECT_EQ(pulls.back(), Vector2(0.25f, 0));
}

TEST_F(SlingshotTest, ReleaseRules) {
    Pull({0, -0.05f}); // 0.3 of pull: too short
    EXPECT_TRUE(launches.empty());
    EXPECT_FALSE(slingshot.Launched());
    Pull({0.3f, -0.9f});
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_TRUE(launches[0].isSuccess);
    const float m = slingshot.ForceMultiplierValue();
    // The launch points against the pull on both axes: the stick's 0.3 to the right becomes -0.3 ×
    // m, and its 0.9 backwards becomes 5.4 × m forwards.
    EXPECT_NEAR(launches[0].launchForce.x, -0.3f * 0.25f * 4 * m, 1e-3f);
    EXPECT_NEAR(launches[0].launchForce.y, 0.9f * 6 * m, 1e-3f);
    Pull({0, -1});
    EXPECT_EQ(launches.size(), 1u) << "one launch until the restart";
}

TEST(SlingshotGuard, AReleaseBeforeAQuarterSecondOfGameTimeIsDropped) {
    RunTesting::RunWorld world(1, false);
    int launches = 0;
    auto heard = EventBus<SlingshotLaunchedEvent>::Register(&launches, [&](const SlingshotLaunchedEvent&) { ++launches; });
    // No frame has run yet, so this full pull is refused for its time alone; the same pull counts
    // after 20 frames.
    world.run.slingshot->Move({0, -1});
    world.run.slingshot->Release();
    EXPECT_EQ(launches, 0);
    world.Frames(20);
    world.run.slingshot->Move({0, -1});
    world.run.slingshot->Release();
    heard.Release();
    EXPECT_EQ(launches, 1);
}

TEST_F(SlingshotTest, TicketsAreCheckedAndSpentWhileTheFeatureIsActive) {
    // The free first attempt still needs a ticket in hand: with one ticket it launches and spends
    // none, with zero it is refused. Otherwise the multiplier is the price, so 3 of 5 leaves 2.
    struct Case {
        const char* name;
        bool feature;
        bool eventLevel;
        int attempts;
        int tickets;
        int multiplier;
        bool success;
        int spent;
    } cases[] = {
        {"feature off", false, false, 3, 0, 1, true, 0},       {"multiplier 3 of 5", true, false, 3, 5, 3, true, 3},
        {"first attempt free", true, false, 0, 1, 1, true, 0}, {"event level", true, true, 3, 1, 1, true, 1},
        {"no tickets", true, false, 3, 0, 1, false, 0},        {"no tickets, first attempt", true, false, 0, 0, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launches.clear();
        // A successful case blocks further launches, so each case starts from a restart.
        slingshot.Restart(*world.run.player);
        world.defaults->ticketsFeature.enabled = c.feature;
        world.defaults->level.eventActive = c.eventLevel;
        world.defaults->ticketMultiplier.current = c.multiplier;
        LocalStorage::SetInt("o_try", c.attempts);
        LocalStorage::SetInt("_sledpass", c.tickets);
        Pull({0, -1});
        // A refusal is announced as well, as an event with `isSuccess` false, and leaves
        // `Launched` false.
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].isSuccess, c.success);
        EXPECT_EQ(c.tickets - LocalStorage::GetInt("_sledpass", 0), c.spent);
        EXPECT_EQ(slingshot.Launched(), c.success);
    }
}

// Only a successful launch uses up the turn; after a refusal the next release checks the tickets
// again.
TEST_F(SlingshotTest, ARefusedLaunchCanBeRetriedWithoutARestart) {
    world.defaults->ticketsFeature.enabled = true;
    LocalStorage::SetInt("_sledpass", 0);
    Pull({0, -1});
    LocalStorage::SetInt("_sledpass", 2);
    Pull({0, -1});
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_FALSE(launches[0].isSuccess);
    EXPECT_TRUE(launches[1].isSuccess);
}

TEST(SlingshotForce, GrowsWithTheSlingshotAndTheSledLevels) {
    SlingshotController::Settings s;
    s.forceBase = 3;
    s.forceGrowthValue = 2;
    s.forceSubstepMultiplier = 0.5f;
    // Level 6 with cycles of 5: growth = g; level 8: g + 0.4 × m × g.
    EXPECT_NEAR(SlingshotController::ForceMultiplier(s, 6, 1, 5), 3 + 2 / (6 / 50.0f + 1), 1e-5f);
    // Two levels past 6 in a cycle of 5 give the 0.4, so the growth is 2 + 0.4 × 0.5 × 2 = 2.4 and
    // the result 3 + 2.4 / 1.16, about 5.07. Level 6 gives 3 + 2 / 1.12, about 4.79.
    EXPECT_NEAR(SlingshotController::ForceMultiplier(s, 8, 1, 5), 3 + (2 + 0.4f * 0.5f * 2) / (8 / 50.0f + 1), 1e-5f);
    const float level1 = SlingshotController::ForceMultiplier(s, 1, 1, 5);
    // Each sled level adds 1 to the multiplier up to level 10; level 25 gives no more than level
    // 10.
    EXPECT_NEAR(SlingshotController::ForceMultiplier(s, 1, 0, 5), level1 - 1, 1e-5f);
    EXPECT_NEAR(SlingshotController::ForceMultiplier(s, 1, 10, 5), level1 + 9, 1e-5f);
    EXPECT_NEAR(SlingshotController::ForceMultiplier(s, 1, 25, 5), level1 + 9, 1e-5f);
}

#include "engine/input/InputInstall.h"
#include "game/run/RunDefaults.h"

namespace {

// A press on a screen control must not become a pull: the blocker decides by where it began.
TEST(RunPointerInputTest, PressesOnScreenControlsAreNotPulls) {
    Engine::Runtime runtime;
    Engine::InputSettings settings;
    settings.headless = true;
    auto& input = Engine::InstallInput(runtime, settings);
    Frostmere::ActionMapStickInput stick(&input);
    int presses = 0;
    auto onStickPressed = stick.OnStickPressed().Add([&](bool pressed) { presses += pressed ? 1 : 0; });
    bool overControl = true;
    stick.SetPointerBlocker([&](Engine::Vector2) { return overControl; });

    auto press = [&](bool down) {
        // The scripted button takes effect in a frame, so each change is followed by one.
        input.Scripted().SetButton("Player/PointerPress", down);
        runtime.Frame(1.0 / 60.0);
    };
    press(true);
    press(false);
    EXPECT_EQ(presses, 0);
    overControl = false;
    press(true);
    press(false);
    EXPECT_EQ(presses, 1);
}

} // namespace

// The pull as the player feels and hears it: a pulse every tenth of a second that grows with the
// pull, the rope's creak rising in volume and pitch, and the poles jolted by an upgrade.
TEST_F(SlingshotTest, ThePullPulsesCreaksAndAnUpgradeJoltsThePoles) {
    auto& pulses = world.defaults->feedback.pulses;
    pulses.clear();
    slingshot.Move({0, -0.5f});
    // 0.25 s of pulling leaves room for two or three pulses a tenth of a second apart.
    world.Frames(10, 0.025);
    ASSERT_GE(pulses.size(), 2u);
    EXPECT_LE(pulses.size(), 3u) << "no more than one pulse a tenth of a second";
    EXPECT_NEAR(pulses[0].first, 0.5f * 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(pulses[0].second, 0.1f);
    slingshot.Move({0, -1});
    world.Frames(5, 0.025);
    // Equals the half pull's strength: 0.5 × 0.25 there, 1 × 0.25 halved here.
    EXPECT_NEAR(pulses.back().first, 0.125f, 1e-4f) << "a full pull is halved";

    Engine::GameObject* slingshotObject = &slingshot.GetGameObject();
    auto* creak = slingshotObject->GetComponent<Engine::AudioSource>();
    ASSERT_NE(creak, nullptr);
    EXPECT_GT(slingshot.LoopVolume(), 0.0f);
    // The pitch follows the volume, from 0.85 in silence to 1 at full volume.
    EXPECT_NEAR(creak->Pitch(), 0.85f + 0.15f * creak->Volume(), 1e-4f);
    slingshot.Move({0, 0});
    slingshot.Press(false);
    pulses.clear();
    world.Frames(40, 0.025);
    EXPECT_TRUE(pulses.empty()) << "no pull, no pulse";
    EXPECT_LT(creak->Volume(), 0.05f) << "the creak dies away";

    Engine::GameObject* pole = slingshotObject->FindChild("Visual/Looks/Poles/PoleL");
    ASSERT_NE(pole, nullptr);
    // Gives the jolt a tween manager to run on if the world has none, before the upgrade sets it
    // off.
    if (!world.runtime->GetSystem<Engine::TweenManager>()) world.runtime->AddSystem<Engine::TweenManager>(*world.runtime);
    world.defaults->upgrades.SetLevel(UpgradeType::Slingshot, 2, false);
    world.Frames(2, 0.02);
    EXPECT_GT(std::abs(Engine::Math::ToEulerDegrees(pole->GetTransform().LocalRotation()).z), 0.1f) << "jolted";
    // 0.44 s after the upgrade the poles must have swung back.
    world.Frames(20, 0.02);
    EXPECT_LT(std::abs(Engine::Math::ToEulerDegrees(pole->GetTransform().LocalRotation()).z), 0.01f) << "upright again";
}
