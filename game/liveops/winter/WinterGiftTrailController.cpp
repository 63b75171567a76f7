/*
 * Runs the calendar for the player: it works out today's door, moves the season along, shows the
 * popups and menu button, and turns presses into rewards, videos and purchases. Initialize must
 * come before Start, which does nothing while the feature is off. Evaluate is the hub, reached
 * from Start, a timer and two events: it finds the day, syncs the service, refreshes the views and
 * may open a popup by itself. Player actions that pay run one at a time through RunExclusive, and
 * they store the claim and its reward together before any animation begins. Callbacks that outlive
 * Dispose are stopped by a shared alive flag.
 */
#include "game/liveops/winter/WinterGiftTrailController.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/run/IGameStateTracker.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/ui/TripleItProvider.h"

#include <fmt/format.h>

#include <exception>

namespace Frostmere::Runtime::Features::WinterGiftTrail {

namespace {

// A failed commit is only logged. The flow that called goes on as if the step had been stored,
// because memory already holds it.
void CommitOrWarn(LocalStorage::Transaction& step) {
    if (!step.Commit()) Engine::Log::Warning("[WinterGiftTrail] The step is held in memory until the disk takes it");
}

} // namespace

WinterGiftTrailController::WinterGiftTrailController(const WinterGiftTrailConfig& config, const IWinterGiftTrailClock& clock,
                                                     WinterGiftTrailService& service,
                                                     const Runtime::Core::Services::IGameStateTracker& gameState,
                                                     const ILevelsProgressionTracker& levels, WinterGiftTrailViews views,
                                                     Rewards::RewardGranterController& granterController,
                                                     Rewards::RewardGranterService& granterService, Currencies& currencies,
                                                     Runtime::UI::GameOver::IRewardedVideos& videos, const Engine::Time* time)
    : _config(config), _clock(clock), _service(service), _gameState(gameState), _levels(levels), _views(std::move(views)),
      _granterController(granterController), _granterService(granterService), _currencies(currencies), _videos(videos),
      _time(time) {}

WinterGiftTrailController::~WinterGiftTrailController() = default;

// The flag is read once. TryGetToday reads the record again later but does not look at the flag,
// so switching it takes effect only at the next Initialize.
void WinterGiftTrailController::Initialize() { _isEnabled = _config.IsEnabled(); }

// The view pointers are set here and cleared in Dispose, so a null pointer elsewhere means the
// views are not in use. Each subscription is kept in _connections for Dispose to drop.
void WinterGiftTrailController::Start() {
    if (!_isEnabled) return;
    _introPopup = &_views.intro;
    _calendarPopup = &_views.calendar;
    _missedDaysPopup = &_views.missedDays;
    _menuButton = &_views.menuButton;
    _connections.push_back(_introPopup->LetsGoPressed().Add([this] { OnIntroLetsGoPressed(); }));
    _connections.push_back(_introPopup->HideCompleted().Add([this] { OnIntroHidden(); }));
    _connections.push_back(_calendarPopup->DayPressed().Add([this](int day) { OnDayPressed(day); }));
    _connections.push_back(_calendarPopup->Day25Pressed().Add([this] { OnDay25Pressed(); }));
    _connections.push_back(_calendarPopup->InfoPressed().Add([this] { OnInfoPressed(); }));
    _connections.push_back(_missedDaysPopup->OpenPressed().Add([this] { OnOpenMissedDaysPressed(); }));
    _connections.push_back(_menuButton->OnClick().Add([this] { OnMenuButtonClick(); }));
    _connections.push_back(EventBus<PreloadingCompleteEvent>::Register(this, &WinterGiftTrailController::OnPreloadingComplete));
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, &WinterGiftTrailController::OnGameStateChanged));
    // Brings the season up to date right away instead of waiting out the first interval.
    Evaluate();
    _untilEvaluate = REEVALUATE_INTERVAL_SECONDS;
}

// Without a time source nothing runs by itself; Advance can still be called with the seconds
// directly.
void WinterGiftTrailController::Tick() {
    if (_time) Advance(_time->DeltaTime());
}

