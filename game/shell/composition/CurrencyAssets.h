#pragma once
// The game's currencies: process-wide, like the configuration assets they stand for. They feed
// the static lookup and the container's Currencies, and turn refills into transaction events.
#include "game/shell/currencies/CurrencyRefillTransaction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Frostmere {

class Currency;
class Currencies;
class RestorableCurrency;

class CurrencyAssets final : public ICurrencyTransactionSink {
public:
    CurrencyAssets();
    ~CurrencyAssets() override;
    CurrencyAssets(const CurrencyAssets&) = delete;
    CurrencyAssets& operator=(const CurrencyAssets&) = delete;

    const std::vector<Currency*>& All() const { return _all; }
    Currencies& Lookup() { return *_lookup; }
    // The tickets, which refill over time.
    RestorableCurrency& Tickets() { return *_tickets; }

    void OnRefillTransaction(const CurrencyRefillTransaction& transaction) override;
    // Where the tickets' tuning comes from (an item of the economy data, 0 when it has none);
    // without one they keep their shipped values.
    void SetEconomySource(std::function<int(const char* item)> source) { _economy = std::move(source); }

private:
    std::function<int()> EconomyInt(const char* item, int fallback);

    std::function<int(const char*)> _economy;
    std::vector<std::unique_ptr<Currency>> _owned;
    std::vector<Currency*> _all;
    std::unique_ptr<Currencies> _lookup;
    RestorableCurrency* _tickets = nullptr;
};

} // namespace Frostmere
