#include "game/run/RunDefaults.h"
#include "game/run/collectables/CollectableEvents.h"
#include "game/run/player/modules/PlayerBoosterModule.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/run/GameManager.h"
#include "game/run/player/PlayerController.h"
#include "tests/game/run/RunWorld.h"

#include "engine/core/Connection.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Frostmere;
using namespace Frostmere::Player::Modules;

namespace {

struct DoubleBooster final : IConsumableBoosterService {
    bool active = false;
    bool IsDoubleBoosterActive() const override { return active; }
};

// A booster module on its own: no rider, so only its rules run.
struct Booster {
    MemoryRunUpgrades upgrades;
    DoubleBooster perk;
    PlayerBoosterModule module;
    std::vector<BoosterState> states;

    explicit Booster(int level) {
        upgrades.SetLevel(UpgradeType::Booster, level);
        module._baseDuration = 2.0f;
        module._durationGrowthRate = 0.5f;
        module._baseForce = 10.0f;
        module._forceGrowthRate = 4.0f;
        module._upgradeDegradationFactor = 0.9f;
        module.Configure(&upgrades, &perk);
        heard.push_back(EventBus<BoosterStateChangedEvent>::Register(this, &Booster::OnState));
        module.OnInit();
        states.clear();
    }
    ~Booster() {
        heard.clear();
        module.OnDestroy();
    }
    void OnState(const BoosterStateChangedEvent& e) { states.push_back(e.state); }
    // Physics steps until the boost is over; the steps that pushed.
    int RunOut() {
        int pushes = 0;
        for (int i = 0; i < 1000 && module.Step(0.02f) > 0; ++i) ++pushes;
        return pushes;
    }
    std::vector<Engine::Connection> heard;
};

} // namespace