// A negative countdown means stopped, which is how Dispose switches it off. When it runs out it
// restarts from the full interval and drops the overshoot, so one very long frame causes a single
// evaluation and not a burst of them.
void WinterGiftTrailController::Advance(float seconds) {
    if (_untilEvaluate < 0) return;
    _untilEvaluate -= seconds;
    if (_untilEvaluate > 0) return;
    _untilEvaluate = REEVALUATE_INTERVAL_SECONDS;
    Evaluate();
}

// After this the handlers are disconnected, the timer is stopped and the view pointers are null,
// but videos and animations already under way may still call back. The alive flag deals with
// those.
void WinterGiftTrailController::Dispose() {
    if (!_isEnabled) return;
    _untilEvaluate = -1;
    // Replacing the pointer lets go of the old flag, so weak references taken earlier expire; the
    // new false flag stops callbacks that are wrapped from now on.
    _alive = std::make_shared<bool>(false);
    _connections.clear();
    _introPopup = nullptr;
    _calendarPopup = nullptr;
    _missedDaysPopup = nullptr;
    _menuButton = nullptr;
}

// Wraps a callback so that it runs only while the controller is in use. The weak reference doesn't
// keep the flag alive, and after Dispose the call is dropped silently, before the captured this is
// touched.
Done WinterGiftTrailController::Guard(Done done) {
    return [alive = std::weak_ptr<bool>(_alive), done = std::move(done)] {
        if (auto a = alive.lock(); a && *a) done();
    };
}

// --- the day -------------------------------------------------------------------------------

bool WinterGiftTrailController::TryGetToday(int& today) {
    // Answers false when the server clock, the record, the player's level or the start date is not
    // usable, and then leaves _data and _startDate as the last good pass set them. The start date
    // must parse before it is dereferenced below.
    if (!_clock.IsAvailable()) return false;
    auto data = _config.RemoteData();
    if (!data || !IsLevelGateMet(*data)) return false;
    DateTime start;
    if (!WinterGiftTrailCalendar::TryGetStartDate(*data, start)) return false;
    _data = std::move(data);
    _startDate = start;
    const DateTime utc = _clock.UtcNow();
    const TimeSpan deviceOffset = _clock.ZoneOffset(utc);
    // Before day 1 no season is created. While the service is uninitialized this call merely
    // returns the device's offset; once the season is loaded, the second call below compares it
    // with the stored one.
    if (WinterGiftTrailCalendar::DayIndexAt(_startDate, utc + _service.EffectiveZoneOffset(deviceOffset)) <= 0) return false;
    if (!_service.IsInitialized()) _service.Initialize(*_data->StartDate);
    // Days begin at the midnight of the most westerly zone the season was played in.
    _zoneOffset = _service.EffectiveZoneOffset(deviceOffset);
    // Counted again because the loaded season may hold a more westerly zone. At 00:30 on day 1 in
    // a zone at +60 minutes, a stored offset of -300 makes it 18:30 the evening before, which is
    // day 0, so the answer is still false.
    today = WinterGiftTrailCalendar::DayIndexAt(_startDate, utc + _zoneOffset);
    return today > 0;
}

// Uses the season's zone and not the device's, so the countdown ends at the same midnight at which
// the day number changes.
DateTime WinterGiftTrailController::LocalNow() const { return _clock.UtcNow() + _zoneOffset; }

// Returns true only when the day has changed in an open season, which tells Evaluate to redraw. A
// closed season is left alone and _today keeps its value.
bool WinterGiftTrailController::Sync(int today) {
    if (!_service.IsInitialized()) _service.Initialize(*_data->StartDate);
    if (_service.IsClosed() || today == _today) return false;
    _today = today;
    // With 6 extra days, days 1 to 31 advance the doors and day 32 or later closes the season. A
    // player who returns after the close skips AdvanceTo, so a door left ready on the last visit
    // is still ready and gets granted.
    if (today < WinterGiftTrailCalendar::CloseDay(*_data)) _service.AdvanceTo(today);
    else ExpireNow(*_data);
    return true;
}

