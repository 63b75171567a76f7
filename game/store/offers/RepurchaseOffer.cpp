/*
 * Runs a one-time discount offer on a pack the player has bought before. Buying an original pack
 * records its id and time; at Start and on each return to the menu the controller either resumes
 * the running offer or tries to start one from that record. The timer tells whether an offer is
 * running, while the stored record tells which products it covers and whether the offer was
 * already used. The offer closes when the countdown ends or the discounted pack is bought.
 * Products and remote settings should be in place before Start.
 */
#include "game/store/offers/RepurchaseOffer.h"

#include "engine/core/Log.h"
#include "game/config/DatabaseController.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/timers/ITimerService.h"
#include "game/store/Products.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Frostmere {

DiscountOfferData DiscountOfferData::Load() {
    const auto text = LocalStorage::GetString(STORAGE_KEY, "");
    if (text.empty()) return {};
    if (auto data = Parse(text)) return *data;
    // An unreadable record must not bring the one-time offer back: it counts as shown.
    Engine::Log::WarningOnce("RepurchaseOfferData.unreadable",
                             "[RepurchaseOffer] The stored offer is not readable; no new offer starts");
    DiscountOfferData data;
    data.hasBeenShown = true;
    return data;
}

void DiscountOfferData::Save() const { LocalStorage::SetString(STORAGE_KEY, ToJson()); }

// Ends the running offer but keeps hasBeenShown, which is what stops TryStartNewOffer from
// starting another.
void DiscountOfferData::ClearActiveOffer() {
    offerProductId.clear();
    originalProductId.clear();
    discountPercent = 0;
    Save();
}

// Touches storage alone. A record already loaded keeps its values, so the caller must replace its
// own copy too, as CheatForceShowOffer does.
void DiscountOfferData::Reset() { LocalStorage::SetString(STORAGE_KEY, ""); }

// Each purchase overwrites the one before, so Allows judges by the latest and offers at most one
// candidate.
void RepurchaseTrigger::RecordPurchase(const std::string& productId, DateTime utcNow) {
    LocalStorage::SetString(LastPurchaseIdKey, productId);
    LocalStorage::SetLong(LastPurchaseTicksKey, utcNow.Ticks());
}

bool RepurchaseTrigger::Allows(float thresholdHours, int thresholdCalendarDays, DateTime utcNow,
                               std::vector<std::string>& candidates) {
    candidates.clear();
    const auto id = LocalStorage::GetString(LastPurchaseIdKey, "");
    const auto ticks = LocalStorage::GetLong(LastPurchaseTicksKey, 0);
    // No recorded purchase, an invalid time or one later than now all refuse. The last happens
    // when the device clock is set back after a purchase.
    if (id.empty() || ticks <= 0 || !DateTime::IsValidTicks(ticks) || ticks > utcNow.Ticks()) return false;
    const DateTime last(ticks, DateTimeKind::Utc);
    const double hours = (utcNow - last).TotalSeconds() / 3600.0;
    // Days are local midnights crossed, not spans of 24 hours: bought at 23:00 and checked at
    // 01:00 gives 1 day but 2 hours. Both thresholds must be met, so 24 hours and 1 day would
    // still refuse here.
    const auto days = (utcNow.ToLocalTime().Date() - last.ToLocalTime().Date()).ticks / TimeSpan::TicksPerDay;
    // Written as a negated comparison so that a NaN threshold refuses instead of passing.
    if (!(hours >= static_cast<double>(thresholdHours)) || days < thresholdCalendarDays) return false;
    candidates.push_back(id);
    return true;
}

Store::DiscountedIAPProductData* RepurchaseOfferHelper::FindDiscountedProductById(const std::string& id) const {
    for (auto* p : _discountedProducts)
        if (p && p->ID() == id) return p;
    return _fallbackProduct && _fallbackProduct->ID() == id ? _fallbackProduct : nullptr;
}

Store::IAPProductData* RepurchaseOfferHelper::FindOriginalProductById(const std::string& id) const {
    for (auto* p : _discountedProducts)
        if (p && p->OriginalProduct() && p->OriginalProduct()->ID() == id) return p->OriginalProduct();
    if (_fallbackProduct && _fallbackProduct->OriginalProduct() && _fallbackProduct->OriginalProduct()->ID() == id)
        return _fallbackProduct->OriginalProduct();
    return nullptr;
}

// Maps a bought pack to its discounted version. An unknown id gives the fallback, which may be
// null, so a caller that needs a real match must compare with Fallback.
Store::DiscountedIAPProductData* RepurchaseOfferHelper::ResolveOfferProduct(const std::string& productId) const {
    for (auto* p : _discountedProducts)
        if (p && p->OriginalProduct() && p->OriginalProduct()->ID() == productId) return p;
    return _fallbackProduct;
}

