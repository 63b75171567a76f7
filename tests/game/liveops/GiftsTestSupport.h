/*
 * Plays a winter calendar through several game sessions against one store. Begin builds new views,
 * storage, service, granter and controller, while the store, reward road, clock and videos carry
 * over, so what a later session knows comes from what was saved. The fake views log calls in
 * vectors and counters, and a test acts as the player by raising their callback lists. Popup
 * completions wait in a shared queue and a video's result waits in its fake, so the controller's
 * flow stands still until the test releases it. End must run before the views go, because the
 * controller works through references to them.
 */
#pragma once
// The winter gift calendar and the welcome-back gift over a fresh store: clocks the test sets,
// popups that record what they were asked and finish their animations when the test says, a
// rewarded video the test answers, and the reward road.
#include "OfferTestSupport.h"

#include "game/liveops/welcomeback/WelcomeBackGift.h"
#include "game/liveops/winter/WinterGiftTrailController.h"
#include "game/run/IGameStateTracker.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/counters/ILastSessionDateStorage.h"
#include "game/ui/TripleItProvider.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace GiftsTest {

using namespace Frostmere;
using namespace Frostmere::Runtime::Features;
using namespace Frostmere::Runtime::Features::WinterGiftTrail;
using OfferTest::At;
using Rewards::ChestType;
using Rewards::RewardType;

// The test writes these fields directly. ZoneOffset ignores the date it is asked about, so one
// offset holds for the whole calendar until the test changes it.
struct WinterClock final : IWinterGiftTrailClock {
    DateTime now = At("2026-12-01T10:00:00Z");
    TimeSpan offset;
    bool available = true;
    bool IsAvailable() const override { return available; }
    DateTime UtcNow() const override { return now; }
    TimeSpan ZoneOffset(DateTime) const override { return offset; }
};

// Starts in the menu and changes only when a test assigns state. EnterState raises an event on the
// bus and leaves this value alone, so a test that needs both must set both.
struct GameStateTracker final : Runtime::Core::Services::IGameStateTracker {
    GameState state = GameState::Menu;
    CallbackList<const Runtime::Core::Services::GameStateTransition&> changed;
    GameState GetGameState() const override { return state; }
    CallbackList<const Runtime::Core::Services::GameStateTransition&>& OnGameStateChanged() override { return changed; }
};

// Answers each video when the test says; `ready` false refuses it.
struct Videos final : Runtime::UI::GameOver::IRewardedVideos {
    // While false, Show returns false at once, neither recording the location nor keeping the
    // callback.
    bool ready = true;
    std::vector<std::string> shown;
    std::function<void(bool)> pending;
    bool HasVideo() const override { return ready; }
    bool Show(const std::string& location, std::function<void(bool)> onResult) override {
        if (!ready) return false;
        shown.push_back(location);
        // One result is held at a time: a second Show before Finish replaces the first callback,
        // which is then never called.
        pending = std::move(onResult);
        return true;
    }
    void Finish(bool watched) {
        // The callback is taken out and the slot emptied before the call, so a callback that shows
        // another video keeps its new pending result. Clearing afterwards would wipe it. Without a
        // pending video nothing happens.
        auto done = std::move(pending);
        pending = nullptr;
        if (done) done(watched);
    }
};

// Animations wait for FinishAnimations, as the screens' do for their tweens.
struct Animations {
    std::vector<Done> running;
    void Add(Done done) { running.push_back(std::move(done)); }
    void FinishAnimations() {
        // A callback may start the next animation, which lands in running while the moved-out
        // batch is being walked; pushing into the vector under iteration would invalidate it. The
        // outer loop then picks up the new batch, so one call finishes a whole chain, and a
        // callback that kept adding another would never let it end.
        while (!running.empty()) {
            auto done = std::move(running);
            running.clear();
            for (auto& f : done) f();
        }
    }
};

