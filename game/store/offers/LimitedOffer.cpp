#include "game/store/offers/LimitedOffer.h"

#include "engine/core/Time.h"
#include "game/config/DatabaseController.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/timers/ITimerService.h"
#include "game/store/Products.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Frostmere {

namespace {

void RaiseShown(const std::string& reason) {
    EventBus<PopupShownEvent>::Raise(PopupShownEvent(LimitedOfferController::AnalyticsName, reason));
}

} // namespace

std::string FormatOfferCountdown(float seconds) {
    const double up = std::isfinite(seconds) ? std::ceil(static_cast<double>(seconds)) : 0.0;
    const long long total = static_cast<long long>(std::clamp(up, 0.0, 9.0e12));
    const long long h = total / 3600, m = (total / 60) % 60, s = total % 60;
    return h > 0 ? fmt::format("{}:{:02}:{:02}", h, m, s) : fmt::format("{:02}:{:02}", m, s);
}

LimitedOfferRemote LimitedOfferRemote::Read() {
    using Runtime::Database::DatabaseController;
    LimitedOfferRemote r;
    const char* items[3] = {"cvroffer1", "cvroffer2", "cvroffer3"};
    for (int i = 0; i < 3; ++i) {
        r.show[i] = DatabaseController::GetInt("CVR", items[i], "show");
        r.duration[i] = DatabaseController::GetInt("CVR", items[i], "duration");
    }
    r.storeReview = DatabaseController::GetInt("CVR", "apple_review", "show") == 1;
    return r;
}

LimitedOfferController::LimitedOfferController(const ILevelsProgressionTracker& progression, const IAttemptTracker& attempts,
                                               LimitedOfferViews views, ITimerService& timers, const Engine::Time* time)
    : _progression(progression), _attempts(attempts), _popup(views.popup), _button(views.button), _timers(timers), _time(time) {}

void LimitedOfferController::LoadRemoteConfigs(const LimitedOfferRemote& remote) {
    _isInited = true;
    _storeReview = remote.storeReview;
    _isOfferEnabled = remote.show[0] == 1 || remote.show[1] == 1 || remote.show[2] == 1;
    _activeOffer = nullptr;
    Store::LimitedTimeOfferProductData* tiers[3] = {cheapOffer, midOffer, expensiveOffer};
    for (int i = 0; i < 3; ++i)
        if (remote.show[i] == 1) {
            _activeOffer = tiers[i];
            _offerSecondsDuration = remote.duration[i];
            break;
        }
}

void LimitedOfferController::Start() {
    if (_started) return;
    _started = true;
    _bus.push_back(EventBus<LevelLoadingEndEvent>::Register(this, &LimitedOfferController::OnLevelLoaded));
    _bus.push_back(EventBus<GameStateChangedEvent>::Register(this, &LimitedOfferController::OnGameStateChanged));
    _click = _button.Clicked().Add([this] { ShowPopup("menu_button_click"); });
    if (_isInited) RestartProposeTask();
    if (_activeOffer) {
        _popup.SetProductData(*_activeOffer);
        _popup.SetStoreReviewMode(_storeReview);
        // In review mode a purchase leaves the offer as it is.
        if (!_storeReview) _purchased = _activeOffer->OnPurchased.Add([this] { OnOfferPurchase(); });
    }
    if (_activeOffer)
        _activeOffer->SetOwnerCheck(
            [this] { return _storeReview || _attached || _timers.Exists(LIMITED_OFFER_TIMER_KEY) || _popup.IsLastChanceOpen(); });
    // In review mode every tier can be picked in the popup and bought.
    if (_storeReview && _activeOffer)
        for (auto* tier : {cheapOffer, midOffer, expensiveOffer})
            if (tier && tier != _activeOffer) tier->SetOwnerCheck([] { return true; });
}

void LimitedOfferController::Dispose() {
    if (!_started) return;
    _started = false;
    _bus.clear();
    _click.Release();
    _purchased.Release();
    if (_activeOffer) _activeOffer->SetOwnerCheck({});
    if (_storeReview && _activeOffer)
        for (auto* tier : {cheapOffer, midOffer, expensiveOffer})
            if (tier) tier->SetOwnerCheck({});
    _attached = false;
    _isProposing = false;
}

bool LimitedOfferController::CanShowOffer() const {
    const bool levelGate = _progression.OverallLevelIndex() + 1 >= proposeOnLevel ||
                           (_storeReview && _attempts.TotalAttempts() > 0);
    return levelGate && _isOfferEnabled && _activeOffer && !_activeOffer->IsPurchased() &&
           !LocalStorage::GetBool(LIMITED_OFFER_WAS_SHOWN_KEY, false);
}