RepurchaseOfferRemote RepurchaseOfferRemote::Read() {
    using Runtime::Database::DatabaseController;
    const char* id = RepurchaseOfferController::DATASET_ID;
    RepurchaseOfferRemote r;
    // Exactly 1 switches the feature on; 2 leaves it off.
    r.enabled = DatabaseController::GetInt(id, "config", "enabled") == 1;
    r.offerDurationSeconds = DatabaseController::GetInt(id, "config", "offer_duration_seconds");
    r.thresholdHours = DatabaseController::GetFloat(id, "config", "threshold_hours");
    r.thresholdCalendarDays = DatabaseController::GetInt(id, "config", "threshold_calendar_days");
    return r;
}

RepurchaseOfferController::RepurchaseOfferController(RepurchaseOfferViews views, const IAttemptTracker& attempts,
                                                     ITimerService& timers)
    : _popup(views.popup), _button(views.button), _attempts(attempts), _timers(timers) {}

// 0.25 gives 25, 0.125 gives 12.5 and rounds to 12, and 1.3 is capped at 100. Non-finite rates
// leave first, because clamp lets NaN through and converting it to int is undefined.
int RepurchaseOfferController::DiscountPercent(float rate) {
    const float percent = rate * 100.0f;
    if (!std::isfinite(percent)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(percent, 0.0f, 100.0f))); // halves to even
}

// The helper is built from the products as set at this point, so they must be assigned before the
// call. The record in memory is replaced by the stored one.
void RepurchaseOfferController::LoadRemoteConfigs(const RepurchaseOfferRemote& remote) {
    _isFeatureEnabled = remote.enabled;
    _offerDurationSeconds = remote.offerDurationSeconds;
    _offerHelper.emplace(remote.thresholdHours, remote.thresholdCalendarDays, _fallbackProduct, _discountedProducts);
    _offerData = DiscountOfferData::Load();
}

void RepurchaseOfferController::Start() {
    if (_started) return;
    _started = true;
    // Makes sure a helper and a loaded record exist even if no remote settings were given.
    if (!_offerHelper) LoadRemoteConfigs({});
    _connections.push_back(_button.Clicked().Add([this] { ShowPopup("main_screen_button"); }));
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, &RepurchaseOfferController::OnGameStateChanged));
    std::vector<Store::DiscountedIAPProductData*> all = _discountedProducts;
    if (_fallbackProduct) all.push_back(_fallbackProduct);
    for (auto* p : all) {
        if (!p) continue;
        // True just for the product named in the record, and while time is left, so the other
        // discounted packs do not pass as offered.
        p->SetOwnerCheck(
            [this, p] { return _offerData.IsActive() && _offerData.offerProductId == p->ID() && SecondsLeft() > 0; });
        _connections.push_back(p->OnPurchased.Add([this, p] { OnPurchased(*p); }));
        // The trigger remembers the last purchase of a pack that has a discounted version.
        if (auto* original = p->OriginalProduct())
            _connections.push_back(original->OnPurchased.Add(
                [this, original] { RepurchaseTrigger::RecordPurchase(original->ID(), _utcNow ? _utcNow() : DateTime()); }));
    }
    // Purchases are recorded above even with the feature off, so the trigger already has a history
    // when it is switched on.
    if (_isFeatureEnabled) TryProposeOffer();
    else _button.SetRequestHide(true);
}

void RepurchaseOfferController::Dispose() {
    if (!_started) return;
    _started = false;
    _connections.clear();
    // The checks capture `this`, and the products would keep calling into the controller after it
    // is gone.
    for (auto* p : _discountedProducts)
        if (p) p->SetOwnerCheck({});
    if (_fallbackProduct) _fallbackProduct->SetOwnerCheck({});
}

void RepurchaseOfferController::OnGameStateChanged(const GameStateChangedEvent& e) {
    if (e.state == GameState::Menu && _isFeatureEnabled) TryProposeOffer();
}

float RepurchaseOfferController::SecondsLeft() const {
    // The call's result is ignored; 0 stands if the service writes nothing, so a missing timer
    // reads as run out.
    float seconds = 0;
    _timers.TryGetSecondsRemaining(TIMER_KEY, seconds);
    return seconds;
}

void RepurchaseOfferController::TryProposeOffer() {
    if (_timers.Exists(TIMER_KEY)) {
        // The countdown ended before Tick could close the offer, so it closes here and no new one
        // starts in this call.
        if (SecondsLeft() <= 0) return CloseOffer();
        RestoreFromRecord();
    } else if (!TryStartNewOffer()) {
        return;
    }
    // Attached once, however often the menu comes back.
    _attached = true;
    UpdateUIStates();
}

