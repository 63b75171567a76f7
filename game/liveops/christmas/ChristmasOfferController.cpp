/*
 * Runs an offer with fixed start and end dates that can be bought repeatedly, using two saved
 * timers: one blocks the next purchase, the other spaces out automatic popups. A purchase also
 * stores its cooldown's end in local storage, and initialization compares that record with the
 * timer and restarts the timer if it falls short. The base controller's checks read the timers
 * through one helper, where a missing timer counts as zero seconds left.
 */
#include "game/liveops/christmas/ChristmasOfferController.h"

#include "engine/core/Log.h"
#include "game/config/DatabaseController.h"
#include "game/liveops/offers/OfferProduct.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/timers/ITimerService.h"

namespace Frostmere::Runtime::Features::ChristmasOffer {

using Runtime::Database::DatabaseController;

std::optional<std::string> ChristmasOfferConfig::ScheduleStart() const {
    return DatabaseController::GetString(ScheduleDataSetId(), "schedule_start", "value");
}

std::optional<std::string> ChristmasOfferConfig::ScheduleEnd() const {
    return DatabaseController::GetString(ScheduleDataSetId(), "schedule_end", "value");
}

std::int32_t ChristmasOfferConfig::CooldownHours() const {
    const int hours = DatabaseController::GetInt(ScheduleDataSetId(), "cooldown_hours", "value");
    // Zero or a negative number falls back to the default of 24 hours, so the cooldown cannot be
    // configured away.
    return hours > 0 ? hours : DefaultCooldownHours;
}

ChristmasOfferController::ChristmasOfferController(const ChristmasOfferConfig& config, const ScheduledOffers::IOfferClock& clock,
                                                   ScheduledOffers::ScheduledOfferViews views,
                                                   Rewards::RewardGranterController& rewardGranterController,
                                                   const ILevelsProgressionTracker& levelsTracker, const Engine::Time* time,
                                                   const IAttemptTracker& attemptTracker, ITimerService& timers,
                                                   Analytics::IGameAnalytics& analytics)
    : ScheduledOfferControllerBase(config, clock, views, rewardGranterController, levelsTracker, time, analytics),
      _christmas(config), _attemptTracker(attemptTracker), _timers(timers) {}

bool ChristmasOfferController::TryLoadSchedule(std::unique_ptr<RecurringSchedules::ISchedule>& schedule) {
    RecurringSchedules::FixedWindowSchedule fixed;
    if (!RecurringSchedules::FixedWindowSchedule::TryCreate(_christmas.ScheduleStart(), _christmas.ScheduleEnd(), fixed)) {
        // On failure the caller's old schedule is dropped too, so it cannot go on using outdated
        // dates.
        schedule.reset();
        return false;
    }
    schedule = std::make_unique<RecurringSchedules::FixedWindowSchedule>(fixed);
    return true;
}

float ChristmasOfferController::Remaining(const char* key) const {
    float seconds = 0;
    return _timers.TryGetSecondsRemaining(key, seconds) ? seconds : 0.0f;
}

bool ChristmasOfferController::IsPurchaseBlocked() const {
    // While the time is not valid the offer counts as blocked, and HasShownPopup likewise answers
    // true, so neither a sale nor a popup rests on an unknown clock.
    if (!IsTimeValid()) return true;
    return Remaining(PurchaseTimerKey) > 0;
}

TimeSpan ChristmasOfferController::TimeUntilPurchasable() const { return TimeSpan::FromSeconds(Remaining(PurchaseTimerKey)); }

void ChristmasOfferController::OnPurchaseCompleted() {
    const DateTime end = GameTime::UtcNow() + TimeSpan::FromSeconds(_purchaseCooldownSeconds);
    // The end time is recorded before the timer starts, so OnInitialize can rebuild the cooldown
    // if the timer is lost.
    LocalStorage::SetLong(PurchaseCooldownEndKey, end.Ticks());
    StartCooldown(PurchaseTimerKey, _purchaseCooldownSeconds);
}

bool ChristmasOfferController::HasShownPopup() const {
    if (!IsTimeValid()) return true;
    return Remaining(PopupTimerKey) > 0;
}

void ChristmasOfferController::MarkPopupShown() { StartCooldown(PopupTimerKey, AutoPopupIntervalSeconds); }

bool ChristmasOfferController::CanAutoShowPopup() const { return _attemptTracker.TotalAttempts() > 0; }

std::optional<std::string> ChristmasOfferController::OriginalPrice() const {
    auto* product = _christmas.OriginalPriceProduct();
    if (!product) return std::nullopt;
    std::string price = product->Price();
    if (price.empty()) return std::nullopt;
    return price;
}

void ChristmasOfferController::OnInitialize() {
    // The cooldown is read from config once, here; 24 hours gives 86400 seconds.
    _purchaseCooldownSeconds = static_cast<float>(_christmas.CooldownHours()) * 3600.0f;
    // A purchase whose step was committed but whose timer never reached the timers file.
    const std::int64_t endTicks = LocalStorage::GetLong(PurchaseCooldownEndKey, 0);
    if (endTicks <= 0 || !DateTime::IsValidTicks(endTicks)) return;
    const double left = (DateTime(endTicks) - GameTime::UtcNow()).TotalSeconds();
    // A record that has run out, or that lies implausibly far ahead, is deleted. For a 24-hour
    // cooldown the limit is 2 * 86400 + 3600 = 176400 seconds, or 49 hours.
    if (left <= 0 || left > _purchaseCooldownSeconds * 2.0 + 3600.0) {
        LocalStorage::DeleteKey(PurchaseCooldownEndKey);
        return;
    }
    // One second of slack keeps small differences from restarting the timer: 100 seconds on the
    // timer against 100.6 in the record changes nothing, while a missing timer against 5000 is
    // restored.
    if (Remaining(PurchaseTimerKey) + 1.0f < static_cast<float>(left)) {
        Engine::Log::Info("[ChristmasOffer] The purchase cooldown is restored from the purchase's record");
        StartCooldown(PurchaseTimerKey, static_cast<float>(left));
    }
}

void ChristmasOfferController::ResetExtraStateForCheats() {
    _timers.Remove(PurchaseTimerKey);
    _timers.Remove(PopupTimerKey);
    // The record has to go along with the timers, or the next OnInitialize would start the
    // purchase cooldown again from it.
    LocalStorage::DeleteKey(PurchaseCooldownEndKey);
    _timers.Save();
}

void ChristmasOfferController::StartCooldown(const std::string& key, float seconds) {
    _timers.Start(key, seconds);
    // Saved at once, so that a cooldown just started does not depend on a later save.
    _timers.Save();
}

} // namespace Frostmere::Runtime::Features::ChristmasOffer