void LimitedOfferController::RestartProposeTask() {
    // A new proposal replaces the one in flight.
    _isProposing = true;
    _proposalStep = 0;
    _proposalWait = 0;
    StepProposal(0);
}

void LimitedOfferController::StepProposal(float dt) {
    if (!_isProposing) return;
    if (_proposalStep == 0) {
        if (!CanShowOffer()) {
            _isProposing = false;
            _button.SetRequestHide(true);
            return;
        }
        _popup.SetNormalMode();
        if (_timers.Exists(LIMITED_OFFER_TIMER_KEY)) {
            // Running since an earlier level or session: re-attached, not reopened.
            _isProposing = false;
            _popup.Close();
            Attach();
            UpdateUIStates();
            return;
        }
        _timers.Start(LIMITED_OFFER_TIMER_KEY, static_cast<float>(std::max(0, _offerSecondsDuration)));
        _timers.Save();
        _proposalStep = 1;
        _proposalWait = showPopUpDelay;
        return;
    }
    // Without a game clock (a bare scene) the delay passes at once.
    _proposalWait = _time ? _proposalWait - dt : 0;
    if (_proposalWait > 0) return;
    _isProposing = false;
    ShowPopup("force_show_offer");
    Attach();
    UpdateUIStates();
}

void LimitedOfferController::Attach() {
    _attached = true;
    _lastWholeSecond = -1;
}

void LimitedOfferController::Detach() { _attached = false; }

float LimitedOfferController::SecondsLeft() const {
    float seconds = 0;
    _timers.TryGetSecondsRemaining(LIMITED_OFFER_TIMER_KEY, seconds);
    return seconds;
}

void LimitedOfferController::UpdateUIStates() {
    if (!_timers.Exists(LIMITED_OFFER_TIMER_KEY)) return;
    const float left = SecondsLeft();
    _button.HighlightLowTimeLeft(highlightOnSecondsLeft >= left, true);
    _button.SetTimerText(left);
    _button.SetRequestShow(true);
    _popup.SetTimerText(left);
    if (left <= 0) OnTimerComplete();
}

void LimitedOfferController::Tick() {
    const float dt = _time ? _time->DeltaTime() : 0.0f;
    StepProposal(dt);
    if (_hideIn >= 0) {
        _hideIn -= dt;
        if (_hideIn < 0) _popup.Close();
    }
    if (!_attached) return;
    const float left = SecondsLeft();
    if (left <= 0) return OnTimerComplete();
    const int whole = static_cast<int>(std::ceil(left));
    if (whole != _lastWholeSecond) {
        _lastWholeSecond = whole;
        OnTimerUpdate(left);
    }
}

void LimitedOfferController::OnTimerUpdate(float secondsRemaining) {
    _popup.SetTimerText(secondsRemaining);
    _button.SetTimerText(secondsRemaining);
    _button.HighlightLowTimeLeft(secondsRemaining <= highlightOnSecondsLeft, false);
}

void LimitedOfferController::OnTimerComplete() {
    _timers.Remove(LIMITED_OFFER_TIMER_KEY);
    _timers.Save();
    Detach();
    _isTimerExpired = true;
    if (_currentGameState != GameState::Play) {
        _isTimerExpired = false;
        ShowLastChance();
    }
}

void LimitedOfferController::OnGameStateChanged(const GameStateChangedEvent& e) {
    _currentGameState = e.state;
    if (e.state == GameState::Menu && _isTimerExpired) {
        _isTimerExpired = false;
        ShowLastChance();
    }
}

void LimitedOfferController::ShowLastChance() {
    Detach();
    _popup.SetLastChanceMode(true);
    _popup.Enqueue();
    _button.SetRequestHide(true);
    LocalStorage::SetBool(LIMITED_OFFER_WAS_SHOWN_KEY, true);
    RaiseShown("last_chance_offer");
}

void LimitedOfferController::ShowPopup(const std::string& reason) {
    _popup.Enqueue();
    RaiseShown(reason);
}

void LimitedOfferController::OnOfferPurchase() {
    // Inside the purchase's committed step: the offer ends with the grant.
    _purchased.Release();
    _timers.Remove(LIMITED_OFFER_TIMER_KEY);
    Detach();
    _isTimerExpired = false;
    _popup.SetPurchased();
    _hideIn = _time ? hidePopUpDelay : -1;
    if (!_time) _popup.Close();
    _button.SetRequestHide(true);
    LocalStorage::SetBool(LIMITED_OFFER_WAS_SHOWN_KEY, true);
    _timers.Save();
}

} // namespace Frostmere
