// The reward screen's debug component: its actions reach the screen, the queue and the chest,
// and the show-the-queue actions stay quiet when nothing waits.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "game/devtools/RewardScreenPopupDebug.h"
#include "game/economy/rewards/ui/RewardScreenPopup.h"
#include "tests/game/economy/RewardTestSupport.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using namespace RewardTest;
using Frostmere::Runtime::Cheats::RewardScreenPopupDebug;

namespace {

// Runs the debug component's actions against a reward controller and records what comes out.
// Screen stands in for both the reward screen and the chest preview, so one object collects the
// requests and the chest calls. Groups queued through the road service are taken up by the
// controller, whose callbacks on the request move it forward, and the gem balance shows what was
// granted.
struct Screen final : IRewardScreen, Runtime::Features::Rewards::IRewardChestPreview {
    std::vector<RewardScreenRequest> shown;
    // While false, a shown request stays open and its callbacks never run. When true, they run
    // inside Show, so a whole queue can finish in one call.
    bool autoClose = false;
    std::vector<std::pair<std::string, bool>> chest;
    void Show(RewardScreenRequest request) override {
        // Recorded before the callbacks run, so a nested Show appends after it. The callbacks are
        // called on the parameter, which stays valid even if the vector grows.
        shown.push_back(request);
        if (!autoClose) return;
        if (request.onGrantedAnimationFinished) request.onGrantedAnimationFinished();
        if (request.onClosed) request.onClosed();
    }
    // A skin is stored with false and so looks like an animation that does not loop. Only the name
    // tells them apart.
    void SetChestSkin(const std::string& name) override { chest.push_back({name, false}); }
    void PlayChestAnimation(const std::string& name, bool loop) override { chest.push_back({name, loop}); }
};

struct NoFlyUp final : Runtime::Features::Rewards::IRewardFlyUpFade {
    // Reports success at once, so nothing waits for an animation.
    void Play(const std::vector<RewardEntry>&, const FlyUpRequest&, std::function<void(bool)> done) override { done(true); }
};

class RewardDebug : public ::testing::Test {
protected:
    RewardDebug() {
        Frostmere::LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(dir.Path() / "prefs.db"));
        debug = &scene.CreateObject("RewardPopup").AddComponent<RewardScreenPopupDebug>();
        // The screen is passed twice, once for each interface it implements.
        debug->Construct(controller, road.service, screen, screen);
    }
    // The body runs before the members are destroyed, so the store is released from LocalStorage
    // while its directory still exists.
    ~RewardDebug() override { Frostmere::LocalStorage::SetStore(nullptr); }
    // A queue that cannot be loaded counts as 0.
    std::size_t Queued() {
        auto q = road.service.LoadPendingRewards();
        return q ? q->Rewards.size() : 0;
    }

    TestSupport::TempDir dir;
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.Scenes().CreateScene("game");
    Road road;
    Screen screen;
    NoFlyUp flyUp;
    Runtime::Features::Rewards::RewardGranterController controller{road.service, screen, flyUp, *road.skins};
    RewardScreenPopupDebug* debug = nullptr;
};

} // namespace

TEST_F(RewardDebug, WithNothingMockedOrQueuedTheQueueActionsShowNothingAndNeverFinish) {
    EXPECT_TRUE(debug->IsPlaying());
    debug->TestGrantRewardsShowAsync();
    debug->TestGrantRewardsShowWithCallback();
    debug->TestCheckPendingRewards();
    EXPECT_TRUE(screen.shown.empty());
    EXPECT_EQ(debug->AsyncFinishedCount(), 0);
}

TEST_F(RewardDebug, TheMockGroupIsShownDirectlyWithoutTouchingTheQueue) {
    debug->mockRewards = Runtime::Cheats::DefaultMockRewards();
    // Puts one reward in the queue, so that the count of 1 below proves the action left it alone.
    road.service.SavePendingRewards(Group({Entry(RewardType::Gems, 2)}), nullptr);
    debug->TestShowWithMockRewards();
    ASSERT_EQ(screen.shown.size(), 1u);
    const auto& shown = screen.shown[0];
    EXPECT_TRUE(shown.isChest);
    EXPECT_EQ(shown.chestType, ChestType::Chest5);
    EXPECT_EQ(shown.remainingCount, 2);
    EXPECT_EQ(shown.rewards.size(), 3u);
    // With no callbacks, closing this popup cannot grant anything or move a queue on.
    EXPECT_FALSE(shown.onClosed || shown.onGrantedAnimationFinished || shown.skin);
    EXPECT_EQ(Queued(), 1u);
    EXPECT_EQ(road.gems.Value(), 0) << "nothing granted";
}

TEST_F(RewardDebug, QueuedMockGroupsRunThroughTheControllerAndTheChestFollowsByName) {
    debug->mockRewards = {Group({Entry(RewardType::Gems, 3)}), Group({Entry(RewardType::Gems, 4)})};
    debug->TestGrantRewards();
    EXPECT_EQ(Queued(), 2u);
    EXPECT_TRUE(screen.shown.empty()) << "queuing shows nothing";
    screen.autoClose = true;
    // Queues the two mock groups a second time before showing, so four groups run: 3 + 4 + 3 + 4 =
    // 14 gems.
    debug->TestGrantRewardsShowAsync();
    EXPECT_EQ(road.gems.Value(), 2 * (3 + 4)) << "both queuings granted, each once";
    EXPECT_EQ(Queued(), 0u);
    EXPECT_EQ(debug->AsyncFinishedCount(), 1);
    const auto queued = road.service.LoadPendingRewards();
    EXPECT_FALSE(queued);

    debug->TestChestSkinChest1();
    debug->TestChestSkinChest5();
    debug->TestChestAnimClosedStatic();
    debug->TestChestAnimNextReward();
    // Only "closed_static" loops, and the calls must arrive in this order.
    EXPECT_EQ(screen.chest, (std::vector<std::pair<std::string, bool>>{
                                {"chest1", false}, {"chest5", false}, {"closed_static", true}, {"next_reward", false}}));
}
