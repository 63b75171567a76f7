/*
 * Lets a test act as the player and the game around the event pass. Earning and changes of state
 * are raised on the event bus, a controller reacts to them, and the results are read back from the
 * service, the reward queue or the recording popups. Storage, reward road and clock belong to the
 * fixture and not to the controller, so they live on when NewSession replaces it. A Pass test
 * calls NewSession before OpenWeek, Service or a claim, because the fixture's constructor makes no
 * controller.
 */
#pragma once
// The event pass and the festival gate over a fresh store: a pass with a small tier track, the
// reward road with a screen the test closes, a device clock the test moves, videos the test
// finishes and screens that record what they were asked.
#include "OfferTestSupport.h"

#include "game/liveops/festival/EventPassController.h"
#include "game/liveops/festival/FarmFestV2.h"
#include "game/shell/clocks/DailyResetClock.h"
#include "game/shell/counters/CoreRunCounter.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/MetaEvents.h"
#include "game/analytics/AnalyticsConstants.h"
#include "game/store/Products.h"
#include "game/ui/TripleItProvider.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "tests/game/analytics/QuietAnalytics.h"

namespace FestivalTest {

using namespace Frostmere;
using namespace Frostmere::Runtime::Features;
using namespace Frostmere::Runtime::Features::LiveOps;
using namespace Frostmere::Runtime::Features::LiveOps::EventPass;
using namespace Frostmere::Runtime::Features::LiveOps::EventPass::Core;
using OfferTest::At;

// One gem entry shown plainly, with no chest in either place that names one.
inline Rewards::LiveOpsReward Gems(int amount) {
    return {Rewards::RewardPresentation::Normal,
            Rewards::ChestType::None,
            {Rewards::RewardEntry{Rewards::RewardType::Gems, amount, 0, Rewards::ChestType::None}}};
}

// Tiers at the given thresholds, free rewards of i + 1 gems and premium of 10 × (i + 1).
inline EventPassRemoteData Track(std::vector<int> thresholds, std::vector<int> videoTargets = {}) {
    EventPassRemoteData data;
    data.EventSceneName = "event_farmfest";
    data.PopupId = "FarmFest";
    data.LeavingPopupId = "FarmFestLeaving";
    // The list of video targets may be shorter than the thresholds; a tier past its end gets 0.
    // With {100, 250, 500} and {3, 0, 2} the first tier gives 1 gem free and 10 premium with 3
    // videos, the second 2 and 20 with none.
    for (std::size_t i = 0; i < thresholds.size(); ++i)
        data.Milestones.push_back({thresholds[i], Gems(static_cast<int>(i) + 1), Gems(10 * (static_cast<int>(i) + 1)),
                                   i < videoTargets.size() ? videoTargets[i] : 0});
    return data;
}

// Holds one pass and ignores the instance id. The premium credit is kept apart from the state, so
// Clear leaves it in place.
struct Memory final : IEventPassStorage {
    std::optional<EventPassState> state;
    bool credit = false;
    std::optional<EventPassState> Load(const std::string&) override { return state; }
    void Save(const std::string&, const EventPassState& s) override { state = s; }
    void Clear(const std::string&) override { state.reset(); }
    bool HasPremiumCredit(const std::string&) override { return credit; }
    void SetPremiumCredit(const std::string&, bool c) override { credit = c; }
};

// The festival's popups under their shipped names, recording what they were asked. With
// `hasFestivalPopup` off the main one answers to no name, so the pass's name finds none.
struct Screens {
    std::vector<std::string> shown; // "id:reason"
    std::vector<std::string> ended;
    bool hasFestivalPopup = true, anyShown = false;

    struct Named : IEventPassPopup {
        Named(Screens& owner, std::string popupName) : screens(owner), name(std::move(popupName)) {}
        const std::string& PopupName() const override { return name; }
        void Enqueue(const std::string& reason) override { screens.shown.push_back(name + ":" + reason); }
        Screens& screens;
        std::string name;
    };
    struct Main final : IEventPassMainPopup {
        explicit Main(Screens& owner) : screens(owner) {}
        // Asked anew each time, so a test can flip the flag after the controller has been given
        // this popup.
        const std::string& PopupName() const override { return screens.hasFestivalPopup ? name : none; }
        void Enqueue(const std::string& reason) override { screens.shown.push_back(name + ":" + reason); }
        void ShowEnded() override { screens.ended.push_back(name); }
        bool IsAnyPopupShown() const override { return screens.anyShown; }
        Screens& screens;
        std::string name = "FarmFest", none;
    };
    Main main{*this};
    Named introRewards{*this, "FarmFestIntroRewards"}, introWithSkin{*this, "FarmFestIntroWithSkin"},
        leaving{*this, "FarmFestLeaving"};