// Fills the views again with the time still left and the percent saved at the start, so a changed
// rate does not alter an offer already running. It does not open the popup; the player reaches it
// through the button.
void RepurchaseOfferController::RestoreFromRecord() {
    if (!_offerData.IsActive() || !_offerHelper) return;
    auto* product = _offerHelper->FindDiscountedProductById(_offerData.offerProductId);
    auto* original = _offerHelper->FindOriginalProductById(_offerData.originalProductId);
    if (!product || !original) return;
    _button.SetOfferImage(product->OfferImage());
    _popup.Setup(*product, *original, _offerData.discountPercent, SecondsLeft());
}

bool RepurchaseOfferController::TryStartNewOffer() {
    std::vector<std::string> candidates;
    const DateTime now = _utcNow ? _utcNow() : DateTime();
    // A new offer needs the purchase to be old enough, at least one attempt, and no earlier offer
    // on record.
    const bool allowed = _offerHelper &&
                         RepurchaseTrigger::Allows(_offerHelper->ThresholdHours(), _offerHelper->ThresholdCalendarDays(), now,
                                                   candidates) &&
                         _attempts.TotalAttempts() > 0 && !_offerData.hasBeenShown;
    Store::DiscountedIAPProductData* product = nullptr;
    if (allowed) {
        for (const auto& id : candidates) {
            auto* mapped = _offerHelper->ResolveOfferProduct(id);
            // The fallback is passed over here so that a later candidate with its own discounted
            // pack would win; it is used after the loop finds none.
            if (mapped && mapped != _offerHelper->Fallback()) {
                product = mapped;
                break;
            }
        }
        if (!product) product = _offerHelper->Fallback();
    }
    // The popup needs both the discounted and the original product, so a pack without an original
    // cannot be offered.
    if (!allowed || !product || !product->OriginalProduct()) {
        _button.SetRequestHide(true);
        return false;
    }
    auto* original = product->OriginalProduct();
    const int percent = DiscountPercent(product->DiscountRate());
    _button.SetOfferImage(product->OfferImage());
    {
        // The record and its countdown start together.
        LocalStorage::Transaction step;
        _offerData.offerProductId = product->ID();
        _offerData.originalProductId = original->ID();
        _offerData.discountPercent = percent;
        // The single chance is spent when the offer starts, whether or not the player buys.
        _offerData.hasBeenShown = true;
        _offerData.Save();
        step.Commit();
    }
    _popup.Setup(*product, *original, percent, static_cast<float>(_offerDurationSeconds));
    // A negative configured duration is passed to the timer as 0.
    _timers.Start(TIMER_KEY, static_cast<float>(std::max(0, _offerDurationSeconds)));
    // The countdown has to be saved too: TryProposeOffer looks for the timer, not the record, to
    // decide whether to resume.
    _timers.Save();
    ShowPopup("force_show_offer");
    return true;
}

// Used by the button and by a newly started offer; `reason` tells the two apart in the event.
void RepurchaseOfferController::ShowPopup(const std::string& reason) {
    _popup.Enqueue();
    EventBus<PopupShownEvent>::Raise(PopupShownEvent(AnalyticsName, reason));
}

void RepurchaseOfferController::UpdateUIStates() {
    // Read once, so the button and the popup get the same value.
    const float left = SecondsLeft();
    _button.SetTimerText(left);
    _popup.SetTimerText(left);
    _button.SetRequestShow(true);
}

void RepurchaseOfferController::Tick() {
    // Without the flag, a missing timer's 0 seconds would count as a finished offer on every tick.
    if (_attached && SecondsLeft() <= 0) OnTimerComplete();
}

void RepurchaseOfferController::CloseOffer() {
    // The timer goes along with the record; left behind, it would make the next TryProposeOffer
    // take this offer for a running one.
    _timers.Remove(TIMER_KEY);
    _timers.Save();
    _attached = false;
    _offerData.ClearActiveOffer();
    _button.SetRequestHide(true);
}

void RepurchaseOfferController::OnPurchased(Store::IAPProductData& product) {
    // Inside the purchase's committed step: the offer closes with the grant.
    if (!_offerData.IsActive() || product.ID() != _offerData.offerProductId) return;
    _popup.Close();
    // This clears the record, so a repeated call for the same product stops at the check above.
    CloseOffer();
}

// Forgets the used offer and its timer so that a new one can start. The purchase thresholds and
// the attempts check still apply, so nothing appears if they refuse.
void RepurchaseOfferController::CheatForceShowOffer() {
    DiscountOfferData::Reset();
    _offerData = {};
    _timers.Remove(TIMER_KEY);
    _attached = false;
    TryProposeOffer();
}

} // namespace Frostmere
