/*
 * Runs one offer from loading to purchase. Initialize sets the enabled flag that Start depends on,
 * loads the record and schedule and puts the sale rule on the product; Start joins the views and
 * events. Timer, events, menu clicks and the sale rule all go through EvaluateSchedule, which
 * settles the window, then availability, then refreshes the button, the listeners and the popup. A
 * purchase leaves by RequestPurchase and comes back by OnPurchased, which stores the rewards and
 * the offer's mark together before anything is presented.
 */
#include "game/liveops/offers/ScheduledOfferControllerBase.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/analytics/IGameAnalytics.h"
#include "game/analytics/MetaAnalytics.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/liveops/offers/OfferProduct.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"

namespace Frostmere::Runtime::Features::ScheduledOffers {

using RecurringSchedules::ISchedule;
using RecurringSchedules::RecurringSchedule;

ScheduledOfferControllerBase::ScheduledOfferControllerBase(const ScheduledOfferConfig& config, const IOfferClock& clock,
                                                           ScheduledOfferViews views,
                                                           Rewards::RewardGranterController& rewardGranterController,
                                                           const ILevelsProgressionTracker& levelsTracker,
                                                           const Engine::Time* time, Analytics::IGameAnalytics& analytics)
    : _config(config), _clock(clock), _views(views), _rewardGranterController(rewardGranterController),
      _levelsTracker(levelsTracker), _time(time), _analytics(analytics), _storage(config.OfferId()), _service(_storage) {}

ScheduledOfferControllerBase::~ScheduledOfferControllerBase() {
    // The rule captures this controller, so the product must not keep it any longer. A disabled
    // offer never set a rule and leaves the product's alone.
    if (auto* product = _config.IapProduct(); product && _isEnabled) product->SetSaleRule({});
}

bool ScheduledOfferControllerBase::TryLoadSchedule(std::unique_ptr<ISchedule>& schedule) {
    RecurringSchedule loaded;
    if (!RecurringSchedule::TryLoadFromDatabase(_config.ScheduleDataSetId(), loaded)) {
        // A failed load also drops the schedule held before, so the offer cannot go on running on
        // an old one.
        schedule.reset();
        return false;
    }
    schedule = std::make_unique<RecurringSchedule>(loaded);
    return true;
}

void ScheduledOfferControllerBase::Initialize() {
    _isEnabled = _config.IsEnabled();
    if (!_isEnabled) return;
    _service.Initialize();
    _rewards = _config.Rewards();
    if (!TryLoadSchedule(_schedule))
        Engine::Log::Warning("[{}] No valid schedule in \"{}\": the offer stays off", _config.OfferId(),
                             _config.ScheduleDataSetId());
    if (auto* product = _config.IapProduct()) {
        // Joined here and not in Start, so a purchase that completes before the views are joined
        // is still granted, even when no schedule was loaded.
        _connections.push_back(product->OnPurchased().Add([this] { OnPurchased(); }));
        // The product is on sale only where this offer's rules allow it.
        product->SetSaleRule([this] { return _purchasing || MaySell(); });
    }
    OnInitialize();
}

void ScheduledOfferControllerBase::Start() {
    if (!_isEnabled) return;
    _started = true;
    _popup = &_views.popup;
    _connections.push_back(_popup->PurchaseClicked().Add([this](Engine::RectTransform* r) { OnPopupPurchaseClicked(r); }));
    _menuButton = &_views.menuButton;
    _connections.push_back(_menuButton->OnClick().Add([this] { OnMenuButtonClick(); }));
    _connections.push_back(
        EventBus<PreloadingCompleteEvent>::Register(this, &ScheduledOfferControllerBase::OnPreloadingComplete));
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, &ScheduledOfferControllerBase::OnGameStateChanged));
    _connections.push_back(EventBus<TimeOffsetChangedEvent>::Register(this, &ScheduledOfferControllerBase::OnTimeOffsetChanged));
    auto* product = _config.IapProduct();
    // A price that is already known needs no later refresh; one that arrives afterwards triggers
    // it once.
    _priceWasReady = product && product->HasPrice();
    EvaluateSchedule();
}