    Screens() = default;
    // The popups inside refer back to this object, so a copy's popups would record into the
    // original.
    Screens(const Screens&) = delete;
    Screens& operator=(const Screens&) = delete;
    // Puts the two switches back as well as the records, so a test that wants them changed sets
    // them after NewSession.
    void Reset() {
        shown.clear();
        ended.clear();
        hasFestivalPopup = true;
        anyShown = false;
    }
    // Hands out pointers into this object, so it must outlive the controller that receives them.
    EventPassViews Views() { return {main, {&main, &introRewards, &introWithSkin, &leaving}}; }
};

// Holds one request at a time until the test finishes it. With no video ready, Show returns false,
// records nothing and does not call the callback.
struct Videos final : Runtime::UI::GameOver::IRewardedVideos {
    bool ready = true;
    std::vector<std::string> locations;
    std::function<void(bool)> pending;
    bool HasVideo() const override { return ready; }
    bool Show(const std::string& location, std::function<void(bool)> onResult) override {
        if (!ready) return false;
        locations.push_back(location);
        pending = std::move(onResult);
        return true;
    }
    void Finish(bool success) {
        // The callback is taken out and the slot emptied before it runs, so a callback that asks
        // for another video does not have its new request wiped. With nothing pending, Finish does
        // nothing.
        auto done = std::move(pending);
        pending = {};
        if (done) done(success);
    }
};

inline void EnterMenu() {
    // The state being entered comes first, the one being left second.
    EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(GameState::Menu, GameState::Play, false, false));
}
inline void EnterPlay() {
    EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(GameState::Play, GameState::Menu, false, false));
}

// One pass instance over the store: the test builds a controller per game session.
class Pass : public ::testing::Test {
protected:
    static constexpr const char* Id = "farm_fest1";
    // Declared first, so it is in place before the other members are made and is destroyed after
    // them.
    ShellTest::TempStorage store;
    ShellTest::FakeClock device{At("2026-03-04T12:00:00Z")}; // a Wednesday
    RewardTest::Road road;
    Currency points{"_event_progress", "EventProgress"};
    EventPassRemoteData remote = Track({100, 250, 500}, {3, 0, 2});
    EventPassConfig config;
    OfferTest::RewardScreen rewardScreen;
    OfferTest::NoFlights flights;
    Rewards::RewardGranterController granter{road.service, rewardScreen, flights, *road.skins};
    EventPassLocalStorage storage;
    Screens screens;
    Videos videos;
    AnalyticsTest::QuietAnalytics analytics;
    // Stays null until NewSession; the destructor checks for that.
    std::unique_ptr<EventPassController> controller;

    Pass() {
        GameTime::Reload();
        config._instanceId = Id;
        config._eventCurrency = &points;
        config._remoteSource = [this] { return &remote; };
        config._skins = road.skins.get();
    }
    ~Pass() override {
        if (controller) controller->Dispose();
    }
    // Plays a restart: the old controller stops listening before a new one is made over the same
    // storage and queue. The popup records are cleared in between, so what a test reads afterwards
    // belongs to the new session.
    void NewSession() {
        if (controller) controller->Dispose();
        screens.Reset();
        controller = std::make_unique<EventPassController>(std::vector<EventPassConfig*>{&config}, storage, granter,
                                                           road.currencies, screens.Views(), &videos, analytics.facade);
        controller->Start();
        EnterMenu();
    }
    // Monday to Monday, with the device's Wednesday inside it.
    void OpenWeek() { controller->StartWindow(Id, At("2026-03-02T00:00:00Z"), At("2026-03-09T00:00:00Z")); }
    // Earns the pass's own currency unless another is given, which lets a test check how foreign
    // currency is treated.
    void Earn(int amount, Currency* currency = nullptr) {
        EventBus<CurrencyTransactionEvent>::Raise(CurrencyTransactionEvent(currency ? currency : &points, TransactionType::earn,
                                                                           amount, "pickup", "", "", "event", false));
    }
    IEventPassService& Service() { return *controller->GetService(Id); }
    // Counts rewards, not transactions; no stored queue counts as 0.
    std::size_t Queued() {
        auto q = road.service.LoadPendingRewards();
        return q ? q->Rewards.size() : 0;
    }
};

} // namespace FestivalTest
