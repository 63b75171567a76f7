#pragma once
// The offers over a fresh store: the two data sets written to a folder and built, the reward road
// with a screen the test closes, the persistent timers, a device clock the test moves, and
// screens that record what the offer asked of them.
#include "engine/core/Log.h"
#include "game/config/DatabaseController.h"
#include "game/config/DatabaseManifest.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/liveops/christmas/ChristmasOfferController.h"
#include "game/liveops/coinrush/CoinRushController.h"
#include "game/liveops/offers/StandInOfferProduct.h"
#include "game/shell/clocks/DeviceClock.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "tests/game/config/FakeRemoteConfig.h"
#include "tests/game/economy/RewardTestSupport.h"
#include "tests/game/shell/ShellTestSupport.h"
#include "tests/game/analytics/QuietAnalytics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace OfferTest {

using namespace Frostmere;
using namespace Frostmere::Runtime::Features;
using namespace Frostmere::Runtime::Features::ScheduledOffers;

// Text that does not parse quietly becomes the default DateTime, so a mistyped date shows up as
// odd schedule results, not as an error here.
inline DateTime At(const char* text) { return DateTime::ParseRoundTrip(text).value_or(DateTime{}); }

struct Popup final : UI::IScheduledOfferPopup {
    std::vector<std::string> shown; // reasons
    std::vector<ScheduledOfferDisplayData> setups;
    // Counts the calls, including a Close on a popup that is not open.
    int closes = 0;
    bool open = false;
    // A test raises this list to press the buy button.
    CallbackList<Engine::RectTransform*> purchaseClicked;
    CallbackList<Engine::RectTransform*>& PurchaseClicked() override { return purchaseClicked; }
    void Setup(const ScheduledOfferDisplayData& data) override { setups.push_back(data); }
    void Show(const std::string& reason) override {
        shown.push_back(reason);
        open = true;
    }
    void Close() override {
        ++closes;
        open = false;
    }
    std::string AnalyticsName() const override { return "offer_popup"; }
    bool IsShownInScene() const override { return open; }
};

struct Button final : UI::IScheduledOfferMenuButton {
    int showRequests = 0, hideRequests = 0;
    TimeSpan remaining;
    CallbackList<> onClick;
    CallbackList<>& OnClick() override { return onClick; }
    void SetRemainingTime(TimeSpan timeRemaining) override { remaining = timeRemaining; }
    // False adds 0, so the counters hold how often true was asked for, not the current state.
    void SetRequestShow(bool value) override { showRequests += value; }
    void SetRequestHide(bool value) override { hideRequests += value; }
};

struct Screens final {
    Popup popup;
    Button button;
    // A new session's views.
    void Reset() {
        popup.shown.clear();
        popup.setups.clear();
        popup.closes = 0;
        popup.open = false;
        // Handlers from the ended session are dropped here, so a press in the next one cannot
        // reach a controller that is gone. The lists are emptied in place because the views are
        // handed out by reference.
        popup.purchaseClicked.Clear();
        button.showRequests = button.hideRequests = 0;
        button.remaining = {};
        button.onClick.Clear();
    }
    operator ScheduledOfferViews() { return {popup, button}; }
};

// Reads the shared device clock, so moving that moves the offer's time too, while valid is
// switched on its own to play a device whose time can't be relied on.
struct Clock final : IOfferClock {
    bool valid = true;
    bool IsTimeValid() const override { return valid; }
    DateTime UtcNow() const override { return DeviceClock::UtcNow(); }
};

struct Attempts final : IAttemptTracker {
    int total = 0;
    // Fixed at 0; a test can vary the total alone.
    int CurrentLevelAttempts() const override { return 0; }
    int TotalAttempts() const override { return total; }
};

// Opens one screen at a time; the test closes it, which grants the head first.
struct RewardScreen final : Rewards::IRewardScreen {
    std::vector<Rewards::RewardScreenRequest> shown;
    bool open = false;
    void Show(Rewards::RewardScreenRequest request) override {
        open = true;
        shown.push_back(std::move(request));
    }
    void GrantAndClose() {
        // Cleared before the callbacks, since closing may show the next reward: Show then sets it
        // again, and a loop that closes screens while open carries on. Clearing it last would hide
        // that screen.
        open = false;
        // A copy, because a callback that shows another screen pushes into shown and could move
        // the element being used. At least one Show must have come before.
        auto request = shown.back();
        if (request.onGrantedAnimationFinished) request.onGrantedAnimationFinished();
        if (request.onClosed) request.onClosed();
    }
};
struct NoFlights final : Rewards::IRewardFlyUpFade {
    void Play(const std::vector<Rewards::RewardEntry>&, const Rewards::FlyUpRequest&, std::function<void(bool)> done) override {
        // Finishes at once inside Play, so code waiting for the flight goes on before Play
        // returns.
        done(true);
    }
};

// The offers' two data sets, as the registry builds them from a folder.
class DataSets {
public:
    DataSets(const std::filesystem::path& folder, const std::string& coinRush, const std::string& christmas) {
        std::filesystem::create_directories(folder);
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete on disk before the manifest is loaded below.
        std::ofstream(folder / "manifest.json") << R"({"dataSets":[
            {"id":"CoinRush","kind":"csv","file":"CoinRush.csv","separator":"comma","keys":["value"]},
            {"id":"ChristmasOffer","kind":"csv","file":"ChristmasOffer.csv","separator":"comma","keys":["value"]}]})";
        std::ofstream(folder / "CoinRush.csv") << "id,value\n" << coinRush;
        std::ofstream(folder / "ChristmasOffer.csv") << "id,value\n" << christmas;
        _registry = std::make_unique<Runtime::Database::DatabaseController>(Runtime::Database::DatabaseManifest::Load(folder),
                                                                            _remote);
        // The remote config becomes ready before the single tick, so the data sets are there once
        // the constructor returns.
        _remote.BecomeReady();
        _registry->Tick(0);
    }