// Can be called at any time and as often as needed, as an unchanged day does no new work on the
// doors.
void WinterGiftTrailController::Evaluate() {
    if (!_isEnabled) return;
    int today = 0;
    if (!TryGetToday(today)) return;
    // During a player flow the redraw is left out so that it doesn't cut into an animation; the
    // flow's finish redraws instead. The popup check runs even on an unchanged day, since the
    // player may only now have reached the menu.
    if (Sync(today) && !_isBusy) RefreshUI();
    TryShowAutoPopup();
}

void WinterGiftTrailController::ExpireNow(const WinterGiftTrailRemoteData& data) {
    // The close and the grants of the doors still ready are one step: a kill leaves both or neither.
    LocalStorage::Transaction step;
    // The service returns the doors it has just turned from ready to claimed, so each one is
    // granted once. These rewards go straight to the granter and are not queued for a popup.
    const auto days = _service.Expire();
    for (int day : days) {
        const auto transaction = Transaction(fmt::format("day_{}_expired", day));
        _granterService.Grant(data.GetDayReward(day), &transaction);
    }
    CommitOrWarn(step);
    Engine::Log::Info("[WinterGiftTrail] The calendar closed; {} ready door(s) granted", days.size());
    // The popups close after the commit. They show a season that has ended, and their buttons
    // would have nothing left to do.
    if (_calendarPopup && _calendarPopup->IsShowing()) _calendarPopup->Close();
    if (_missedDaysPopup && _missedDaysPopup->IsShowing()) _missedDaysPopup->Close();
}

// --- views ---------------------------------------------------------------------------------

bool WinterGiftTrailController::IsInMenu() const { return _isPreloadingComplete && _gameState.GetGameState() == GameState::Menu; }

bool WinterGiftTrailController::IsLevelGateMet(const WinterGiftTrailRemoteData& data) const {
    return _levels.OverallLevelNumber() >= data.MinLevel;
}

// _today is above 0 only after Sync has taken in a valid day, so this is false until the first
// successful evaluation, even if a stored season was already loaded.
bool WinterGiftTrailController::IsTrailActive() const {
    return _service.IsInitialized() && !_service.IsClosed() && _today > 0 && _data.has_value();
}

// Missed doors can be bought only from day 25. Until then a missed door is recovered one at a time
// with a video.
bool WinterGiftTrailController::CanSpendDiamonds() const {
    return IsTrailActive() && _today >= WinterGiftTrailCalendar::GiftDay && _service.MissedCount() > 0 && MissedDaysPrice() > 0;
}

// Ready doors count as opened, so a door the player has not yet pressed doesn't hold back the
// gift; ClaimDay25 pays it along with the rest.
bool WinterGiftTrailController::CanClaimDay25() const {
    return _service.IsInitialized() && _today > WinterGiftTrailCalendar::DoorCount && _service.AllDoorsOpened() &&
           !_service.Day25Claimed();
}

std::int32_t WinterGiftTrailController::MissedDaysPrice() const {
    return _data ? WinterGiftTrailCalendar::GetMissedDaysPrice(_service.MissedCount(), *_data) : 0;
}

// Missed doors raise the mark only from day 25, when they are what stands between the player and
// the gift. Before that a ready door is the only cause.
bool WinterGiftTrailController::HasNotification() const {
    if (!_service.IsInitialized()) return false;
    return _service.HasReadyDoor() || CanClaimDay25() ||
           (_today >= WinterGiftTrailCalendar::GiftDay && _service.MissedCount() > 0);
}

// _introQueued covers the time between showing the intro and its hiding, when IntroSeen is still
// false; without it a further evaluation could show the intro again.
bool WinterGiftTrailController::ShouldShowIntro() const { return IsTrailActive() && !_service.IntroSeen() && !_introQueued; }

// The last opened day is stored, so the calendar opens by itself once a day even across restarts,
// and only after the intro has been seen.
bool WinterGiftTrailController::ShouldAutoOpenCalendar() const {
    return IsTrailActive() && _service.IntroSeen() && _service.LastAutoOpenedDay() < _today;
}