struct CalendarPopup final : IWinterGiftTrailCalendarPopup {
    // Null until WinterScreens points it at its own queue. The three Play methods use it
    // unchecked, so a popup made alone needs it set first.
    Animations* animations = nullptr;
    CallbackList<int> dayPressed;
    CallbackList<> day25Pressed, infoPressed;
    std::vector<std::string> shown;
    std::vector<WinterGiftTrailDisplayData> refreshed;
    std::vector<int> claimed, opened;
    bool interactable = true, open = false, punched = false;
    int closes = 0;
    CallbackList<int>& DayPressed() override { return dayPressed; }
    CallbackList<>& Day25Pressed() override { return day25Pressed; }
    CallbackList<>& InfoPressed() override { return infoPressed; }
    void Refresh(const WinterGiftTrailDisplayData& data) override { refreshed.push_back(data); }
    void PlayDayClaimed(int day, Done done) override {
        // The day is logged when the animation starts, so a test can see it in claimed before
        // FinishAnimations lets the controller go on.
        claimed.push_back(day);
        animations->Add(std::move(done));
    }
    void PlayDayOpened(int day, Done done) override {
        opened.push_back(day);
        animations->Add(std::move(done));
    }
    void PlayDay25Claimed(Done done) override {
        punched = true;
        animations->Add(std::move(done));
    }
    void SetInteractable(bool value) override { interactable = value; }
    void Show(const std::string& reason) override {
        shown.push_back(reason);
        open = true;
    }
    void Close() override {
        ++closes;
        open = false;
    }
    bool IsShowing() const override { return open; }
};

struct IntroPopup final : IWinterGiftTrailIntroPopup {
    CallbackList<> letsGo, hidden;
    std::vector<std::string> shown;
    int onTop = 0;
    bool open = false;
    CallbackList<>& LetsGoPressed() override { return letsGo; }
    CallbackList<>& HideCompleted() override { return hidden; }
    void Show(const std::string& reason) override {
        shown.push_back(reason);
        open = true;
    }
    // Counted apart from shown, and open stays as it was.
    void ShowOnTop() override { ++onTop; }
    void Close() override {
        open = false;
        // Hiding completes inside Close itself, without the animation queue. The flag drops first,
        // so handlers of hidden already find the popup closed.
        hidden();
    }
};

struct MissedDaysPopup final : IWinterGiftTrailMissedDaysPopup {
    CallbackList<> openPressed;
    std::vector<WinterGiftTrailMissedDaysDisplayData> refreshed;
    bool open = false;
    int closes = 0;
    CallbackList<>& OpenPressed() override { return openPressed; }
    void Refresh(const WinterGiftTrailMissedDaysDisplayData& data) override { refreshed.push_back(data); }
    // The argument is ignored; showing on top is what opens this popup, unlike the intro, where it
    // is merely counted.
    void ShowOnTop(bool) override { open = true; }
    void Close() override {
        ++closes;
        open = false;
    }
    bool IsShowing() const override { return open; }
};

struct MenuButton final : IWinterGiftTrailMenuButton {
    CallbackList<> click;
    int day = 0, showRequests = 0, hideRequests = 0;
    bool dot = false;
    TimeSpan countdown;
    CallbackList<>& OnClick() override { return click; }
    void SetDay(int d) override { day = d; }
    void StartCountdown(TimeSpan t) override { countdown = t; }
    void SetNotification(bool value) override { dot = value; }
    // Adding a bool counts the true requests alone: true, false, true gives 2. The same holds for
    // hideRequests.
    void SetRequestShow(bool value) override { showRequests += value; }
    void SetRequestHide(bool value) override { hideRequests += value; }
};

struct WinterScreens final {
    Animations animations;
    CalendarPopup calendar;
    IntroPopup intro;
    MissedDaysPopup missed;
    MenuButton button;
    std::vector<std::string> storeOpened;
    // The calendar holds a pointer into this same object, so a copy would still queue its
    // animations in the original. WinterSessions keeps the screens behind a unique_ptr and does
    // not copy them.
    WinterScreens() { calendar.animations = &animations; }
    // The views refer to the members here and the store callback captures this, so the screens
    // must outlive the controller that receives them.
    operator WinterGiftTrailViews() {
        return {intro, calendar, missed, button, [this](const std::string& source) { storeOpened.push_back(source); }};
    }
};

// Builds one reward group with a single entry. The extra braces around the entry make Rewards an
// array of one object rather than the object itself, and the type is written as its number.
inline nlohmann::json Group(RewardType type, int amount, float percentage = 0) {
    return {{"Presentation", 0},
            {"ChestType", 0},
            {"Rewards", {{{"Type", static_cast<int>(type)}, {"Amount", amount}, {"Percentage", percentage}, {"ChestType", 0}}}}};
}