void ScheduledOfferControllerBase::Tick() {
    if (_time) Advance(_time->DeltaTime());
}

void ScheduledOfferControllerBase::Advance(float seconds) {
    if (!_started) return;
    _sinceEvaluation += seconds;
    if (_sinceEvaluation < REEVALUATE_INTERVAL_SECONDS) return;
    // Back to zero, not to the overshoot: one very long frame gives a single evaluation, not
    // several to catch up.
    _sinceEvaluation = 0;
    EvaluateSchedule();
    RefreshWhenPriceBecomesReady();
}

void ScheduledOfferControllerBase::Dispose() {
    if (!_isEnabled) return;
    _started = false;
    // Dropping the connections first keeps clicks and events from arriving once the view pointers
    // below are null.
    _connections.clear();
    if (auto* product = _config.IapProduct()) product->SetSaleRule({});
    _popup = nullptr;
    _menuButton = nullptr;
}

bool ScheduledOfferControllerBase::IsLevelGateMet() const {
    // The minimum itself is enough: with a minimum of 5, level 5 opens the gate and level 4 does
    // not.
    return _levelsTracker.OverallLevelNumber() >= _config.MinFeatureLevel();
}

void ScheduledOfferControllerBase::EvaluateSchedule() {
    // Without valid time the last known state stays as it is, so an open offer does not vanish on
    // a brief loss of server time. MaySell checks the time itself for this reason.
    if (!_schedule || !IsTimeValid()) return;
    const ScheduleWindow window = ScheduledOfferEvaluator::Evaluate(_schedule.get(), true, UtcNow());
    bool forceRefresh = false;
    // When one window follows another with no evaluation in between, the active flag stays true
    // and only the start differs; comparing starts still refreshes the button and the listeners.
    if (window.IsActive) forceRefresh = !_isScheduleActive || window.Start != _windowStart;
    if (window.IsActive) {
        // Synced before the checks below, so that they read this window's marks and not the
        // previous one's.
        _service.SyncWindow(window.Start);
        _windowStart = window.Start;
        _windowEnd = window.End;
    }
    _isScheduleActive = window.IsActive;
    if (!_sessionStartEvaluated) {
        _sessionStartEvaluated = true;
        // Decided once, at the first evaluation that has a schedule and valid time. A window
        // opening later in the session does not arm the automatic popup here.
        _popupPending = ComputeAvailability() && !IsPurchaseBlocked() && !HasShownPopup();
    }
    // Availability comes first: the block refresh does nothing more than note the change while the
    // offer is off, and the popup needs the offer to be available.
    UpdateAvailability(forceRefresh);
    RefreshWhenPurchaseBlockChanges();
    TryShowPopup();
}

bool ScheduledOfferControllerBase::ComputeAvailability() const {
    // For an offer that does not stay visible, a purchase block is the same as being unavailable.
    return _isEnabled && _isScheduleActive && IsLevelGateMet() && (StaysVisibleWhenBlocked() || !IsPurchaseBlocked());
}

void ScheduledOfferControllerBase::UpdateAvailability(bool forceRefresh) {
    const bool available = ComputeAvailability();
    if (available == _isAvailable && !forceRefresh) return;
    _isAvailable = available;
    if (_menuButton) {
        if (available) {
            _menuButton->SetRemainingTime(MenuTimerRemaining());
            _menuButton->SetRequestShow(true);
        } else {
            _menuButton->SetRequestHide(true);
        }
    }
    // Raised on a forced refresh too, even if the value did not change, so listeners must read the
    // state anew and not toggle.
    _availabilityChanged();
}

void ScheduledOfferControllerBase::RefreshWhenPurchaseBlockChanges() {
    // An offer that hides when blocked already reports the change through its availability.
    if (!StaysVisibleWhenBlocked()) return;
    const bool blocked = IsPurchaseBlocked();
    if (blocked == _wasPurchaseBlocked) return;
    // Noted even while the offer is off; no refresh is owed then, since the popup is set up anew
    // each time it is shown.
    _wasPurchaseBlocked = blocked;
    if (!_isAvailable) return;
    if (_popup) _popup->Setup(GetDisplayData());
    if (_menuButton) _menuButton->SetRemainingTime(MenuTimerRemaining());
    _availabilityChanged();
}