// A calendar left open when the season ends is closed here instead of being redrawn with stale
// doors.
void WinterGiftTrailController::RefreshUI() {
    RefreshMenuButton();
    if (!_calendarPopup || !_calendarPopup->IsShowing()) return;
    if (IsTrailActive()) _calendarPopup->Refresh(BuildDisplayData());
    else _calendarPopup->Close();
}

// Day, countdown and notification are set on each pass, but show and hide are requested only when
// the visibility changes, which _isMenuButtonShown remembers.
void WinterGiftTrailController::RefreshMenuButton() {
    if (!_menuButton) return;
    if (!_service.IsInitialized() || _service.IsClosed() || _today <= 0 || !_data) {
        if (_isMenuButtonShown) {
            _isMenuButtonShown = false;
            _menuButton->SetRequestHide(true);
        }
        return;
    }
    _menuButton->SetDay(_today);
    _menuButton->StartCountdown(WinterGiftTrailCalendar::TimeUntilClose(_startDate, *_data, LocalNow()));
    _menuButton->SetNotification(HasNotification());
    if (!_isMenuButtonShown) {
        _isMenuButtonShown = true;
        _menuButton->SetRequestShow(true);
    }
}

// Opens at most one popup per call, and the intro goes first. Nothing opens outside the menu,
// during a player flow or over a calendar that is already showing.
void WinterGiftTrailController::TryShowAutoPopup() {
    if (!IsInMenu() || _isBusy || !_calendarPopup || _calendarPopup->IsShowing()) return;
    if (ShouldShowIntro() && _introPopup) {
        _introQueued = true;
        _introPopup->Show("auto");
        return;
    }
    if (ShouldAutoOpenCalendar()) {
        // Marked before the popup is shown, so the day counts as opened even if the game ends
        // while the calendar is up.
        _service.MarkAutoOpened(_today);
        ShowCalendar("auto");
    }
}

// The content is filled in before showing, so the player doesn't see the doors of an earlier day.
void WinterGiftTrailController::ShowCalendar(const std::string& reason) {
    if (!_calendarPopup || !IsTrailActive()) return;
    _calendarPopup->Refresh(BuildDisplayData());
    _calendarPopup->SetInteractable(true);
    _calendarPopup->Show(reason);
}

// Without a record or a season the result has an empty door list. Otherwise it holds 24 doors in
// order; the loop starts at 1 because GetDayReward subtracts 1 from the day.
WinterGiftTrailDisplayData WinterGiftTrailController::BuildDisplayData() const {
    WinterGiftTrailDisplayData data;
    if (!_data || !_service.IsInitialized()) return data;
    for (int day = 1; day <= WinterGiftTrailCalendar::DoorCount; ++day)
        data.Days.push_back({day, _service.GetDayState(day), _data->IsSpecialDay(day), _data->GetDayReward(day)});
    data.TimeUntilClose = WinterGiftTrailCalendar::TimeUntilClose(_startDate, *_data, LocalNow());
    data.OpenedCount = _service.OpenedCount();
    data.IsDay25Reached = IsDay25Reached();
    data.CanClaimDay25 = CanClaimDay25();
    data.Day25Claimed = _service.Day25Claimed();
    return data;
}

// The rewards listed are those of the missed doors only, merged and resolved for this player,
// while the price is the number of those doors times the price of one.
WinterGiftTrailMissedDaysDisplayData WinterGiftTrailController::BuildMissedDaysDisplayData() const {
    WinterGiftTrailMissedDaysDisplayData data;
    if (!_data || !_service.IsInitialized()) return data;
    data.MissedCount = _service.MissedCount();
    data.OpenedCount = _service.OpenedCount();
    data.Price = MissedDaysPrice();
    std::vector<LiveOpsReward> groups;
    for (int day : _service.GetDays(WinterGiftTrailDayState::Missed)) groups.push_back(_data->GetDayReward(day));
    data.MissedRewards = WinterGiftTrailRewardSummary::Build(groups, _granterService);
    return data;
}

