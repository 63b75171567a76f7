#pragma once
// What every feature pays with: an entry (one kind, one magnitude), a group (one reward screen)
// and where the grant came from (for analytics).
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Frostmere {
class Currencies;
class Currency;
class UpgradePrefsInt;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::Rewards {

// Value 5 was a kind of its own once; stored entries of it are dropped on load.
enum class RewardType : std::int32_t {
    Coins = 0,
    Gems = 1,
    Diamonds = 2,
    Tickets = 3,
    EventCurrency = 4,
    AutoTripleRewards = 6,
    Skin = 7,
    DoubleRocketBoosterConsumableTime = 8,
};
enum class RewardPresentation : std::int32_t { Normal = 0, Chest = 1 };
enum class ChestType : std::int32_t { None = 0, Chest1, Chest2, Chest3, Chest4, Chest5, Chest6 };

// The kind's name, or its number when it has none.
std::string RewardTypeName(RewardType type);
bool IsKnownRewardType(std::int32_t value);
const char* PresentationName(RewardPresentation presentation);

struct RewardEntry {
    RewardType Type = RewardType::Coins;
    std::int32_t Amount = 0;
    float Percentage = 0;
    Rewards::ChestType ChestType = Rewards::ChestType::None;

    bool IsPerkReward() const;
    // Worth granting, before resolving.
    bool HasPositiveAmount() const;
    // Worth showing or flying, once resolved.
    bool HasResolvedAmount() const;
    std::chrono::minutes Duration() const;
    std::string DurationLabel() const;
    bool operator==(const RewardEntry&) const = default;
};

struct LiveOpsReward {
    RewardPresentation Presentation = RewardPresentation::Normal;
    Rewards::ChestType ChestType = Rewards::ChestType::None;
    std::vector<RewardEntry> Rewards;
    bool operator==(const LiveOpsReward&) const = default;
};

struct RewardTransactionInfo {
    static constexpr const char* DefaultLocation = "rewards";
    std::string Reason, Location, ButtonId, ButtonName;
    RewardTransactionInfo() = default;
    RewardTransactionInfo(std::string reason, std::string location, std::string buttonId, std::string buttonName)
        : Reason(std::move(reason)), Location(std::move(location)), ButtonId(std::move(buttonId)),
          ButtonName(std::move(buttonName)) {}
    bool operator==(const RewardTransactionInfo&) const = default;
};

// Looks a data set's numeric member up; none when the override is off or the value is missing.
using OverrideLookUp = std::function<std::optional<float>()>;

struct OverridableRewardEntry {
    RewardEntry Entry;
    OverrideLookUp Override;
    static bool StoresPercentage(RewardType type);
    RewardEntry Resolve() const;
};

struct OverridableLiveOpsReward {
    RewardPresentation Presentation = RewardPresentation::Normal;
    Rewards::ChestType ChestType = Rewards::ChestType::None;
    std::vector<OverridableRewardEntry> Rewards;
    LiveOpsReward Resolve() const;
};

struct PendingRewardsState {
    std::vector<LiveOpsReward> Rewards;
    std::vector<RewardTransactionInfo> Transactions;
    bool operator==(const PendingRewardsState&) const = default;
};

namespace PerkRewards {
bool TryGetFeatureId(RewardType type, std::string& featureId);
bool IsPerk(RewardType type);
bool TryGetRewardType(const std::string& featureId, RewardType& type);
} // namespace PerkRewards

// The soft prices of these upgrade levels make the average price that coin and event-currency
// rewards are a factor of.
class PercentageOfUpgradesConfig {
public:
    PercentageOfUpgradesConfig() = default;
    PercentageOfUpgradesConfig(std::vector<UpgradePrefsInt*> coins, std::vector<UpgradePrefsInt*> eventCurrency)
        : _coinsUpgrades(std::move(coins)), _eventCurrencyUpgrades(std::move(eventCurrency)) {}
    bool TryGetAveragePrice(RewardType type, float& averagePrice) const;

private:
    std::vector<UpgradePrefsInt*> _coinsUpgrades;
    std::vector<UpgradePrefsInt*> _eventCurrencyUpgrades;
};

// An id and a value carried by the task events.
struct RewardData {
    std::string ID;
    float Value = 0;
    RewardData(std::string id, float value) : ID(std::move(id)), Value(value) {}
};

// One currency and an amount: what chests pay and their screens show.
class RewardItem {
public:
    RewardItem(Currency* currency, std::int32_t amount) : _currency(currency), _amount(amount) {}
    Currency* GetCurrency() const { return _currency; }
    std::int32_t Amount() const { return _amount; }
    void SetAmount(std::int32_t amount) { _amount = amount; }

private:
    Currency* _currency;
    std::int32_t _amount;
};

namespace RewardExtensions {
bool TryGet(const Currencies& currencies, RewardType type, Currency*& currency);
// The amounts of the items (of one currency when given), saturating at the 32-bit maximum.
std::int32_t Sum(const std::vector<RewardItem>& items, const Currency* currency = nullptr);
} // namespace RewardExtensions

// Nearest integer, halves to even, saturating at the 32-bit range.
std::int32_t RoundHalfEven(float value);

} // namespace Frostmere::Runtime::Features::Rewards
