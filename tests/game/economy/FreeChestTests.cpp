// The free chest's cooldown across restarts with the clock moved on: first start, take-over,
// claim, the ready report and the claim that the game lost while its chest was on the stage.
#include "game/economy/chests/PendingChest.h"
#include "game/economy/freechests/FreeChestService.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/timers/Timer.h"
#include "game/shell/timers/TimersManager.h"

#include "ChestTestSupport.h"
#include "game/shell/ShellTestSupport.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::FreeChests;

namespace {

struct Analytics final : IFreeChestAnalytics {
    bool ready = false;
    int readyEvents = 0, collected = 0;
    bool IsReady() const override { return ready; }
    void ChestReady() override { ++readyEvents; }
    void RewardCollected() override { ++collected; }
};

class FreeChest : public ::testing::Test {
protected:
    FreeChest() : clock(DateTime::FromParts(2024, 3, 10, 12, 0, 0)) { GameTime::Reload(); }
    ~FreeChest() override {
        service.reset();
        timers.Drop();
        GameTime::Reload();
    }
    // The game stops (timers as last saved), the clock runs on, the game starts again.
    void Restart(double closedSeconds) {
        service.reset();
        stage.reset();
        timers.Drop();
        storage.Reopen();
        clock.Advance(closedSeconds);
        Start();
    }
    void Start() {
        stage = std::make_unique<ChestTest::Stage>();
        service = std::make_unique<FreeChestService>(
            FreeChestConfig{900, &stage->chest}, *stage->service, [this](float s) { giftTimes.push_back(s); }, analytics,
            *timers);
        service->Initialize();
    }
    void Pass(double seconds) {
        clock.Advance(seconds);
        timers->Pass();
    }

    ShellTest::TempStorage storage;
    ShellTest::FakeClock clock;
    ShellTest::TestTimers timers;
    Analytics analytics;
    std::vector<float> giftTimes;
    std::unique_ptr<ChestTest::Stage> stage;
    std::unique_ptr<FreeChestService> service;
};

TEST_F(FreeChest, AFreshInstallWaitsOneCooldownAndTheCooldownOutlivesARestart) {
    Start();
    ASSERT_TRUE(service->GetActiveTimer());
    EXPECT_FALSE(service->IsReady());
    EXPECT_NEAR(service->GetActiveTimer()->SecondsRemaining(), 900, 1);
    EXPECT_NEAR(giftTimes.back(), 900, 1);
    EXPECT_TRUE(LocalStorage::GetBool(FreeChestService::INIT_KEY, false));
    Restart(600);
    EXPECT_NEAR(service->GetActiveTimer()->SecondsRemaining(), 300, 1);
    EXPECT_FALSE(service->IsReady());
    Restart(301);
    EXPECT_TRUE(service->IsReady());
}

TEST_F(FreeChest, AnExistingInstallWithoutAStoredCooldownIsReadyAtOnce) {
    LocalStorage::SetBool(FreeChestService::INIT_KEY, true);
    Start();
    EXPECT_TRUE(service->IsReady());
}

TEST_F(FreeChest, AClaimOpensTheChestAndStartsTheNextCooldownAtOnce) {
    Start();
    service->Claim(); // not ready: nothing
    EXPECT_FALSE(stage->service->IsOpen());
    Pass(900);
    ASSERT_TRUE(service->IsReady());
    EXPECT_EQ(giftTimes.back(), 0); // no gift notice left pointing at the past
    service->Tick();
    EXPECT_EQ(analytics.readyEvents, 0); // analytics not ready yet
    analytics.ready = true;
    service->Tick();
    service->Tick();
    EXPECT_EQ(analytics.readyEvents, 1);

    service->Claim();
    EXPECT_TRUE(stage->service->IsOpen());
    EXPECT_FALSE(service->IsReady());
    EXPECT_NEAR(service->GetActiveTimer()->SecondsRemaining(), 900, 1);
    EXPECT_EQ(Runtime::Features::Chests::PendingChest::Read()->reason, "free_chest");
    stage->service->GetReward("btn_continue", "Regular Chest", "regular_chest").Forget();
    EXPECT_EQ(analytics.collected, 1);
}

TEST_F(FreeChest, AClaimLostBeforeItsCooldownStartedStartsItWithTheChestShownAgain) {
    LocalStorage::SetBool(FreeChestService::INIT_KEY, true);
    Start();
    ASSERT_TRUE(service->IsReady());
    // The game died between the stored pending chest and the saved cooldown.
    Runtime::Features::Chests::PendingChest::Write({"regular_chest", "free_chest"});
    Restart(5);
    EXPECT_FALSE(service->IsReady());
    EXPECT_TRUE(stage->service->ShowPending());
}

} // namespace
