#pragma once
// The static lookup of currencies for code without the container. The first lookup loads every
// currency asset carrying one of the labels, through the loader the asset system sets.
#include "game/shell/currencies/Currency.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere {

class CurrencyManager {
public:
    static constexpr std::array<std::string_view, 8> CurrencyLabels = {"Coins",
                                                                       "Diamonds",
                                                                       "Gems",
                                                                       "Tickets",
                                                                       "EventSoftCurrency",
                                                                       "EventProgress",
                                                                       "RewardedChestKeyLimit",
                                                                       "RewardedTicketsLimit"};

    using Loader = std::function<std::vector<Currency*>(std::string_view label)>;
    static void SetLoader(Loader loader);

    // Throws std::runtime_error on the first call when a label has no assets or an ID repeats
    // (authoring errors); the map then stays as far as it was filled.
    static bool TryGet(const std::string& id, Currency*& currency);
    // Forgets the loaded map (tests).
    static void Reset();
};

} // namespace Frostmere