// Only the button id differs between payouts: "day_7" for a claimed door, "day_7_expired" for the
// same door granted at the close, "day_25" for the gift.
Rewards::RewardTransactionInfo WinterGiftTrailController::Transaction(const std::string& buttonId) const {
    return {_config.FeatureId(), _config.FeatureId(), buttonId, ""};
}

// --- bus and popup handlers -----------------------------------------------------------------

void WinterGiftTrailController::OnPreloadingComplete(const PreloadingCompleteEvent&) {
    // IsInMenu stays false until this is set, so the evaluation in Start can update the doors and
    // the button but opens no popup.
    _isPreloadingComplete = true;
    Evaluate();
}

// Leaving the menu with the missed doors popup open, for a store visit or a run, closes both
// popups and remembers to bring them back on return.
void WinterGiftTrailController::OnGameStateChanged(const GameStateChangedEvent& e) {
    if (e.state != GameState::Menu) {
        if (_missedDaysPopup && _missedDaysPopup->IsShowing()) {
            _reopenMissedDaysOnMenu = true;
            if (_calendarPopup) _calendarPopup->Close();
            _missedDaysPopup->Close();
        }
        return;
    }
    // The flag is cleared even if the season has ended meanwhile, so the popups don't return at
    // some later visit. The calendar is shown first because the missed doors popup lies on top of
    // it, and both are rebuilt since the day may have changed.
    if (_reopenMissedDaysOnMenu) {
        _reopenMissedDaysOnMenu = false;
        if (_calendarPopup && _missedDaysPopup && IsTrailActive()) {
            _calendarPopup->Refresh(BuildDisplayData());
            _calendarPopup->SetInteractable(true);
            _calendarPopup->Show("");
            _missedDaysPopup->Refresh(BuildMissedDaysDisplayData());
            _missedDaysPopup->ShowOnTop(true);
        }
    }
    Evaluate();
}

// The decision is taken before Close, because hiding the intro leads to OnIntroHidden, which marks
// it as seen. An intro opened again from the info button only closes.
void WinterGiftTrailController::OnIntroLetsGoPressed() {
    const bool openCalendar = IsTrailActive() && !_service.IntroSeen();
    if (_introPopup) _introPopup->Close();
    if (openCalendar) ShowCalendar("auto");
}

// Today is marked as auto-opened too, so the calendar doesn't pop up by itself a second time on
// the day of the intro. Reopening the intro for information changes nothing.
void WinterGiftTrailController::OnIntroHidden() {
    if (!IsTrailActive() || _service.IntroSeen()) return;
    _service.MarkIntroSeen();
    _service.MarkAutoOpened(_today);
}

void WinterGiftTrailController::OnInfoPressed() {
    if (_introPopup) _introPopup->ShowOnTop();
}

void WinterGiftTrailController::OnMenuButtonClick() { ShowCalendar("main_screen_button"); }

// --- player flows ---------------------------------------------------------------------------

void WinterGiftTrailController::RunExclusive(std::function<void(Done finish)> flow) {
    // Busy lasts until the flow calls finish, not until this method returns, since flows wait for
    // videos and animations. A flow must therefore reach finish on each of its paths, or the
    // calendar stays locked.
    _isBusy = true;
    if (_calendarPopup) _calendarPopup->SetInteractable(false);
    // Shared by every copy of finish, so only the first call counts. Otherwise a flow that calls
    // finish and then throws would end twice and might release a later flow.
    auto called = std::make_shared<bool>(false);
    Done finish = Guard([this, called] {
        if (*called) return;
        *called = true;
        _isBusy = false;
        if (_calendarPopup) _calendarPopup->SetInteractable(true);
        RefreshUI();
    });
    // A flow that throws still ends, so the calendar becomes usable again. This covers only the
    // part that runs before the first wait; exceptions in later callbacks don't pass through here.
    try {
        flow(finish);
    } catch (const std::exception& e) {
        Engine::Log::Error("[WinterGiftTrail] A player flow failed: {}", e.what());
        finish();
    }
}

