/*
 * Turns a list of upgrade prices into the content of a chest in one currency. GetRewardItems
 * collects the current prices, averages them, scales the average by the remote multiplier or the
 * default, and rounds the product into an int32. Nothing is cached: prices and the remote text are
 * read again at each call, so a value that arrives later counts for the next chest.
 */
#include "game/economy/chests/ChestConfig.h"

#include "engine/core/Log.h"
#include "game/config/DatabaseController.h"
#include "game/economy/upgrades/UpgradePrefsInt.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Frostmere::Runtime::Features::Chests::Strategies {

UpgradesBasedSoftStrategy::UpgradesBasedSoftStrategy(Currency* currency, std::vector<UpgradePrefsInt*> upgrades,
                                                     MultiplierCell multiplierCell, float defaultMultiplier)
    : _currency(currency), _upgrades(std::move(upgrades)), _multiplierCell(std::move(multiplierCell)),
      _defaultMultiplier(defaultMultiplier) {}

std::int32_t UpgradesBasedSoftStrategy::AveragePrice(const std::vector<std::int32_t>& prices) {
    if (prices.empty()) return 0;
    std::int32_t sum = 0;
    for (std::int32_t price : prices)
        if (__builtin_add_overflow(sum, price, &sum)) return std::numeric_limits<std::int32_t>::max();
    // Integer division drops the fraction: prices 100 and 101 sum to 201 and average 100.
    return sum / static_cast<std::int32_t>(prices.size());
}

float UpgradesBasedSoftStrategy::Multiplier() const {
    const auto cell = _multiplierCell ? _multiplierCell() : std::nullopt;
    if (!cell) return _defaultMultiplier; // not ready yet, or no such cell: what ships
    float value = 0;
    const char* end = cell->data() + cell->size();
    // from_chars stops at the first character it can't use, so "1.5x" parses as 1.5; comparing ptr
    // with end is what rejects such text.
    const auto [ptr, error] = std::from_chars(cell->data(), end, value);
    // A chest multiplier out of range would pay far beyond the economy (or nothing): keep ours.
    if (error != std::errc{} || ptr != end || !std::isfinite(value) || value <= 0 || value > 100) {
        Engine::Log::WarningOnce("Economy.chestMultiplier",
                                 "[Chests] \"chestMultiplier\" is \"{}\", not a number above 0 and at most 100; using {}", *cell,
                                 _defaultMultiplier);
        return _defaultMultiplier;
    }
    return value;
}

std::int32_t UpgradesBasedSoftStrategy::Amount(std::int32_t average, float multiplier) {
    float product = static_cast<float>(average) * multiplier;
    if (product < 0) product = 2147483648.0f; // an overflow
    const double rounded = std::nearbyint(static_cast<double>(product)); // halves to even
    // Written as a negated "less than" so that NaN also lands here; the cast below would be
    // undefined for NaN or a value beyond int32.
    if (!(rounded < 2147483647.0)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

std::vector<RewardItem> UpgradesBasedSoftStrategy::GetRewardItems() const {
    std::vector<std::int32_t> prices;
    prices.reserve(_upgrades.size());
    // Null entries are left out of the divisor too, so they don't pull the average down.
    for (UpgradePrefsInt* upgrade : _upgrades)
        if (upgrade) prices.push_back(upgrade->Price());
    return {RewardItem(_currency, Amount(AveragePrice(prices), Multiplier()))};
}

UpgradesBasedSoftStrategy::MultiplierCell UpgradesBasedSoftStrategy::FromDataSets() {
    return []() -> std::optional<std::string> {
        if (!Database::DatabaseController::IsInitialized()) return std::nullopt;
        return Database::DatabaseController::GetString("Economy", "chestMultiplier", "value");
    };
}

} // namespace Frostmere::Runtime::Features::Chests::Strategies
