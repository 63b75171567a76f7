/*
 * Builds the daily login service, storage and controller for a test and joins them to fakes for
 * time, popup and button. Sessions::SessionAt sets the clock, Begin tears down the previous
 * controller and constructs the next one, and EnterMenu raises the menu event on the bus. The
 * config, store, clock and reward road are members of Sessions and stay across sessions, so a test
 * can play several days in a row. Tests then fire the popup's callback lists by hand and read back
 * what the controller pushed into it.
 */
#pragma once
// The daily login reward over a fresh store: a clock the test sets, a popup that records what it
// was asked and finishes its animations when the test says, and the reward road.
#include "OfferTestSupport.h"

#include "game/liveops/daily/DailyLoginRewardController.h"
#include "tests/game/analytics/QuietAnalytics.h"

namespace DailyLoginTest {

using namespace Frostmere;
using namespace Frostmere::Runtime::Features;
using namespace Frostmere::Runtime::Features::DailyLoginReward;
using OfferTest::At;

struct Clock final : IDailyLoginRewardClock {
    DateTime now = At("2026-03-01T10:00:00Z");
    bool available = true;
    bool IsAvailable() const override { return available; }
    bool IsLocalTime() const override { return false; }
    DateTime UtcNow() const override { return now; }
};

struct Popup final : IDailyLoginRewardPopup {
    CallbackList<int> dayClaim;
    CallbackList<> claimButton, hidden;
    std::vector<DailyLoginRewardDisplayData> refreshed;
    std::vector<int> catchUpFrom;
    std::vector<int> milestoneAnimations;
    std::vector<std::function<void()>> running; // animations waiting for their end
    bool interactable = true, open = false;
    int closes = 0;
    CallbackList<int>& OnDayClaimPressed() override { return dayClaim; }
    CallbackList<>& OnClaimButtonPressed() override { return claimButton; }
    CallbackList<>& OnHidden() override { return hidden; }
    void ResetForShow() override { interactable = true; }
    void Refresh(const DailyLoginRewardDisplayData& data) override { refreshed.push_back(data); }
    // Counts as a refresh too, so refreshed.back() is the latest data whichever call brought it.
    // catchUpFrom grows only here, so its indices do not line up with those of refreshed.
    void SchedulePlainShowCatchUp(const DailyLoginRewardDisplayData& data, int from) override {
        refreshed.push_back(data);
        catchUpFrom.push_back(from);
    }
    void SetClaimButtonsInteractable(bool value) override { interactable = value; }
    // The slot number is dropped and only the completion is kept. Day and milestone animations
    // share one list, in the order they were started.
    void PlaySlotAnimation(int, std::function<void()> done) override { running.push_back(std::move(done)); }
    void PlayMilestoneSlotAnimation(int index, std::function<void()> done) override {
        milestoneAnimations.push_back(index);
        running.push_back(std::move(done));
    }
    float DailyToMilestoneClaimDelay() const override { return 0.7f; }
    bool IsShownInScene() const override { return open; }
    std::vector<std::string> enqueued; // the reasons it was queued for
    void Show(const std::string& reason) override {
        enqueued.push_back(reason);
        open = true;
    }
    void Close() override {
        ++closes;
        // Cleared before the hidden callbacks run, so a listener that asks IsShownInScene already
        // gets false.
        open = false;
        hidden();
    }
    void FinishAnimations() {
        // A completion may start another animation, which pushes into running, so the list is
        // moved out before the loop. Animations started that way wait for the next call: a day
        // claim that leads to a milestone reveal takes two.
        auto done = std::move(running);
        running.clear();
        for (auto& f : done) f();
    }
};

struct Screens final {
    Popup popup;
    OfferTest::Button button;
    // Bound to this object's own popup, so a copy would still refer to the original's list.
    std::vector<std::string>& enqueued = popup.enqueued;
    operator DailyLoginRewardViews() { return {popup, button}; }
};

inline DailyLoginRewardEntry Day(int gems) {
    return {0, RewardTest::Group({RewardTest::Entry(Rewards::RewardType::Gems, gems)})};
}

// Day d pays d * 10 gems, so day 3 pays 30 and day 7 pays 70. The milestones at 2 and 4 pay 500
// and 900, so an amount alone tells a test which entry it came from.
inline DailyLoginRewardConfig ShippedLikeConfig() {
    DailyLoginRewardConfig config;
    for (int d = 1; d <= 7; ++d) config._dailyRewards._entries.push_back(Day(d * 10));
    config._milestones._entries = {{2, RewardTest::Group({RewardTest::Entry(Rewards::RewardType::Gems, 500)})},
                                   {4, RewardTest::Group({RewardTest::Entry(Rewards::RewardType::Gems, 900)})}};
    return config;
}

// One game session after another over the same store.
class Sessions {
public:
    explicit Sessions(DailyLoginRewardConfig cfg = ShippedLikeConfig()) : config(std::move(cfg)) {}
    ~Sessions() { End(); }
    DailyLoginRewardController& Begin() {
        // The old controller has to be gone before the screens and storage it was built on are
        // replaced below.
        End();
        screens = std::make_unique<Screens>();
        storage = std::make_unique<DailyLoginRewardLocalStorage>();
        service = std::make_unique<DailyLoginRewardService>(config, clock, *storage);
        granter = std::make_unique<Rewards::RewardGranterController>(road.service, rewardScreen, flights, *road.skins);
        controller = std::make_unique<DailyLoginRewardController>(config, *service, *screens, road.service, *granter, nullptr,
                                                                  analytics.facade);
        controller->Initialize();
        controller->Start();
        return *controller;
    }
    // The controller goes first because it was built on the granter and the service. Null pointers
    // are fine, as on the first Begin or in the destructor after an explicit End. Screens and
    // storage stay, so a test can still inspect the popup of a finished session.
    void End() {
        if (controller) controller->Dispose();
        controller.reset();
        granter.reset();
        service.reset();
    }
    void EnterMenu() {
        GameStateChangedEvent e;
        e.state = GameState::Menu;
        EventBus<GameStateChangedEvent>::Raise(e);
    }
    // A session on the given day: opens the game and reaches the menu.
    DailyLoginRewardController& SessionAt(const char* when) {
        clock.now = At(when);
        auto& c = Begin();
        EnterMenu();
        return c;
    }
    // Counts the rewards in the pending queue as loaded from the road's service; no stored queue
    // counts as 0.
    std::size_t Queued() {
        const auto q = road.service.LoadPendingRewards();
        return q ? q->Rewards.size() : 0;
    }

    // Members are destroyed in reverse order, so keep the controller last and the store ahead of
    // what is built over it.
    DailyLoginRewardConfig config;
    ShellTest::TempStorage store;
    Clock clock;
    RewardTest::Road road;
    OfferTest::RewardScreen rewardScreen;
    OfferTest::NoFlights flights;
    std::unique_ptr<Screens> screens;
    std::unique_ptr<DailyLoginRewardLocalStorage> storage;
    std::unique_ptr<DailyLoginRewardService> service;
    std::unique_ptr<Rewards::RewardGranterController> granter;
    AnalyticsTest::QuietAnalytics analytics;
    std::unique_ptr<DailyLoginRewardController> controller;
};

} // namespace DailyLoginTest
