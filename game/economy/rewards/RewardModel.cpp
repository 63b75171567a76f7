/*
 * Holds the rules that give a reward entry its meaning: which of Amount and Percentage counts for
 * a type, how overrides replace it, and how perks read it as time. Coins and event currency start
 * as a Percentage and are judged by Amount once resolved, hence the two separate amount checks.
 * Perks may use either field, with Percentage taking precedence. The lookups at the end link types
 * to feature ids, currencies and average upgrade prices, and report failure through their bool
 * result.
 */
#include "game/economy/rewards/RewardModel.h"

#include "game/economy/upgrades/UpgradePrefsInt.h"
#include "game/shell/currencies/Currencies.h"

#include <cmath>
#include <limits>

namespace Frostmere::Runtime::Features::Rewards {

std::string RewardTypeName(RewardType type) {
    switch (type) {
    case RewardType::Coins: return "Coins";
    case RewardType::Gems: return "Gems";
    case RewardType::Diamonds: return "Diamonds";
    case RewardType::Tickets: return "Tickets";
    case RewardType::EventCurrency: return "EventCurrency";
    case RewardType::AutoTripleRewards: return "AutoTripleRewards";
    case RewardType::Skin: return "Skin";
    case RewardType::DoubleRocketBoosterConsumableTime: return "DoubleRocketBoosterConsumableTime";
    }
    // Reached for values outside the enum, so a raw 5 prints as "5". With no default label in the
    // switch, compilers can warn when a new type is left out.
    return std::to_string(static_cast<std::int32_t>(type));
}

// Tests the raw number before it is cast to the enum. A new type needs this range widened as well
// as a case in RewardTypeName.
bool IsKnownRewardType(std::int32_t value) { return value >= 0 && value <= 8 && value != 5; }

const char* PresentationName(RewardPresentation presentation) {
    return presentation == RewardPresentation::Chest ? "Chest" : "Normal";
}

std::int32_t RoundHalfEven(float value) {
    // Positive infinity saturates to the maximum; NaN and negative infinity give 0, since neither
    // compares greater than 0.
    if (!std::isfinite(value)) return value > 0 ? std::numeric_limits<std::int32_t>::max() : 0;
    const double rounded = std::nearbyint(static_cast<double>(value)); // default mode: to nearest, ties to even
    // Bounds are checked in double, which holds both limits exactly, and before the cast, because
    // converting an out-of-range value to an integer is undefined. Ties go to even: 2.5 gives 2
    // and 3.5 gives 4.
    if (rounded >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (rounded <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

bool RewardEntry::IsPerkReward() const { return PerkRewards::IsPerk(Type); }

bool RewardEntry::HasPositiveAmount() const {
    if (Type == RewardType::Coins || Type == RewardType::EventCurrency) return Percentage > 0;
    if (IsPerkReward()) return Amount > 0 || Percentage > 0;
    // Zero is a valid Amount for a skin, so only negative values mean there is none.
    if (Type == RewardType::Skin) return Amount >= 0;
    return Amount > 0;
}

// Unlike HasPositiveAmount, coins and event currency are judged by Amount here, so an unresolved
// entry with just a Percentage fails.
bool RewardEntry::HasResolvedAmount() const {
    if (IsPerkReward()) return Amount > 0 || Percentage > 0;
    if (Type == RewardType::Skin) return Amount >= 0;
    return Amount > 0;
}

// Percentage is read as hours and wins over Amount: 1.5 gives 90 minutes whatever Amount says.
// Without it, Amount is whole hours.
std::chrono::minutes RewardEntry::Duration() const {
    if (Percentage > 0) return std::chrono::minutes(RoundHalfEven(Percentage * 60.0f));
    return std::chrono::hours(Amount);
}

// Leaves out a zero part: 90 minutes give "1H 30M", 120 give "2H", and a zero duration still gives
// "0M".
std::string RewardEntry::DurationLabel() const {
    const auto total = Duration().count();
    const long long hours = total / 60;
    const long long minutes = total % 60;
    if (hours != 0 && minutes != 0) return std::to_string(hours) + "H " + std::to_string(minutes) + "M";
    if (hours != 0) return std::to_string(hours) + "H";
    return std::to_string(minutes) + "M";
}

bool OverridableRewardEntry::StoresPercentage(RewardType type) {
    return type == RewardType::Coins || type == RewardType::EventCurrency || PerkRewards::IsPerk(type);
}

RewardEntry OverridableRewardEntry::Resolve() const {
    RewardEntry copy = Entry;
    const auto value = Override ? Override() : std::nullopt;
    // Written as a negated test so that NaN is refused too. Missing, zero and negative overrides
    // keep the entry's own values.
    if (!value || !(*value > 0)) return copy;
    // Only the field that counts for the type is replaced. A perk override goes to Percentage, so
    // Duration prefers it to the hours in Amount; 2.5 for Gems is rounded to an Amount of 2.
    if (StoresPercentage(copy.Type)) copy.Percentage = *value;
    else copy.Amount = RoundHalfEven(*value);
    return copy;
}

LiveOpsReward OverridableLiveOpsReward::Resolve() const {
    LiveOpsReward group{Presentation, ChestType, {}};
    for (const auto& entry : Rewards) group.Rewards.push_back(entry.Resolve());
    return group;
}

namespace PerkRewards {
// Leaves featureId untouched on failure. TryGetRewardType is the reverse mapping, so a new perk
// has to be added to both; IsPerk follows from this one.
bool TryGetFeatureId(RewardType type, std::string& featureId) {
    if (type == RewardType::AutoTripleRewards) featureId = "auto_triple_coins";
    else if (type == RewardType::DoubleRocketBoosterConsumableTime) featureId = "double_rocket_booster_consumable";
    else return false;
    return true;
}
bool IsPerk(RewardType type) {
    std::string id;
    return TryGetFeatureId(type, id);
}
bool TryGetRewardType(const std::string& featureId, RewardType& type) {
    if (featureId == "auto_triple_coins") type = RewardType::AutoTripleRewards;
    else if (featureId == "double_rocket_booster_consumable") type = RewardType::DoubleRocketBoosterConsumableTime;
    else {
        // The fallback value 0 is also Coins, so callers must go by the returned bool and not by
        // the type.
        type = static_cast<RewardType>(0);
        return false;
    }
    return true;
}
} // namespace PerkRewards

// Only coins and event currency have price lists. Other types and empty lists return false with a
// price of 0, which also avoids dividing by zero.
bool PercentageOfUpgradesConfig::TryGetAveragePrice(RewardType type, float& averagePrice) const {
    averagePrice = 0;
    const std::vector<UpgradePrefsInt*>* list = type == RewardType::Coins           ? &_coinsUpgrades
                                                : type == RewardType::EventCurrency ? &_eventCurrencyUpgrades
                                                                                    : nullptr;
    if (!list || list->empty()) return false;
    double sum = 0;
    // A null upgrade adds 0 but still counts in the divisor: prices 100, null and 200 average 100.
    for (auto* upgrade : *list) sum += upgrade ? upgrade->SoftPrice() : 0;
    averagePrice = static_cast<float>(sum / static_cast<double>(list->size()));
    return true;
}

namespace RewardExtensions {
// Types that are not currencies, such as skins and perks, set the pointer to null and return
// false.
bool TryGet(const Currencies& currencies, RewardType type, Currency*& currency) {
    switch (type) {
    case RewardType::Coins: currency = &currencies.Coins(); return true;
    case RewardType::Gems: currency = &currencies.Gems(); return true;
    case RewardType::Diamonds: currency = &currencies.Diamonds(); return true;
    case RewardType::Tickets: currency = &currencies.Tickets(); return true;
    case RewardType::EventCurrency: currency = &currencies.EventIncomeCurrency(); return true;
    default: currency = nullptr; return false;
    }
}
std::int32_t Sum(const std::vector<RewardItem>& items, const Currency* currency) {
    constexpr std::int64_t Max = std::numeric_limits<std::int32_t>::max();
    std::int64_t sum = 0;
    for (const auto& item : items) {
        if (currency && item.GetCurrency() != currency) continue;
        sum += item.Amount();
        // Summed in 64 bits so the addition can't wrap before this check: 2,000,000,000 plus
        // 200,000,000 returns 2,147,483,647. Items after that point are not read.
        if (sum >= Max) return static_cast<std::int32_t>(Max);
    }
    return static_cast<std::int32_t>(sum);
}
} // namespace RewardExtensions

} // namespace Frostmere::Runtime::Features::Rewards
