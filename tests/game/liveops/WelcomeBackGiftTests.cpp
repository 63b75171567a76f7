// The welcome-back gift: when a cycle starts, one claim per server UTC day, the end of the
// cycle, a clock moved back, repaired records, a threshold of 0, and the day's reward groups.
#include "GiftsTestSupport.h"

using namespace GiftsTest;
using namespace Frostmere::Runtime::Features::WelcomeBackGift;

namespace {

// The tests set the clock by hand. Changing `valid` tells nobody; a test that wants listeners to
// hear of it calls `changed` itself.
struct Server final : IServerTimeProvider {
    DateTime now = At("2026-12-13T00:10:00Z");
    bool valid = true;
    CallbackList<bool> changed;
    DateTime UtcNow() const override { return now; }
    bool IsServerTimeValid() const override { return valid; }
    CallbackList<bool>& OnServerTimeValidChanged() override { return changed; }
};

// Empty until a test sets it, which stands for a player with no earlier session, and so with no
// absence to measure.
struct LastSession final : ILastSessionDateProvider {
    std::optional<DateTime> previous;
    std::optional<DateTime> PreviousSessionDate() override { return previous; }
};

// Keeps the completion callbacks of its animations instead of calling them, so the claim stops at
// each animation until the test calls FinishAnimations.
struct Popup final : IWelcomeBackGiftPopup {
    Animations animations;
    CallbackList<> claim;
    int setups = 0, closes = 0;
    bool interactable = true, open = false;
    CallbackList<>& OnClaimPressed() override { return claim; }
    void Setup(IWelcomeBackGiftService&) override { ++setups; }
    void SetInteractable(bool value) override { interactable = value; }
    void PlayAfterTapAnimation(int, Done done) override { animations.Add(std::move(done)); }
    void PlayAfterRewardScreenAnimation(int, Done done) override { animations.Add(std::move(done)); }
    // Closes at once, so that no test has to wait; `closes` shows that the controller asked for
    // it.
    void CloseAfterDelay() override {
        ++closes;
        open = false;
    }
    bool IsShowing() const override { return open; }
    std::vector<std::string> enqueued; // the reasons it was queued for
    void Show(const std::string& reason) override {
        enqueued.push_back(reason);
        open = true;
    }
};

struct Screens final {
    Popup popup;
    // Refers into this object's own `popup`. A copy of Screens would still refer to the first
    // one's popup, so it is built in place and held by pointer.
    std::vector<std::string>& enqueued = popup.enqueued;
    operator WelcomeBackGiftViews() { return {popup}; }
};

LiveOpsReward Gems(int amount) { return RewardTest::Group({RewardTest::Entry(RewardType::Gems, amount)}); }

// Config, server clock, wallet and last-session date live as long as this object, while Begin
// builds the controller, service, storage object and screens anew, like a restart of the game.
// What a later session still knows about the cycle must therefore have been saved. Pointers or
// references taken from `service` or `screens` don't survive the next SessionAt.
class Sessions {
public:
    explicit Sessions(int threshold = 3) : record({{"IsEnabled", true}, {"InactivityThresholdDays", threshold}}) {
        // The lambda holds `this` and hands out the address of `record`, so a Sessions object must
        // stay where it was built.
        config._documentSource = [this](const std::string&) { return &record; };
        // Day d pays d * 10 gems, so the wallet tells which days were paid: 10 after the first, 30
        // after two, 280 after all seven.
        for (int d = 1; d <= 7; ++d) config._rewardTrack._rewards.emplace_back(d, std::vector<LiveOpsReward>{Gems(d * 10)});
    }
    ~Sessions() { End(); }
    WelcomeBackGiftController& Begin() {
        // The old controller has to go before the screens and storage it worked with are replaced.
        End();
        screens = std::make_unique<Screens>();
        storage = std::make_unique<WelcomeBackGiftLocalStorage>();
        service = std::make_unique<WelcomeBackGiftService>(config, server, *storage);
        granter = std::make_unique<Rewards::RewardGranterController>(road.service, rewardScreen, flights, *road.skins);
        controller = std::make_unique<WelcomeBackGiftController>(config, *service, server, lastSession, *screens, *granter);
        controller->Initialize();
        controller->Start();
        return *controller;
    }
    void End() {
        // Dispose runs while the service and the screens still exist; the objects then go in the
        // reverse order of their making. Nothing happens when no session was begun.
        if (controller) controller->Dispose();
        controller.reset();
        granter.reset();
        service.reset();
    }
    // A session at `when` after one at `previous`; it reaches the menu.
    void SessionAt(const char* when, std::optional<const char*> previous = std::nullopt) {
        server.now = At(when);
        // Leaving out `previous` keeps the date of an earlier call and does not clear it. The
        // seven-day test relies on this: its later sessions still report 1 December.
        if (previous) lastSession.previous = At(*previous);
        Begin();
        EnterState(GameState::Menu);
    }
    // Taps the popup and lets the claim run to its end.
    void Claim() {
        screens->popup.claim();
        screens->popup.animations.FinishAnimations();
        // Closing one reward screen may open the next, hence the loop, with the animation after
        // each screen finished too. When the tap is refused no screen opens and the loop is
        // skipped.
        while (rewardScreen.open) {
            rewardScreen.GrantAndClose();
            screens->popup.animations.FinishAnimations();
        }
    }
    // No stored queue counts as 0, the same as an empty one.
    std::size_t Queued() {
        const auto q = road.service.LoadPendingRewards();
        return q ? q->Rewards.size() : 0;
    }