void ScheduledOfferControllerBase::RefreshWhenPriceBecomesReady() {
    if (_priceRefreshDone || _priceWasReady) return;
    auto* product = _config.IapProduct();
    if (!product || !product->HasPrice()) return;
    // Counts as done even if the offer is off at this moment: a popup opened later reads the price
    // in its own Setup.
    _priceWasReady = true;
    _priceRefreshDone = true;
    if (!_isAvailable) return;
    if (_popup) _popup->Setup(GetDisplayData());
    _availabilityChanged();
}

TimeSpan ScheduledOfferControllerBase::TimeRemaining() const {
    if (!_isScheduleActive || !IsTimeValid()) return {};
    // A window ending at 18:00 and read at 16:30 gives an hour and a half.
    return _windowEnd - UtcNow();
}

TimeSpan ScheduledOfferControllerBase::MenuTimerRemaining() const {
    // While blocked, the button counts down to the next chance to buy, not to the window's end.
    if (StaysVisibleWhenBlocked() && IsPurchaseBlocked()) return TimeUntilPurchasable();
    return TimeRemaining();
}

ScheduledOfferDisplayData ScheduledOfferControllerBase::GetDisplayData() {
    ScheduledOfferDisplayData data;
    data.TimeRemaining = TimeRemaining();
    auto* product = _config.IapProduct();
    data.Price = product ? product->Price() : std::string();
    data.CanPurchase = product && product->CanBePurchased() && !IsPurchaseBlocked();
    data.TimeUntilPurchasable = IsPurchaseBlocked() ? TimeUntilPurchasable() : TimeSpan{};
    data.OriginalPrice = OriginalPrice();
    data.Rewards = _rewards;
    return data;
}

void ScheduledOfferControllerBase::TryShowPopup() {
    // The popup stays pending until all these conditions hold together, so being outside the menu
    // delays it and does not cancel it.
    if (!_popupPending || !_isInMenu || !_isAvailable || IsPurchaseBlocked() || !CanAutoShowPopup()) return;
    // Lowered before showing, so that another evaluation set off by the popup cannot open it a
    // second time.
    _popupPending = false;
    MarkPopupShown();
    ShowPopup("auto");
}

void ScheduledOfferControllerBase::ShowPopup(const std::string& reason) {
    if (!_popup) return;
    _popup->Setup(GetDisplayData());
    _popup->Show(reason);
    Engine::Log::Info("[{}] Popup shown: {}", _config.OfferId(), reason);
}

void ScheduledOfferControllerBase::OnMenuButtonClick() {
    // Withdrawn before the evaluation, which could otherwise show the automatic popup just ahead
    // of the one the player asked for.
    _popupPending = false;
    EvaluateSchedule();
    if (!_isAvailable) return;
    MarkPopupShown();
    ShowPopup("main_screen_button");
}

void ScheduledOfferControllerBase::OpenPopupFromShop() {
    if (!_isAvailable) return;
    MarkPopupShown();
    ShowPopup("shop_panel");
}

void ScheduledOfferControllerBase::OnPopupPurchaseClicked(Engine::RectTransform* source) {
    RequestPurchase(source, _popup ? _popup->AnalyticsName() : OfferPopupId());
}

bool ScheduledOfferControllerBase::MaySell() {
    // Evaluates anew, so the store gets an answer for this moment and not for the last interval.
    // It may therefore also refresh the views, or show the pending popup.
    EvaluateSchedule();
    return _isEnabled && _isAvailable && !IsPurchaseBlocked() && IsTimeValid();
}