// A ready door is claimed and a missed one is recovered with a video. Future and claimed doors
// ignore the press.
void WinterGiftTrailController::OnDayPressed(int day) {
    if (_isBusy || !IsTrailActive() || day < 1 || day > WinterGiftTrailCalendar::DoorCount) return;
    const auto state = _service.GetDayState(day);
    if (state == WinterGiftTrailDayState::Ready) RunExclusive([this, day](Done finish) { ClaimDay(day, std::move(finish)); });
    else if (state == WinterGiftTrailDayState::Missed)
        RunExclusive([this, day](Done finish) { RecoverDay(day, std::move(finish)); });
}

void WinterGiftTrailController::ShowPendingRewards(Done done) {
    _granterController.CheckPendingRewards(std::move(done), {}, true, true);
}

void WinterGiftTrailController::ClaimDay(int day, Done finish) {
    {
        // The door's mark and its queued reward are one step.
        LocalStorage::Transaction step;
        const auto transaction = Transaction(fmt::format("day_{}", day));
        // The reward is queued, not yet shown. If the game ends before ShowPendingRewards, the
        // door is claimed and its reward is still waiting in the queue.
        _granterController.SavePendingRewards(_data->GetDayReward(day), &transaction);
        _service.Claim(day);
        CommitOrWarn(step);
    }
    Engine::Log::Info("[WinterGiftTrail] Door {} opened", day);
    if (!_calendarPopup) {
        ShowPendingRewards(std::move(finish));
        return;
    }
    // The claimed state is drawn first, then the door's animation plays, and the rewards appear
    // when it ends. Without a calendar the rewards are shown at once.
    _calendarPopup->Refresh(BuildDisplayData());
    _calendarPopup->PlayDayClaimed(day, Guard([this, finish] { ShowPendingRewards(finish); }));
}

// Ends in one of three ways: a refused video or one not watched leaves the door missed, and a
// watched one opens and claims it.
void WinterGiftTrailController::RecoverDay(int day, Done finish) {
    auto onResult = [alive = std::weak_ptr<bool>(_alive), this, day, finish](bool watched) {
        if (auto a = alive.lock(); !a || !*a) return;
        // The state is tested again because time has passed during the video; a door that is no
        // longer missed is not paid.
        if (!watched || _service.GetDayState(day) != WinterGiftTrailDayState::Missed) {
            finish();
            return;
        }
        // Claim accepts only a ready door, so this step has to come first. It is saved separately:
        // if the game ends between the two, the door stays ready and can be claimed without
        // another video.
        _service.OpenMissed(day);
        ClaimDay(day, finish);
    };
    // A refused video never calls back: the door stays missed.
    if (!_videos.Show(_config.RewardedVideoLocation(), onResult)) finish();
}

void WinterGiftTrailController::OnDay25Pressed() {
    if (_isBusy || !_service.IsInitialized() || _service.IsClosed() || _today < WinterGiftTrailCalendar::GiftDay ||
        _service.Day25Claimed() || !_data)
        return;
    // With doors still missing, the press offers to buy them instead. This popup is the way to
    // OnOpenMissedDaysPressed, which relies on the day having been checked here.
    if (!CanClaimDay25()) {
        if (!_missedDaysPopup) return;
        _missedDaysPopup->Refresh(BuildMissedDaysDisplayData());
        _missedDaysPopup->ShowOnTop(true);
        return;
    }
    RunExclusive([this](Done finish) { ClaimDay25(std::move(finish)); });
}

