/*
 * Tests the event pass in three layers: the service's rules for points and claims, the reading and
 * writing of its stored record, and the controller across windows and restarts. The Core tests
 * call the service directly over a record in memory. The Pass tests build a controller with
 * NewSession, open a window, feed it points with Earn and move the device clock to reach the
 * window's end. Purchases and spending arrive as events on the bus, and results are read from the
 * service, the storage, the reward queue and the fake screens.
 */
#include "FestivalTestSupport.h"

using namespace FestivalTest;

namespace {

// The service alone, over a record in memory.
struct Core : ::testing::Test {
    // The first list holds the point thresholds of the tiers, the second the videos each tier's
    // premium reward needs. The 0 for tier 1 means it has no video path.
    EventPassRemoteData remote = Track({100, 250, 500}, {3, 0, 2});
    EventPassConfig config;
    Memory memory;
    EventPassService service{config, memory};
    Core() {
        config._instanceId = "farm_fest1";
        // Hands out a pointer to the member, so a test that assigns remote changes the track the
        // service reads without another Initialize. The instance id and this source are set before
        // Initialize runs.
        config._remoteSource = [this] { return &remote; };
        service.Initialize();
    }
};

TEST_F(Core, TiersAndProgressFollowTheThresholds) {
    struct Case {
        int points, tier;
        float fraction;
    };
    // The tier is the highest threshold reached, or -1 below the first. Each tier fills an equal
    // third of the bar however many points it spans: 175 is halfway from 100 to 250, so the bar
    // stands at 1/3 + 1/2 * 1/3 = 0.5.
    for (const Case& c : {Case{0, -1, 0.0f}, Case{100, 0, 1.0f / 3}, Case{175, 0, 0.5f},
                          Case{499, 1, 2.0f / 3 + 249.0f / 250 / 3}, Case{500, 2, 1.0f}}) {
        EXPECT_EQ(service.CalculateTierIndex(c.points), c.tier) << c.points;
        EXPECT_NEAR(service.CalculateProgressFraction(c.points), c.fraction, 1e-5) << c.points;
    }
    std::vector<int> reached;
    auto sub = service.OnTierReached().Add([&](int t) { reached.push_back(t); });
    // One call can cross several tiers, and each is reported: 300 points reach tiers 0 and 1. The
    // next 1000 are cut off at 500 and reach tier 2, and the negative amount changes nothing.
    service.AddPoints(300);
    service.AddPoints(1000);
    service.AddPoints(-5);
    EXPECT_EQ(service.Points(), 500) << "points stop at the last threshold";
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(memory.state->Points, 500) << "saved before the events";

    remote = Track({100, 100});
    EXPECT_EQ(service.CalculateTierIndex(100), 1) << "two equal thresholds fill together";
    // A track without tiers has nothing to reach, so the tier is -1 and the bar counts as full
    // instead of dividing by zero tiers.
    remote = {};
    EXPECT_EQ(service.CalculateTierIndex(7), -1);
    EXPECT_EQ(service.CalculateProgressFraction(7), 1.0f);
}

TEST_F(Core, ClaimsNeedTheTierAndPremiumNeedsTheLane) {
    // 260 points pass 100 and 250 but not 500, so tiers 0 and 1 are reached and tier 2 is not,
    // with or without premium.
    service.AddPoints(260);
    EXPECT_TRUE(service.TryClaimFree(1));
    EXPECT_FALSE(service.TryClaimFree(1)) << "once";
    EXPECT_FALSE(service.TryClaimFree(2)) << "not reached";
    EXPECT_FALSE(service.TryClaimFree(-1));
    EXPECT_FALSE(service.TryClaimPremium(0, false)) << "no premium yet";
    service.UnlockPremium();
    // The second argument is kept with the claim as the tier's skin grant, which
    // IsPremiumSkinGranted reads back.
    EXPECT_TRUE(service.TryClaimPremium(0, true));
    EXPECT_TRUE(service.IsPremiumSkinGranted(0));
    EXPECT_FALSE(service.IsPremiumClaimable(2));
}

TEST_F(Core, VideosUnlockPremiumOneTierAtATimeUpToTheFirstTierWithoutThem) {
    service.AddPoints(500);
    EXPECT_EQ(service.NextRvPremiumTier(), 0);
    EXPECT_FALSE(service.AddPremiumRv(2)) << "only the next tier";
    // Tier 0 asks for three videos, so the third one unlocks it. Tier 2 also has a video count,
    // but it lies behind tier 1 and is not offered.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(service.AddPremiumRv(0));
    EXPECT_TRUE(service.IsPremiumTierUnlocked(0));
    EXPECT_EQ(service.NextRvPremiumTier(), -1) << "tier 1 has no video path, so the path stops for good";
    // The tier unlocked by videos can be claimed while the premium lane as a whole is still
    // locked.
    EXPECT_TRUE(service.TryClaimPremium(0, false));
    service.UnlockPremium();
    EXPECT_EQ(service.NextRvPremiumTier(), -1);
}

TEST_F(Core, ANewWindowKeepsOnlyTheCycleNumber) {
    // The fixture has already initialized the service over an empty record, so this state is put
    // into memory first and Initialize is called again to load it.
    memory.state = EventPassState{};
    memory.state->EventCycleNumber = 4;
    memory.state->Points = 90;
    memory.state->ClaimedFreeTierIndices = {0};
    service.Initialize();
    service.ResetForNewEvent(10, 20);
    EXPECT_EQ(service.EventCycleNumber(), 5);
    EXPECT_EQ(service.Points(), 0);
    EXPECT_TRUE(service.GetState().ClaimedFreeTierIndices.empty());
    EXPECT_EQ(service.EventStartTimestamp(), 10);
}

// A stored record is read defensively: what is out of range is clamped or dropped, never trusted.
TEST(EventPassRecord, BadTextIsClampedOrRefused) {
    // Text that is not JSON and JSON that is not an object both give no record at all, while a bad
    // field inside an object costs only that field.
    EXPECT_FALSE(EventPassLocalStorage::Parse("not json"));
    EXPECT_FALSE(EventPassLocalStorage::Parse("[1,2]"));
    const auto s = EventPassLocalStorage::Parse(
        R"({"Points":-40,"ClaimedFreeTierIndices":[0,0,-3,"x",5000,2],"PremiumRvWatched":[-1,9999999,2.5,1],
            "EventStartTimestamp":-7,"EventEndTimestamp":99999999999999999999,"EventCycleNumber":1e40,"PremiumUnlocked":1})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Points, 0);
    // Claimed tiers form a set of indices, so a bad or repeated entry can simply be dropped: of 0,
    // 0, -3, "x", 5000 and 2 only 0 and 2 remain.
    EXPECT_EQ(s->ClaimedFreeTierIndices, (std::vector<std::int32_t>{0, 2}));
    // Here the position is the tier, so a bad entry has to become 0 in place. Dropping -1 or 2.5
    // would shift the counts after them onto the wrong tiers. The oversized count is cut to the
    // limit.
    EXPECT_EQ(s->PremiumRvWatched, (std::vector<std::int32_t>{0, EventPassLocalStorage::MaxVideosPerTier, 0, 1}));
    EXPECT_EQ(s->EventStartTimestamp, 0);
    // A number too large for its field becomes 0 rather than the largest value, so a broken end
    // time cannot keep a window open.
    EXPECT_EQ(s->EventEndTimestamp, 0);
    EXPECT_EQ(s->EventCycleNumber, 0);
    EXPECT_FALSE(s->PremiumUnlocked) << "only a real true";
    EventPassState full;
    full.InstanceId = "x";
    full.Points = 7;
    full.ClaimedPremiumTierIndices = {1, 0};
    full.EventEndTimestamp = 123;
    full.EndedEventSent = true;
    // The claimed tiers 1, 0 come back in the same order: the record is not sorted on the way
    // through.
    EXPECT_EQ(EventPassLocalStorage::Parse(EventPassLocalStorage::ToJson(full)), full);
    // A record as earlier builds stored it reads in full and is written back byte for byte.
    const std::string stored =
        R"({"InstanceId":"farm_fest1","Points":120,"PremiumUnlocked":true,"ClaimedFreeTierIndices":[0,2],"ClaimedPremiumTierIndices":[1],)"
        R"("PremiumRvWatched":[0,3],"SkinGrantedPremiumTierIndices":[],"EventStartTimestamp":639000000000000000,)"
        R"("EventEndTimestamp":639100000000000000,"EventCycleNumber":2,"FinishAcknowledged":false,"HasSeenIntroPopup":true,)"
        R"("HasShownCompletionPopup":false,"RunsStarted":7,"EndedEventSent":false})";
    const auto old = EventPassLocalStorage::Parse(stored);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->InstanceId, "farm_fest1");
    EXPECT_EQ(old->Points, 120);
    EXPECT_EQ(old->ClaimedFreeTierIndices, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(old->PremiumRvWatched, (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(old->EventEndTimestamp, 639100000000000000);
    EXPECT_TRUE(old->HasSeenIntroPopup);
    EXPECT_EQ(old->RunsStarted, 7);
    // Compares the text itself, so the order of the keys matters, and empty lists and false flags
    // must be written out too.
    EXPECT_EQ(EventPassLocalStorage::ToJson(*old), stored);
}

TEST_F(Pass, AWindowOpensOnceAndItsEndMovesWithTheGate) {
    NewSession();
    OpenWeek();
    ASSERT_TRUE(controller->IsEventActive(Id));
    EXPECT_EQ(Service().EventCycleNumber(), 1);
    EXPECT_EQ(screens.shown, (std::vector<std::string>{"FarmFestIntroRewards:auto"}));
    Earn(120);
    // StartWindow on a running window moves its end but starts no new cycle, so the 120 points
    // stay.
    controller->StartWindow(Id, At("2026-03-02T00:00:00Z"), At("2026-03-10T00:00:00Z"));
    EXPECT_EQ(Service().EventEndTimestamp(), At("2026-03-10T00:00:00Z").Ticks());
    EXPECT_EQ(Service().Points(), 120) << "the same window goes on";

    NewSession(); // a restart resumes the stored window
    EXPECT_TRUE(controller->IsEventActive(Id));
    EXPECT_EQ(Service().Points(), 120);
    EXPECT_EQ(screens.shown.size(), 0u) << "the intro once a window";

    // The next week: a new cycle with nothing carried over.
    device.Advance(8 * 86400.0);
    NewSession();
    ASSERT_FALSE(screens.ended.empty()) << "the window ended while the game was closed";
    EXPECT_EQ(screens.ended.front(), "FarmFest");
    // The finished window is acknowledged first; StartWindow with the next week's dates then opens
    // cycle 2 with 0 points and shows the intro again.
    controller->AcknowledgeFinish(Id);
    controller->StartWindow(Id, At("2026-03-09T00:00:00Z"), At("2026-03-16T00:00:00Z"));
    EXPECT_EQ(Service().EventCycleNumber(), 2);
    EXPECT_EQ(Service().Points(), 0);
    EXPECT_EQ(screens.shown.back(), "FarmFestIntroRewards:auto");
}

TEST_F(Pass, AWindowOpeningDuringARunKeepsItsIntroForTheMenu) {
    NewSession();
    EnterPlay();
    OpenWeek();
    ASSERT_TRUE(controller->IsEventActive(Id));
    EXPECT_TRUE(screens.shown.empty()) << "no popup over the run";
    // The flag is set by showing the intro, not by opening the window. That is what lets the
    // return to the menu show it later, and only once.
    EXPECT_FALSE(Service().HasSeenIntroPopup());
    EnterMenu();
    EXPECT_EQ(screens.shown, (std::vector<std::string>{"FarmFestIntroRewards:auto"}));
    EnterPlay();
    EnterMenu();
    EXPECT_EQ(screens.shown.size(), 1u) << "still once a window";
}

TEST_F(Pass, OnlyEarningsOfTheEventCurrencyInAnOpenWindowCount) {
    NewSession();
    OpenWeek();
    Earn(30);
    Earn(50, &road.coins);
    // Spending the event currency does not take points back: the 30 earned above stay, and the 50
    // coins before this did not count either.
    EventBus<CurrencyTransactionEvent>::Raise(
        CurrencyTransactionEvent(&points, TransactionType::spend, 20, "x", "", "", "", false));
    EXPECT_EQ(Service().Points(), 30);
    device.Advance(6 * 86400.0);
    Earn(40);
    EXPECT_EQ(Service().Points(), 30) << "after the end nothing counts";
}

TEST_F(Pass, EachClaimQueuesItsRewardOnceAndShowsItWhenAsked) {
    NewSession();
    OpenWeek();
    Earn(260);
    EXPECT_TRUE(controller->TryClaimFree(Id, 0, false));
    EXPECT_FALSE(controller->TryClaimFree(Id, 0, false));
    EXPECT_FALSE(controller->TryClaimPremium(Id, 0, false)) << "no premium";
    EXPECT_EQ(Queued(), 1u);
    const auto queue = road.service.LoadPendingRewards();
    // The reason counts tiers from 1 while the code counts from 0, so tier 0 is written as
    // milestone 1.
    EXPECT_EQ(queue->Transactions[0].Reason, "farmfest_milestone_1_free");
    // The last argument asks for the reward to be shown right away. The claim of tier 0 passed
    // false and only went into the queue.
    EXPECT_TRUE(controller->TryClaimFree(Id, 1, true));
    ASSERT_EQ(rewardScreen.shown.size(), 1u) << "shown at once over the popup";
    EXPECT_TRUE(rewardScreen.shown.back().showOnTop);
    EXPECT_FALSE(controller->TryClaimFree("other", 0, false));
}

TEST_F(Pass, PremiumVideosCountOnlyWhenWatchedToTheEnd) {
    NewSession();
    OpenWeek();
    Earn(100);
    // True means only that a video was started. The count moves when it finishes, so an abandoned
    // one leaves 0 and the player may ask again.
    ASSERT_TRUE(controller->RequestPremiumRv(Id, 0));
    EXPECT_EQ(videos.locations.back(), "RV_FARMFEST_PREMIUM");
    videos.Finish(false);
    EXPECT_EQ(Service().GetPremiumRvWatched(0), 0);
    controller->RequestPremiumRv(Id, 0);
    videos.Finish(true);
    EXPECT_EQ(Service().GetPremiumRvWatched(0), 1);
    videos.ready = false;
    EXPECT_FALSE(controller->RequestPremiumRv(Id, 0));
}

// The premium lane taken while its window cannot take it is kept for the next window, not lost.
TEST_F(Pass, PremiumBoughtWhileNotRunningUnlocksTheNextWindow) {
    NewSession();
    EXPECT_FALSE(controller->CanBuyPremium(Id)) << "the store's door is shut without a window";
    Store::EventPassPremiumPurchasedEvent bought;
    bought.instanceId = Id;
    // The purchase event arrives although no window is open. It is stored as a credit under the
    // instance id, which outlives the session and is spent when the next window opens.
    EventBus<Store::EventPassPremiumPurchasedEvent>::Raise(bought);
    EXPECT_TRUE(storage.HasPremiumCredit(Id));
    NewSession();
    OpenWeek();
    EXPECT_TRUE(Service().PremiumUnlocked());
    EXPECT_FALSE(storage.HasPremiumCredit(Id)) << "used once";
    // Refused for another reason than at the start of the test: the window is open, but its lane
    // is already unlocked.
    EXPECT_FALSE(controller->CanBuyPremium(Id));
    EventBus<Store::EventPassPremiumPurchasedEvent>::Raise(bought);
    EXPECT_TRUE(storage.HasPremiumCredit(Id)) << "a second lane in the same window waits for the next";
}

TEST_F(Pass, AClaimedOutPassClosesEarlyFromTheMenu) {
    NewSession();
    OpenWeek();
    Earn(500);
    // Claims the three free tiers and leaves premium unbought. With no free reward left the pass
    // may end before its time, but only a Tick with no other popup on screen does it.
    for (int i = 0; i < 3; ++i) controller->TryClaimFree(Id, i, false);
    screens.anyShown = true;
    controller->Tick();
    EXPECT_TRUE(screens.ended.empty()) << "waits for the screen to be free";
    screens.anyShown = false;
    controller->Tick();
    EXPECT_EQ(screens.ended.size(), 1u) << "premium left: the ended popup offers it";
    EXPECT_TRUE(controller->HasPremiumLeftToBuy(Id));
    controller->Tick();
    EXPECT_EQ(screens.ended.size(), 1u) << "the end is announced once";
}

TEST_F(Pass, WithEveryRewardClaimedThePassClosesWithoutAPopup) {
    NewSession();
    OpenWeek();
    int endedEvents = 0;
    auto sub = EventBus<EventPassEndedEvent>::Register(this, std::function<void()>([&] { ++endedEvents; }));
    Store::EventPassPremiumPurchasedEvent bought;
    bought.instanceId = Id;
    // Raised inside an open window, the purchase unlocks the lane at once, so the premium claims
    // below succeed.
    EventBus<Store::EventPassPremiumPurchasedEvent>::Raise(bought);
    Earn(500);
    for (int i = 0; i < 3; ++i) {
        controller->TryClaimFree(Id, i, false);
        controller->TryClaimPremium(Id, i, false);
    }
    // Three free and three premium rewards.
    EXPECT_EQ(Queued(), 6u);
    controller->Tick();
    EXPECT_TRUE(screens.ended.empty());
    EXPECT_FALSE(controller->IsEventActive(Id));
    EXPECT_EQ(endedEvents, 1);
    // The sent flag is stored with the record, so a later session can tell that the end event has
    // already gone out.
    EXPECT_TRUE(storage.Load(Id)->EndedEventSent);
}

TEST_F(Pass, APassWithoutItsPopupStillClosesAndPaysWhatWasReached) {
    screens.hasFestivalPopup = false;
    NewSession();
    // Set on both sides of NewSession, so the popup is missing while the controller is built and
    // also afterwards.
    screens.hasFestivalPopup = false;
    OpenWeek();
    Earn(260);
    device.Advance(6 * 86400.0);
    controller->Tick();
    EXPECT_FALSE(controller->IsEventActive(Id));
    // With no popup to claim from, closing queues the rewards itself: 260 points reach the tiers
    // at 100 and 250. The finish is also acknowledged without the player, so the window does not
    // stay waiting for a screen that cannot open.
    EXPECT_EQ(Queued(), 2u) << "both reached free rewards";
    EXPECT_TRUE(storage.Load(Id)->FinishAcknowledged);
}

} // namespace
