/*
 * Turns base amounts and multipliers into an ordered list of bonus steps with clamped totals,
 * looks up how a bonus is presented, and formats a multiplier as text. Calculate appends the
 * triple, energy and air steps in that order, and the result's constructor then sums them once.
 * The catalogue meets this path only through the step's id, which TryGet resolves with an index
 * built on demand. The calculator and the formatter keep no state between calls.
 */
#include "game/ui/tally/VictoryTally.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Frostmere::Runtime::UI::GameOver {

namespace {

// Held as 64-bit values so that range checks happen before a number is narrowed.
constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t Int32Min = std::numeric_limits<std::int32_t>::min();

std::int32_t Saturate(std::int64_t value) { return static_cast<std::int32_t>(std::clamp(value, Int32Min, Int32Max)); }

} // namespace

bool VictoryMotion::ReducedMotion = false;

// Negative amounts become 0 here, but the multipliers are stored as given because
// AddMultiplierStep filters them. Later writes to the public fields bypass this clamp.
VictoryTallyInput::VictoryTallyInput(std::int32_t baseCoins, std::int32_t baseGems, float tripleMultiplier,
                                     float energyMultiplier, std::int32_t airTimeCoins)
    : BaseCoins(std::max(0, baseCoins)), BaseGems(std::max(0, baseGems)), TripleMultiplier(tripleMultiplier),
      EnergyMultiplier(energyMultiplier), AirTimeCoins(std::max(0, airTimeCoins)) {}

VictoryTallyInput VictoryTallyInput::WithTriple(float tripleMultiplier) const {
    VictoryTallyInput copy = *this;
    copy.TripleMultiplier = tripleMultiplier;
    return copy;
}

VictoryTallyResult::VictoryTallyResult(std::int32_t baseCoins, std::int32_t baseGems, std::vector<VictoryBonusStep> steps)
    : _baseCoins(baseCoins), _baseGems(baseGems), _steps(std::move(steps)) {
    // Summing in 64 bits keeps the running sums from overflowing before Saturate. With 6919 coins,
    // triple 3, energy 4 and 245 air coins: 6919 + 13838 + 20757 + 245 = 41759.
    std::int64_t coins = baseCoins, gems = baseGems;
    for (const auto& step : _steps) {
        coins += step.CoinDelta;
        gems += step.GemDelta;
    }
    // A total past the 32-bit range stays at its largest amount.
    _totalCoins = Saturate(coins);
    _totalGems = Saturate(gems);
}

// Although const, the first lookup writes the mutable index, so concurrent first lookups need
// outside locking. A miss also overwrites the caller's pointer with null.
bool VictoryBonusCatalog::TryGet(const std::string& id, const VictoryBonusConfig*& config) const {
    if (!_indexed) {
        _byId.clear();
        for (std::size_t i = 0; i < _bonuses.size(); ++i)
            if (!_bonuses[i]._id.empty()) _byId[_bonuses[i]._id] = i;
        _indexed = true;
    }
    auto it = _byId.find(id);
    if (it == _byId.end()) {
        config = nullptr;
        return false;
    }
    config = &_bonuses[it->second];
    return true;
}

void VictoryBonusCatalog::SetBonuses(std::vector<VictoryBonusConfig> bonuses) {
    _bonuses = std::move(bonuses);
    // Old positions must not be used against the new list, where they could name another entry or
    // lie past its end.
    _byId.clear();
    _indexed = false;
}

