#pragma once
// A stopped run's reward waiting for the victory tally to grant it. It is stored before the tally
// starts and granted with its removal in one committed step, so a cancel, a restart, a closed
// window or a kill never loses it and never grants it twice: whatever is left is granted at the
// next start.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Frostmere {
class Currencies;
class Currency;
} // namespace Frostmere

namespace Frostmere::Runtime::UI::GameOver {

struct PendingRunReward {
    std::string CoinsCurrencyId; // the income currency of the run
    std::int32_t Coins = 0;
    std::int32_t Gems = 0;
    bool operator==(const PendingRunReward&) const = default;
};

class RunRewardLedger {
public:
    static constexpr const char* KEY = "victory_tally_pending";

    // None for no record; a record that does not parse also reads as none (and is logged).
    static std::optional<PendingRunReward> Parse(std::string_view text);
    static std::string ToJson(const PendingRunReward& reward);

    static std::optional<PendingRunReward> Load();
    // Replaces what waits (the triple earned raises it); committed before it returns.
    static bool Store(const PendingRunReward& reward);
    // Adds what waits to the currencies silently and removes it, in one committed step. Returns
    // what was granted; none when nothing waited.
    static std::optional<PendingRunReward> Grant(Currency& coins, Currency& gems);
    // At start-up: a reward left by an interrupted tally, granted to the currency it was earned in.
    static std::optional<PendingRunReward> GrantLeftover(const Currencies& currencies);
};

} // namespace Frostmere::Runtime::UI::GameOver