void ScheduledOfferControllerBase::RequestPurchase(Engine::RectTransform* source, const std::string& location) {
    auto* product = _config.IapProduct();
    if (!MaySell() || !product) {
        Engine::Log::Warning("[{}] Purchase ignored - offer is not available (check the offer cheat's Availability checks).",
                             _config.OfferId());
        return;
    }
    // While this is set the sale rule says yes at once, so the store's question during the call
    // does not repeat the evaluation just made.
    _purchasing = true;
    // Covers a confirmation that arrives after the call has returned. A completed take goes 0, 1,
    // then back to 0 in OnPurchased; a refused one is counted down by the callback.
    ++_takesUnderWay;
    // The callback may come after this controller is gone, so it checks this before touching a
    // member.
    auto alive = std::weak_ptr<bool>(_alive);
    product->Purchase(source, _config.OfferId(), _config.OfferName(), location, [this, alive](bool taken) {
        // A refused or cancelled take leaves nothing under way; a taken one was counted off below.
        if (!alive.expired() && !taken && _takesUnderWay > 0) --_takesUnderWay;
    });
    _purchasing = false;
}

void ScheduledOfferControllerBase::OnPurchased() {
    // The store asks this offer's rule before every take, so a completed purchase is always
    // paid: also when its confirmation, or a restart after a crash, comes after the window
    // closed or while the server time is not valid.
    const bool ours = _purchasing || _takesUnderWay > 0;
    // Lowered only after `ours` was read, or a late confirmation of the last take would look like
    // a foreign one.
    if (_takesUnderWay > 0) --_takesUnderWay;
    if (!ours && !MaySell())
        Engine::Log::Warning("[{}] A purchase completed while the offer is not on sale: granted all the same", _config.OfferId());
    const std::string& id = _config.OfferId();
    const Rewards::RewardTransactionInfo context(id, id, id + "_purchase", _config.OfferName());
    {
        // The queued rewards and the offer's own mark are one committed step.
        LocalStorage::Transaction step;
        _rewardGranterController.SavePendingRewards(_rewards, &context);
        OnPurchaseCompleted();
        // A failed commit does not stop the grant; the rewards are presented below all the same.
        if (!step.Commit()) Engine::Log::Warning("[{}] The purchase is held in memory until the disk takes it", id);
    }
    if (auto* meta = _analytics.MetaOrNull())
        meta->OfferReward(1, id, _config.IapProduct() ? _config.IapProduct()->ID() : std::string());
    if (PresentRewardsOnTopOfPopup()) {
        if (_popup) _popup->Setup(GetDisplayData());
        // Forced, because an offer that stays visible after the purchase keeps the same
        // availability and would otherwise not refresh. The popup remains open beneath the rewards
        // and closes through the callback.
        UpdateAvailability(true);
        RefreshWhenPurchaseBlockChanges();
        _rewardGranterController.CheckPendingRewards([this] { ClosePopupIfShown(); }, {}, true, true);
    } else {
        if (_popup) _popup->Close();
        UpdateAvailability(false);
        _rewardGranterController.CheckPendingRewards({}, {}, false, false);
    }
}

void ScheduledOfferControllerBase::ClosePopupIfShown() {
    if (_popup && _popup->IsShownInScene()) _popup->Close();
}

void ScheduledOfferControllerBase::RefreshMenuTimer() {
    if (_isAvailable && IsTimeValid() && _menuButton) _menuButton->SetRemainingTime(MenuTimerRemaining());
}

void ScheduledOfferControllerBase::OnPreloadingComplete() {
    _isInMenu = true;
    EvaluateSchedule();
}

void ScheduledOfferControllerBase::OnGameStateChanged(const GameStateChangedEvent& e) {
    // Leaving the menu is only noted, which holds back the automatic popup; coming back evaluates
    // at once.
    _isInMenu = e.state == GameState::Menu;
    if (!_isInMenu) return;
    EvaluateSchedule();
    // An evaluation that finds nothing changed leaves the button's timer alone, so the time that
    // has passed is put on it here.
    RefreshMenuTimer();
}

void ScheduledOfferControllerBase::OnTimeOffsetChanged() {
    EvaluateSchedule();
    RefreshMenuTimer();
}

void ScheduledOfferControllerBase::ResetForCheats() {
    _service.Reset();
    ResetExtraStateForCheats();
    // With the flag and the start cleared, a window that is still open looks new to the evaluation
    // below, which then forces a refresh.
    _isScheduleActive = false;
    _windowStart = {};
    EvaluateSchedule();
}

} // namespace Frostmere::Runtime::Features::ScheduledOffers