    nlohmann::json record;
    WelcomeBackGiftConfig config;
    ShellTest::TempStorage store;
    Server server;
    LastSession lastSession;
    RewardTest::Road road;
    OfferTest::RewardScreen rewardScreen;
    OfferTest::NoFlights flights;
    std::unique_ptr<Screens> screens;
    std::unique_ptr<WelcomeBackGiftLocalStorage> storage;
    std::unique_ptr<WelcomeBackGiftService> service;
    std::unique_ptr<Rewards::RewardGranterController> granter;
    std::unique_ptr<WelcomeBackGiftController> controller;
};

} // namespace

TEST(WelcomeBackGiftTest, ACycleStartsAfterEnoughWholeUtcDaysAway) {
    // Days are counted by UTC date, not in spans of 24 hours. From 10 December 23:50 to 13
    // December 00:10 is only 2 days and 20 minutes, but three dates on, which meets the default
    // threshold of 3. 12 December 23:59 is two dates on and does not. Without an earlier session
    // no cycle starts.
    struct Case {
        const char* now;
        std::optional<const char*> previous;
        bool starts;
    } cases[] = {
        {"2026-12-13T00:10:00Z", "2026-12-10T23:50:00Z", true},
        {"2026-12-12T23:59:00Z", "2026-12-10T23:50:00Z", false},
        {"2026-12-13T00:10:00Z", std::nullopt, false},
    };
    for (const auto& c : cases) {
        Sessions s;
        s.SessionAt(c.now, c.previous);
        EXPECT_EQ(s.service->IsCycleActive(), c.starts) << c.now;
        EXPECT_EQ(s.screens->enqueued, c.starts ? std::vector<std::string>{"auto"} : std::vector<std::string>{}) << c.now;
    }
}