TEST(Booster, DurationAndForceGrowWithTheUpgradeLevel) {
    Booster b(1);
    struct Case {
        int level;
        float duration, force;
    } cases[] = {
        {0, 2.0f, 10.0f},
        {1, 2.0f + 1 * 0.5f * 0.9f, 10.0f + 1 * 4.0f * 0.9f},
        {3, 2.0f + 3 * 0.5f * 0.729f, 10.0f + 3 * 4.0f * 0.729f},
        {10, 2.0f + 10 * 0.5f * 0.34867844f, 10.0f + 10 * 4.0f * 0.34867844f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(b.module.CalculateDuration(c.level), c.duration, 1e-4f) << c.level;
        EXPECT_NEAR(b.module.CalculateForce(c.level), c.force, 1e-4f) << c.level;
    }
    // The push weakens at speed and halves in the air.
    b.upgrades.SetLevel(UpgradeType::Booster, 0);
    const float f = b.module.CalculateForce(0);
    EXPECT_NEAR(b.module.ForceAt(20, true), f, 1e-4f);
    EXPECT_NEAR(b.module.ForceAt(20, false), 0.5f * f, 1e-4f);
    EXPECT_NEAR(b.module.ForceAt(60, true), f * (0.5f + 0.5f / 30.0f), 1e-4f);
    EXPECT_NEAR(b.module.ForceAt(40, true), 0.55f * f, 1e-4f);
}

TEST(Booster, OneChargeALaunchTwoWithThePerk) {
    for (bool perk : {false, true}) {
        Booster b(3);
        b.perk.active = perk;
        b.module.OnLaunch({});
        const int charges = perk ? 2 : 1;
        EXPECT_EQ(b.module.Charges(), charges);
        for (int used = 1; used <= charges; ++used) {
            b.module.Boost();
            EXPECT_EQ(b.module.State(), BoosterState::Active);
            EXPECT_NEAR(b.module.BoostTimeLeft(), b.module.CalculateDuration(3), 1e-5f);
            const int pushes = b.RunOut();
            EXPECT_NEAR(pushes * 0.02f, b.module.CalculateDuration(3), 0.021f);
            EXPECT_EQ(b.module.State(), used == charges ? BoosterState::Ended : BoosterState::Available);
        }
        b.module.Boost(); // nothing left
        EXPECT_EQ(b.module.State(), BoosterState::Ended);
        EXPECT_EQ(b.module.Uses(), charges);
        // A pickup still boosts, free, at its own level.
        EventBus<Runtime::Features::Collectables::BoosterCollectableEvent>::Raise({SerializableGuid(1, 2, 3, 4), 5});
        EXPECT_EQ(b.module.State(), BoosterState::Active);
        EXPECT_NEAR(b.module.BoostTimeLeft(), b.module.CalculateDuration(5), 1e-5f);
        b.RunOut();
        EXPECT_EQ(b.module.State(), BoosterState::Ended);
        EXPECT_EQ(b.module.Charges(), 0);
    }
}

TEST(Booster, LevelZeroIsUnavailableButAPickupStillBoosts) {
    Booster b(0);
    b.module.OnLaunch({});
    EXPECT_EQ(b.module.State(), BoosterState::Unavailable);
    b.module.Boost();
    EXPECT_EQ(b.module.Uses(), 0);
    b.module.UseBoosterAtLevel(3, false);
    EXPECT_EQ(b.module.State(), BoosterState::Active);
    b.RunOut();
    EXPECT_EQ(b.module.State(), BoosterState::Unavailable);
    EXPECT_EQ(b.states, (std::vector<BoosterState>{BoosterState::Unavailable, BoosterState::Active,
                                                   BoosterState::Unavailable}));
}

TEST(Booster, InputOutsideARunSpendsNothingAndCountsNoUse) {
    Booster b(2);
    b.module.Boost(true); // in the menu, before any launch
    EXPECT_EQ(b.module.State(), BoosterState::Available);
    EXPECT_EQ(b.module.UsesPerSession(), 0);
    b.module.OnLaunch({});
    b.module.OnStop();
    b.module.Boost(true); // after the stop
    EXPECT_EQ(b.module.Charges(), 1);
    EXPECT_EQ(b.module.UsesPerSession(), 0);
    b.module.OnRestart();
    b.module.Boost();
    EXPECT_EQ(b.module.UsesPerSession(), 0);
    EXPECT_EQ(b.module.State(), BoosterState::Available);
}

TEST(Booster, ACrashOrAStopEndsThePushAtOnce) {
    for (bool crash : {true, false}) {
        Booster b(2);
        b.module.OnLaunch({});
        b.module.Boost();
        for (int i = 0; i < 5; ++i) EXPECT_GT(b.module.Step(0.02f), 0.0f);
        if (crash) b.module.OnCrash();
        else b.module.OnStop();
        EXPECT_EQ(b.module.State(), BoosterState::Ended);
        EXPECT_FLOAT_EQ(b.module.Step(0.02f), 0.0f);
        EXPECT_EQ(b.RunOut(), 0);
    }
}

TEST(Booster, TheRidersBoostPushesTheSledForward) {
    // Two identical rides; only one of them boosts.
    float speeds[2] = {0, 0};
    for (int boosted = 0; boosted < 2; ++boosted) {
        RunTesting::RunWorld world;
        PlayerBoosterModule* booster = nullptr;
        ASSERT_TRUE(world.run.player->TryGetModule(booster));
        EXPECT_EQ(booster->State(), BoosterState::Available);
        world.run.gameManager->SetState(GameState::Slingshot, false);
        EventBus<SlingshotLaunchedEvent>::Raise(SlingshotLaunchedEvent(true, {0, 6}));
        ASSERT_EQ(world.run.gameManager->GetGameState(), GameState::Play);
        world.Frames(30);
        if (boosted) world.input->Scripted().SetButton("Player/Boost", true);
        world.Frames(30);
        EXPECT_EQ(booster->Uses(), boosted);
        speeds[boosted] = world.run.player->Velocity().z;
    }
    EXPECT_GT(speeds[1], speeds[0] + 1.0f);
}
