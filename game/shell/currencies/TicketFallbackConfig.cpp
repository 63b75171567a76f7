/*
 * Converts a ticket count to gems by exact match in a map built on the first positive request.
 */
#include "game/shell/currencies/TicketFallbackConfig.h"

namespace Frostmere {

int TicketFallbackConfig::GetGemAmount(int ticketAmount) {
    if (ticketAmount <= 0) return 0;
    if (!_lookup) {
        auto& lookup = _lookup.emplace();
        // With duplicate ticket amounts, the later entry wins.
        for (const auto& entry : _entries) lookup[entry.TicketAmount] = entry.GemAmount;
    }
    auto it = _lookup->find(ticketAmount);
    return it == _lookup->end() ? _overflowGemAmount : it->second;
}

} // namespace Frostmere