TEST(WelcomeBackGiftTest, OneClaimPerServerDayAndTheCycleEndsOnTheSeventh) {
    Sessions s;
    s.SessionAt("2026-12-13T09:00:00Z", "2026-12-01T09:00:00Z");
    s.Claim();
    EXPECT_EQ(s.road.gems.Value(), 10);
    EXPECT_FALSE(s.controller->IsClaiming());
    EXPECT_EQ(s.screens->popup.closes, 1) << "it closes by itself after the claim";
    s.SessionAt("2026-12-13T22:00:00Z");
    EXPECT_TRUE(s.screens->enqueued.empty()) << "the same UTC day";
    // Pressed although the popup was not queued: the claim itself must refuse a second reward on
    // the same day, not only the opening.
    s.screens->popup.claim();
    EXPECT_EQ(s.Queued(), 0u);

    // Away a week in the middle: only the next reward waits.
    s.SessionAt("2026-12-20T09:00:00Z");
    // The index counts from 0, so 1 is the second day. Its 20 gems bring the wallet from 10 to 30;
    // the days away are neither paid nor skipped.
    EXPECT_EQ(s.service->CurrentDayIndex(), 1);
    s.Claim();
    EXPECT_EQ(s.road.gems.Value(), 30);

    int completed = 0;
    std::vector<int> claimed;
    for (int day = 3; day <= 7; ++day) {
        // Days 3 to 7 fall on 21 to 25 December. The formatted string is a temporary that lives
        // until SessionAt returns, so its c_str() holds for the whole call.
        s.SessionAt(fmt::format("2026-12-{}T09:00:00Z", 18 + day).c_str());
        // Each SessionAt builds a new service, so the listeners have to be added again in every
        // pass.
        auto c1 = s.service->OnCycleCompleted().Add([&] { ++completed; });
        auto c2 = s.service->OnRewardClaimed().Add([&](int i) { claimed.push_back(i); });
        EXPECT_EQ(s.screens->enqueued.size(), 1u) << "day " << day;
        s.Claim();
    }
    EXPECT_EQ(claimed, (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(s.service->IsCycleActive());
    EXPECT_EQ(s.road.gems.Value(), 280);
    // The last-session date is still 1 December, 26 days back and well over the threshold. No
    // cycle starts because that session lies before the completion on 25 December.
    s.SessionAt("2026-12-27T09:00:00Z");
    EXPECT_TRUE(s.screens->enqueued.empty()) << "no new cycle until the next long absence";
    // 26 December is after the completion and five days back, so both conditions hold.
    s.SessionAt("2026-12-31T09:00:00Z", "2026-12-26T09:00:00Z");
    EXPECT_EQ(s.screens->enqueued.size(), 1u) << "the previous session is later than the completion";
}

TEST(WelcomeBackGiftTest, AClockMovedBackOpensNoDayAgain) {
    Sessions s;
    s.SessionAt("2026-12-13T09:00:00Z", "2026-12-01T09:00:00Z");
    s.Claim();
    // The clock moves inside a running session, without a new Begin: the service asks for the time
    // at each check and keeps no day of its own.
    s.server.now = At("2026-12-14T09:00:00Z");
    ASSERT_TRUE(s.service->IsRewardClaimableToday());
    s.Claim();
    s.server.now = At("2026-12-14T08:00:00Z");
    EXPECT_FALSE(s.service->IsRewardClaimableToday());
    // 12 December differs from the last claim's date, so a check for "another day" would open it.
    // The day has to be later than the last claim.
    s.server.now = At("2026-12-12T09:00:00Z");
    EXPECT_FALSE(s.service->IsRewardClaimableToday());
    EXPECT_EQ(s.road.gems.Value(), 30);
}

// With a threshold of 0 a player who was never away would qualify, so such a config turns the
// feature off.
TEST(WelcomeBackGiftTest, AThresholdOfZeroIsCaughtAtLoadAndTheServerTimeIsAwaited) {
    Sessions zero(0);
    zero.SessionAt("2026-12-13T09:00:00Z", "2026-12-01T09:00:00Z");
    EXPECT_FALSE(zero.service->IsInitialized()) << "the feature is off";
    EXPECT_TRUE(zero.screens->enqueued.empty());
    // A service of its own, with no controller in front, shows that the service refuses the
    // threshold too.
    WelcomeBackGiftService direct(zero.config, zero.server, *zero.storage);
    EXPECT_FALSE(direct.CheckAndTryTriggerCycle(zero.lastSession.previous)) << "never thrown, even when asked";

    Sessions waiting;
    waiting.server.valid = false;
    waiting.SessionAt("2026-12-13T09:00:00Z", "2026-12-01T09:00:00Z");
    EXPECT_FALSE(waiting.service->IsInitialized());
    // The flag is set before the event, so a listener that asks IsServerTimeValid gets the new
    // value. The session then goes on without a second entry into the menu.
    waiting.server.valid = true;
    waiting.server.changed(true);
    EXPECT_EQ(waiting.screens->enqueued, (std::vector<std::string>{"auto"}));
}

TEST(WelcomeBackGiftTest, StoredRecordsAreRepairedAndSaved) {
    Sessions s;
    s.server.now = At("2026-12-13T09:00:00Z");
    // Planted before Begin, because the service reads its record while it starts. Index 9 is
    // brought down to 6, the last of seven days, and the five flags are filled up with false to
    // seven.
    LocalStorage::SetString(WelcomeBackGiftLocalStorage::WbgStateKey,
                            R"({"IsCycleActive":true,"CurrentDayIndex":9,"LastClaimDate":"yesterday",
                                "ClaimedDays":[true,true,false,true,false]})");
    s.Begin();
    const auto& state = *s.service->State();
    EXPECT_EQ(state.CurrentDayIndex, 6);
    EXPECT_EQ(*state.ClaimedDays, (std::vector<bool>{true, true, false, true, false, false, false}));
    EXPECT_EQ(state.LastClaimDate, "") << "a moment not in the stored form reads as absent";
    // Reads the storage again: the repaired record must have been written back and not just held
    // in memory.
    EXPECT_EQ(WelcomeBackGiftLocalStorage::Parse(LocalStorage::GetString(WelcomeBackGiftLocalStorage::WbgStateKey)), state);
    // Broken JSON gives an empty result, not an exception.
    EXPECT_FALSE(WelcomeBackGiftLocalStorage::Parse("[1,2"));
}

TEST(WelcomeBackGiftTest, ADaysRewardsBecomeOneGroupWithTheAutoTriplesFoldedThenItsChests) {
    const LiveOpsReward chest{Rewards::RewardPresentation::Chest, ChestType::Chest2, {RewardTest::Entry(RewardType::Gems, 5)}};
    const auto queue = WelcomeBackGiftClaimRewards::ToPendingQueue(
        {RewardTest::Group({RewardTest::Entry(RewardType::AutoTripleRewards, 1), RewardTest::Entry(RewardType::Coins, 100)}),
         chest, RewardTest::Group({}), RewardTest::Group({RewardTest::Entry(RewardType::AutoTripleRewards, 0, 0.5f)})});
    // Four rewards go in and two come out: the loose entries share one group, the chest keeps its
    // own behind it, and the empty group leaves no trace.
    ASSERT_EQ(queue.size(), 2u);
    ASSERT_EQ(queue[0].Rewards.size(), 2u);
    EXPECT_EQ(queue[0].Rewards[0].Type, RewardType::AutoTripleRewards);
    // An auto triple amount of 1 counts as a whole 1.0, and the other entry adds its 0.5.
    EXPECT_FLOAT_EQ(queue[0].Rewards[0].Percentage, 1.5f);
    EXPECT_EQ(queue[0].Rewards[1], RewardTest::Entry(RewardType::Coins, 100));
    EXPECT_EQ(queue[1], chest);
}