void WinterGiftTrailController::ClaimDay25(Done finish) {
    std::vector<RewardEntry> entries;
    // Gathered before the service claims these doors, as afterwards they are no longer ready and
    // their rewards would be left out.
    for (int day : _service.GetDays(WinterGiftTrailDayState::Ready)) {
        const auto& group = _data->GetDayReward(day).Rewards;
        entries.insert(entries.end(), group.begin(), group.end());
    }
    entries.insert(entries.end(), _data->Day25Reward.Rewards.begin(), _data->Day25Reward.Rewards.end());
    // One group carries the doors' rewards and the gift, presented in the gift's manner: a ready
    // door with 100 coins and a gift of 500 become one entry of 600. The skin group is queued
    // separately, after it.
    const LiveOpsReward merged{_data->Day25Reward.Presentation, _data->Day25Reward.ChestType,
                               WinterGiftTrailRewardSummary::Merge(entries)};
    {
        // The gift, the doors it takes with it and the season's close are one step.
        LocalStorage::Transaction step;
        const auto transaction = Transaction("day_25");
        _granterController.SavePendingRewards(std::vector<LiveOpsReward>{merged, _data->Day25RewardSkin}, &transaction);
        // The returned doors are not needed, as their rewards are already part of the merged
        // group.
        _service.ClaimDay25();
        CommitOrWarn(step);
    }
    Engine::Log::Info("[WinterGiftTrail] The gift of day 25 was taken");
    // The order is rewards, then closing the calendar, then finish. By then the season is closed,
    // so the redraw in finish hides the menu button.
    auto close = [this, finish] {
        ShowPendingRewards(Guard([this, finish] {
            if (_calendarPopup) _calendarPopup->Close();
            finish();
        }));
    };
    if (!_calendarPopup) {
        close();
        return;
    }
    _calendarPopup->Refresh(BuildDisplayData());
    _calendarPopup->PlayDay25Claimed(Guard(close));
}

void WinterGiftTrailController::OnOpenMissedDaysPressed() {
    if (_isBusy || !IsTrailActive() || _service.MissedCount() == 0) return;
    // Taken before the doors are opened: the price follows from the number of missed doors, which
    // is 0 afterwards.
    const std::int32_t price = MissedDaysPrice();
    Currency& diamonds = _currencies.Diamonds();
    // Too few diamonds spend nothing. Both popups close before the store opens, and the player has
    // to press again after buying.
    if (diamonds.Value() < price) {
        if (_missedDaysPopup) _missedDaysPopup->Close();
        if (_calendarPopup) _calendarPopup->Close();
        if (_views.openStore) _views.openStore(_config.FeatureId());
        return;
    }
    std::vector<int> days;
    {
        // The diamonds and the doors they open are one step: never paid without the doors.
        LocalStorage::Transaction step;
        diamonds.SubValue(price, false);
        EventBus<CurrencyTransactionEvent>::Raise(CurrencyTransactionEvent(&diamonds, TransactionType::spend, price,
                                                                           _config.FeatureId(), "open_missed_days",
                                                                           "open_missed_days", _config.FeatureId(), false));
        // Opens every missed door but claims none; the rewards follow in ClaimDay25, together with
        // the gift. If the game ends before that, the bought doors are stored as ready and the
        // gift can be claimed later without paying again.
        days = _service.OpenAllMissed();
        CommitOrWarn(step);
    }
    Engine::Log::Info("[WinterGiftTrail] {} missed door(s) bought for {} diamonds", days.size(), price);
    if (_missedDaysPopup) _missedDaysPopup->Close();
    RunExclusive([this, days](Done finish) { OpenMissedDays(days, std::move(finish)); });
}

void WinterGiftTrailController::OpenMissedDays(std::vector<int> days, Done finish) {
    // With no door to animate, the counter below would never reach its end, so the gift is claimed
    // directly. The same goes for a missing calendar.
    if (!_calendarPopup || days.empty()) {
        ClaimDay25(std::move(finish));
        return;
    }
    _calendarPopup->Refresh(BuildDisplayData());
    // Counts the animations still running: for 3 doors it goes 2, 1, 0, and the last to end claims
    // the gift, whatever order they finish in. It is set to the full count before the first
    // animation starts, so one that ends at once can't trigger the claim early.
    auto left = std::make_shared<std::size_t>(days.size());
    Done next = Guard([this, left, finish] {
        if (--*left == 0) ClaimDay25(finish);
    });
    for (int day : days) _calendarPopup->PlayDayOpened(day, next);
}

} // namespace Frostmere::Runtime::Features::WinterGiftTrail
