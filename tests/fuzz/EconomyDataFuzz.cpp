// Any text as the ticket multiplier's tier document and as an upgrade price cell: the readers
// never crash, and what they keep is always in range.
#include "game/economy/EconomyMath.h"
#include "game/economy/TicketMultiplier.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Frostmere::Runtime::Features::Economy;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto price = Frostmere::Economy::ParseAmount(text, 1); price && *price < 1) std::abort();
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) return 0;
    std::string problem;
    if (auto tiers = TicketsMultiplierRemoteData::FromJson(document, &problem))
        for (const auto& tier : tiers->Tiers)
            if (tier.Tickets < 0 || tier.Multiplier < 1 || tier.Multiplier > TicketsMultiplierRemoteData::MaxMultiplier)
                std::abort();
    return 0;
}
