#pragma once
// Gems given instead of tickets while the tickets feature is locked.
#include <optional>
#include <unordered_map>
#include <vector>

namespace Frostmere {

class TicketFallbackConfig {
public:
    struct Entry {
        int TicketAmount = 0;
        int GemAmount = 0;
    };
    TicketFallbackConfig(std::vector<Entry> entries, int overflowGemAmount)
        : _entries(std::move(entries)), _overflowGemAmount(overflowGemAmount) {}

    // 0 for no tickets; the overflow amount for an amount without an entry.
    int GetGemAmount(int ticketAmount);

private:
    std::vector<Entry> _entries;
    int _overflowGemAmount = 0;
    std::optional<std::unordered_map<int, int>> _lookup;
};

} // namespace Frostmere