VictoryBonusCatalog VictoryBonusCatalog::Default() {
    // One tint serves both stamp and flash; label colour and intensity keep their defaults.
    auto entry = [](const char* id, const char* name, const char* badge, VictoryRevealStyle style, Engine::Color tint,
                    const char* background, const char* idle) {
        VictoryBonusConfig c;
        c._id = id;
        c._displayName = name;
        c._badgeIcon = badge;
        c._backgroundPrefab = background;
        c._idleEffect = idle;
        c._revealStyle = style;
        c._stampColor = tint;
        c._flashColor = tint;
        return c;
    };
    return VictoryBonusCatalog({
        entry(VictoryBonusIds::Triple, "TRIPLE", "triple_coins", VictoryRevealStyle::Slam, {1.0f, 0.82f, 0.25f, 1}, "card_gold",
              "star"),
        entry(VictoryBonusIds::TripleAuto, "AUTO TRIPLE", "triple_coins", VictoryRevealStyle::Slam, {1.0f, 0.7f, 0.2f, 1},
              "card_gold", "star"),
        entry(VictoryBonusIds::Energy, "TICKETS", "ticket", VictoryRevealStyle::Zap, {0.45f, 0.8f, 1.0f, 1}, "card_blue", ""),
        entry(VictoryBonusIds::Air, "AIR TIME", "snowflake", VictoryRevealStyle::Pop, {0.6f, 1.0f, 0.7f, 1}, "card_green", ""),
    });
}

VictoryTallyResult VictoryTallyCalculator::Calculate(const VictoryTallyInput& input, bool autoTriple) {
    std::vector<VictoryBonusStep> steps;
    steps.reserve(3);
    AddMultiplierStep(steps, autoTriple ? VictoryBonusIds::TripleAuto : VictoryBonusIds::Triple, input.TripleMultiplier, input);
    AddMultiplierStep(steps, VictoryBonusIds::Energy, input.EnergyMultiplier, input);
    // The zero multiplier marks this step as flat, and it never adds gems.
    if (input.AirTimeCoins > 0) steps.push_back({VictoryBonusIds::Air, input.AirTimeCoins, 0, 0});
    return VictoryTallyResult(input.BaseCoins, input.BaseGems, std::move(steps));
}

void VictoryTallyCalculator::AddMultiplierStep(std::vector<VictoryBonusStep>& steps, const std::string& bonusId, float multiplier,
                                               const VictoryTallyInput& input) {
    // Written as a negation so that NaN is rejected too. A factor of exactly 1 adds no step, while
    // a zero base with a larger factor still adds one with zero deltas.
    if (!(multiplier > 1.0f)) return;
    // Both from the base amounts: the bonuses add up, they do not compound.
    steps.push_back({bonusId, BonusDelta(input.BaseCoins, multiplier), BonusDelta(input.BaseGems, multiplier), multiplier});
}

std::int32_t VictoryTallyCalculator::BonusDelta(std::int32_t baseAmount, float multiplier) {
    const double delta = std::round((static_cast<double>(multiplier) - 1.0) * baseAmount);
    // An infinite multiplier times a zero base gives NaN, which counts as no bonus.
    if (std::isnan(delta)) return 0;
    // The limits are tested before the cast because converting an out-of-range double to an
    // integer is undefined.
    if (delta >= static_cast<double>(Int32Max)) return static_cast<std::int32_t>(Int32Max);
    if (delta <= static_cast<double>(Int32Min)) return static_cast<std::int32_t>(Int32Min);
    return static_cast<std::int32_t>(delta);
}

std::string VictoryFormat::Multiplier(float value) {
    if (!std::isfinite(value)) return "0";
    const double hundredths = std::nearbyint(static_cast<double>(value) * 100.0); // ties to even
    if (std::fabs(hundredths) > 9e15) return std::to_string(static_cast<long long>(hundredths / 100.0));
    const long long n = static_cast<long long>(hundredths);
    const long long magnitude = std::llabs(n);
    // The sign comes from the rounded value, so -0.001 prints "0" and not "-0".
    std::string text = n < 0 ? "-" : "";
    text += std::to_string(magnitude / 100);
    const long long fraction = magnitude % 100;
    if (fraction != 0) {
        text += '.';
        // The tens digit is written even when it is 0: 105 hundredths give "1.05", while 150 give
        // "1.5".
        text += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
    }
    return text;
}

} // namespace Frostmere::Runtime::UI::GameOver