// Day N pays N gems; the gift is 100 gems and a skin.
inline nlohmann::json WinterRecord(const char* startDate = "2026-12-01") {
    // Day 1 sits at index 0 and day 24 at index 23. The special days stay in this list too, so day
    // 4 still has its 4 gems.
    nlohmann::json days = nlohmann::json::array();
    for (int d = 1; d <= 24; ++d) days.push_back(Group(RewardType::Gems, d));
    return {{"IsEnabled", true},
            {"MinLevel", 2},
            {"StartDate", startDate},
            {"ExtraDays", 6},
            {"MissedDayPrice", 1},
            {"DayRewards", days},
            {"SpecialDays", {4, 10, 17}},
            {"Day25Reward", Group(RewardType::Gems, 100)},
            {"Day25RewardSkin", Group(RewardType::Skin, 3)}};
}

// Only the new state is filled in; previousState keeps its default.
inline void EnterState(GameState state) {
    GameStateChangedEvent e;
    e.state = state;
    EventBus<GameStateChangedEvent>::Raise(e);
}

// One game session after another over the same store.
class WinterSessions {
public:
    // ownStore false: the caller has set the store (a kill test's child on its folder).
    explicit WinterSessions(nlohmann::json record = WinterRecord(), bool ownStore = true) : document(std::move(record)) {
        // A caller that passes false must have set the store before the first session, since the
        // calendar storage and the reward queue work on it.
        if (ownStore) store.emplace();
        // The same document is handed out for whatever name is asked. The lambda captures this and
        // returns the member's address, so the object must stay where it was built.
        config._documentSource = [this](const std::string&) { return &document; };
        // Above the MinLevel of 2 in the default record, so the level does not hold the calendar
        // back.
        road.levels.index = 4;
        clock.offset = TimeSpan{};
    }
    ~WinterSessions() { End(); }
    WinterGiftTrailController& Begin() {
        // The old controller has to be gone before the screens and storage it refers to are
        // replaced below.
        End();
        screens = std::make_unique<WinterScreens>();
        storage = std::make_unique<WinterGiftTrailLocalStorage>();
        service = std::make_unique<WinterGiftTrailService>(*storage);
        granter = std::make_unique<Rewards::RewardGranterController>(road.service, rewardScreen, flights, *road.skins);
        controller = std::make_unique<WinterGiftTrailController>(config, clock, *service, gameState, road.levels, *screens,
                                                                 *granter, road.service, road.currencies, videos, nullptr);
        controller->Initialize();
        controller->Start();
        return *controller;
    }
    void End() {
        // Dispose comes first, then the objects go in reverse order of construction, each before
        // what it refers to. Screens and storage stay until the next Begin, so a test can still
        // read what the views recorded.
        if (controller) controller->Dispose();
        controller.reset();
        granter.reset();
        service.reset();
    }
    // A session at the given time that reaches the menu after start-up.
    WinterGiftTrailController& SessionAt(const char* when) {
        // Set before Begin so that Initialize and Start already run at the session's time.
        clock.now = At(when);
        auto& c = Begin();
        EventBus<PreloadingCompleteEvent>::Raise(PreloadingCompleteEvent{});
        EnterState(GameState::Menu);
        return c;
    }
    std::size_t Queued() {
        // Counts groups, not the entries inside them; no saved queue counts as 0.
        const auto q = road.service.LoadPendingRewards();
        return q ? q->Rewards.size() : 0;
    }
    // Closes every reward screen the road opens, granting each.
    void CloseRewardScreens() {
        while (rewardScreen.open) rewardScreen.GrantAndClose();
    }

    nlohmann::json document;
    WinterGiftTrailConfig config;
    std::optional<ShellTest::TempStorage> store;
    WinterClock clock;
    GameStateTracker gameState;
    Videos videos;
    RewardTest::Road road;
    OfferTest::RewardScreen rewardScreen;
    OfferTest::NoFlights flights;
    std::unique_ptr<WinterScreens> screens;
    std::unique_ptr<WinterGiftTrailLocalStorage> storage;
    std::unique_ptr<WinterGiftTrailService> service;
    std::unique_ptr<Rewards::RewardGranterController> granter;
    std::unique_ptr<WinterGiftTrailController> controller;
};

} // namespace GiftsTest
