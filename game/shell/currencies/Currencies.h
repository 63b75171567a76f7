#pragma once
// The game scene's lookup of currencies by ID, built once from the authored list.
#include "game/shell/currencies/Currency.h"
#include "game/shell/currencies/RestorableCurrency.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Frostmere {

class Currencies {
public:
    static constexpr const char* CoinsId = "_coins";
    static constexpr const char* GemsId = "_diamonds";
    static constexpr const char* DiamondsId = "_hard";
    static constexpr const char* TicketsId = "_sledpass";
    static constexpr const char* EventIncomeCurrencyId = "_event_income_currency";
    // The festival's points, picked up in its event level.
    static constexpr const char* EventProgressId = "_event_progress";

    // Throws std::invalid_argument for a duplicate ID (an authoring error).
    explicit Currencies(const std::vector<Currency*>& currencies);

    // Throws std::logic_error for an unknown ID.
    Currency& Get(const std::string& id) const;
    Currency& Coins() const { return Get(CoinsId); }
    Currency& Gems() const { return Get(GemsId); }
    Currency& Diamonds() const { return Get(DiamondsId); }
    Currency& Tickets() const { return Get(TicketsId); }
    Currency& EventIncomeCurrency() const { return Get(EventIncomeCurrencyId); }

private:
    std::unordered_map<std::string, Currency*> _byId;
};

} // namespace Frostmere
