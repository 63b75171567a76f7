/*
 * Carries out reward entries: currency kinds change a balance and raise an earn event, perk kinds
 * raise a perk event, and skins are unlocked. Resolve works out what the player would really get,
 * such as gems for locked tickets or diamonds for an owned skin. Where an entry can change, Apply
 * makes the same decision again at the moment of granting, so callers pass it the entry as stored
 * and not an already resolved one.
 */
#include "game/economy/rewards/RewardApplicators.h"

#include "engine/core/Log.h"
#include "game/economy/customization/Catalogues.h"
#include "game/economy/perks/PerkManager.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/TicketFallbackConfig.h"
#include "game/shell/currencies/TicketsFeatureConfig.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"

namespace Frostmere::Runtime::Features::Rewards {

// The event carries a pointer to the currency itself, not a copy of its balance.
void RaiseEarnTransaction(Currency& currency, std::int32_t amount, const RewardTransactionInfo* t) {
    EventBus<CurrencyTransactionEvent>::Raise(CurrencyTransactionEvent(&currency, TransactionType::earn, amount,
                                                                       t ? t->Reason : "", t ? t->ButtonId : "",
                                                                       t ? t->ButtonName : "", t ? t->Location : "", false));
}

namespace Applicators {

namespace {
// The balance changes before the event goes out, so a listener that reads the currency sees the
// new value.
void AddAndReport(Currency& currency, std::int32_t amount, const RewardTransactionInfo* transaction) {
    currency.AddValue(amount, false);
    RaiseEarnTransaction(currency, amount, transaction);
}

// Stores nothing itself: the perk takes effect through whoever listens to the event. The duration
// is cut down to whole seconds, and no earn event is raised.
void GrantPerk(const RewardEntry& reward) {
    std::string featureId;
    PerkRewards::TryGetFeatureId(reward.Type, featureId);
    EventBus<Perks::Base::PerkGrantedEvent>::Raise(
        Perks::Base::PerkGrantedEvent(featureId, std::chrono::duration_cast<Perks::Base::Seconds>(reward.Duration())));
}
} // namespace

// Tickets have a currency as well, but are refused here; this applicator is tried first and would
// otherwise pay them out while they are locked.
bool CurrencyRewardApplicator::CanApply(RewardType type) const {
    Currency* currency = nullptr;
    return type != RewardType::Tickets && RewardExtensions::TryGet(_currencies, type, currency);
}

// When the kind has an average price, the amount is that price times Percentage and the stored
// Amount is ignored: 200 at 0.25 gives 50. The result carries Percentage 0, so resolving it a
// second time would give 0.
RewardEntry CurrencyRewardApplicator::Resolve(const RewardEntry& reward) const {
    float average = 0;
    if (!_prices.TryGetAveragePrice(reward.Type, average)) return reward;
    return RewardEntry{reward.Type, RoundHalfEven(average * reward.Percentage), 0, ChestType::None};
}

void CurrencyRewardApplicator::Apply(const RewardEntry& reward, const RewardTransactionInfo* transaction) {
    const RewardEntry resolved = Resolve(reward);
    Currency* currency = nullptr;
    if (!RewardExtensions::TryGet(_currencies, resolved.Type, currency)) return;
    AddAndReport(*currency, resolved.Amount, transaction);
}

// The level is read on each call, so the same entry can resolve to gems now and to tickets once
// the feature is active.
RewardEntry TicketRewardApplicator::Resolve(const RewardEntry& reward) const {
    if (_tickets.IsTicketsFeatureActive(_levels.OverallLevelNumber())) return reward;
    return RewardEntry{RewardType::Gems, _fallback.GetGemAmount(reward.Amount), 0, ChestType::None};
}

void TicketRewardApplicator::Apply(const RewardEntry& reward, const RewardTransactionInfo* transaction) {
    const RewardEntry resolved = Resolve(reward);
    Currency* currency = nullptr;
    // An amount of zero or less is neither added nor reported.
    if (resolved.Amount > 0 && RewardExtensions::TryGet(_currencies, resolved.Type, currency))
        AddAndReport(*currency, resolved.Amount, transaction);
}

void AutoTripleRewardApplicator::Apply(const RewardEntry& reward, const RewardTransactionInfo*) { GrantPerk(reward); }

void ConsumableBoosterRewardApplicator::Apply(const RewardEntry& reward, const RewardTransactionInfo*) { GrantPerk(reward); }

// Gives the skin when the reward can still unlock it. An unknown id, an owned skin, or a skin that
// is neither priced nor exclusive gives null, which leads to the diamonds.
Customization::SkinData* SkinRewardApplicator::Unlockable(std::int32_t id) const {
    // An exclusive skin has no price: it is only ever given, by its reward.
    auto* skin = _skins.Find(id);
    return skin && !skin->IsPurchased() && (skin->Price() > 0 || skin->IsExclusive()) ? skin : nullptr;
}

// For a skin entry Amount is the skin's id, not a quantity.
RewardEntry SkinRewardApplicator::Resolve(const RewardEntry& reward) const {
    if (Unlockable(reward.Amount)) return reward;
    return RewardEntry{RewardType::Diamonds, _fallback.DiamondsAmount(), 0, ChestType::None};
}

void SkinRewardApplicator::Apply(const RewardEntry& reward, const RewardTransactionInfo* transaction) {
    // Checked before unlocking, since an owned skin no longer counts as unlockable.
    if (auto* skin = Unlockable(reward.Amount)) {
        skin->Unlock();
        Engine::Log::Info("[SkinRewardApplicator] Unlocked skin {} {} (reason {}).", skin->ID(), skin->Name(),
                          transaction ? transaction->Reason : "");
        return;
    }
    // A fallback of zero turns the payment off, and then no event is raised either.
    if (_fallback.DiamondsAmount() > 0) AddAndReport(_currencies.Diamonds(), _fallback.DiamondsAmount(), transaction);
}

} // namespace Applicators
} // namespace Frostmere::Runtime::Features::Rewards