private:
    // Declared before the registry that is given it, and so destroyed after it.
    ConfigTests::FakeRemoteConfig _remote;
    std::unique_ptr<Runtime::Database::DatabaseController> _registry;
};

// Open for 2 days, then 5 days of cooldown, so a window starts every 7 days: 2026-01-07,
// 2026-01-14 and so on.
inline const char* ShippedCoinRush = "schedule_anchor,2026-01-07\nschedule_duration_days,2\nschedule_cooldown_days,5\n";
inline const char* ShippedChristmas = "schedule_start,2026-12-20\nschedule_end,2026-12-26\ncooldown_hours,6\n";

// One game session after another over the same store, timers and clock.
class Offers : public ::testing::Test {
protected:
    // The default time falls in both schedules: 2026-12-23 is 350 days, exactly 50 weeks, after
    // the Coin Rush anchor, and lies between the Christmas start and end. One fixture can
    // therefore start either offer without moving the clock.
    explicit Offers(const char* christmasData = ShippedChristmas, const char* now = "2026-12-23T10:00:00Z")
        : device(At(now)), data(store.Path() / "data", ShippedCoinRush, christmasData) {
        GameTime::Reload();
        coinRushConfig._offerId = "coin_rush";
        coinRushConfig._offerName = "Coin Rush";
        coinRushConfig._scheduleDataSetId = "CoinRush";
        // The configs keep addresses of the fixture's own products, which live as long as the
        // fixture does.
        coinRushConfig._iapProduct = &product;
        coinRushConfig._rewards = {RewardTest::Group({RewardTest::Entry(Rewards::RewardType::Gems, 40)})};
        christmasConfig._offerId = "christmas_offer";
        christmasConfig._offerName = "Christmas Offer";
        christmasConfig._scheduleDataSetId = "ChristmasOffer";
        christmasConfig._iapProduct = &product;
        christmasConfig._originalPriceProduct = &reference;
        christmasConfig._rewards = {RewardTest::Group({RewardTest::Entry(Rewards::RewardType::Gems, 250)})};
    }
    ~Offers() override {
        End();
        // End returns early when no offer is running, so the timers and the game time are put back
        // here as well.
        timers.Drop();
        GameTime::Reload();
    }

    CoinRush::CoinRushController& StartCoinRush() {
        End();
        granter = std::make_unique<Rewards::RewardGranterController>(road.service, rewardScreen, flights, *road.skins);
        auto made = std::make_unique<CoinRush::CoinRushController>(coinRushConfig, clock, screens, *granter, road.levels, nullptr,
                                                                   analytics.facade);
        // The reference is taken before the move because controller holds the base type. The
        // object itself does not move, so the result stays valid until the next start or End.
        auto& offer = *made;
        controller = std::move(made);
        offer.Initialize();
        offer.Start();
        return offer;
    }
    ChristmasOffer::ChristmasOfferController& StartChristmas() {
        End();
        granter = std::make_unique<Rewards::RewardGranterController>(road.service, rewardScreen, flights, *road.skins);
        // Unlike Coin Rush, this offer also takes the attempt counts and the persistent timers.
        // The timer service is asked for after End has dropped the old one.
        auto made = std::make_unique<ChristmasOffer::ChristmasOfferController>(
            christmasConfig, clock, screens, *granter, road.levels, nullptr, attempts, timers.Service(), analytics.facade);
        auto& offer = *made;
        controller = std::move(made);
        offer.Initialize();
        offer.Start();
        return offer;
    }
    // The game closes: the session's state goes, what was saved stays.
    void End() {
        if (!controller) return;
        // The controller goes before the granter it refers to, and both go before the views,
        // timers and store are reset under them.
        controller->Dispose();
        controller.reset();
        granter.reset();
        screens.Reset();
        timers.Drop();
        store.Reopen();
        GameTime::Reload();
    }
    void EnterMenu() {
        GameStateChangedEvent e;
        e.state = GameState::Menu;
        e.previousState = GameState::GameOver;
        EventBus<GameStateChangedEvent>::Raise(e);
    }
    void EnterPlay() {
        GameStateChangedEvent e;
        e.state = GameState::Play;
        e.previousState = GameState::Slingshot;
        EventBus<GameStateChangedEvent>::Raise(e);
    }
    std::size_t QueuedGroups() {
        auto queue = road.service.LoadPendingRewards();
        // Groups are counted, whatever number of entries they hold.
        return queue ? queue->Rewards.size() : 0;
    }

    // Declared first because data is built from its path, and members are made in this order.
    ShellTest::TempStorage store;
    ShellTest::FakeClock device;
    DataSets data;
    RewardTest::Road road;
    RewardScreen rewardScreen;
    NoFlights flights;
    Clock clock;
    Screens screens;
    Attempts attempts;
    ShellTest::TestTimers timers;
    StandInOfferProduct product{"com.test.offer", "$1.99"};
    StandInOfferProduct reference{"com.test.reference", "$9.99"};
    CoinRush::CoinRushConfig coinRushConfig;
    ChristmasOffer::ChristmasOfferConfig christmasConfig;
    std::unique_ptr<Rewards::RewardGranterController> granter;
    AnalyticsTest::QuietAnalytics analytics;
    // Declared last, so it is destroyed before the granter, the analytics and the views it was
    // given.
    std::unique_ptr<ScheduledOfferControllerBase> controller;
};

} // namespace OfferTest
