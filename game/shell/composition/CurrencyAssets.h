#pragma once
// The game's currencies: process-wide, like the configuration assets they stand for. They feed
// the static lookup and the container's Currencies, and turn refills into transaction events.
#include "game/shell/currencies/CurrencyRefillTransaction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {
class TaskScheduler;
class CancellationSource;
} // namespace Engine

namespace Frostmere {

class Currency;
class Currencies;
class RestorableCurrency;
class TimersManager;

class CurrencyAssets final : public ICurrencyTransactionSink {
public:
    // The refilling currencies count down on the game's timers.
    explicit CurrencyAssets(TimersManager& timers);
    ~CurrencyAssets() override;
    CurrencyAssets(const CurrencyAssets&) = delete;
    CurrencyAssets& operator=(const CurrencyAssets&) = delete;

    const std::vector<Currency*>& All() const { return _all; }
    Currencies& Lookup() { return *_lookup; }
    // The tickets, which refill over time.
    RestorableCurrency& Tickets() { return *_tickets; }
    // The day's allowance of tickets from rewarded videos.
    RestorableCurrency& RewardedTickets() { return *_rewardedTickets; }

    void OnRefillTransaction(const CurrencyRefillTransaction& transaction) override;
    // Refill transactions wait, checked every frame, until `isReady` says analytics can take
    // them. Without a gate they go out at once.
    void SetAnalyticsGate(Engine::TaskScheduler& scheduler, std::function<bool()> isReady);
    // Where the tickets' tuning comes from (an item of the economy data, 0 when it has none);
    // without one they keep their shipped values.
    void SetEconomySource(std::function<int(const char* item)> source) { _economy = std::move(source); }

private:
    std::function<int()> EconomyInt(const char* item, int fallback);

    std::function<int(const char*)> _economy;
    Engine::TaskScheduler* _scheduler = nullptr;
    std::function<bool()> _analyticsReady;
    std::unique_ptr<Engine::CancellationSource> _waits;
    std::vector<std::unique_ptr<Currency>> _owned;
    std::vector<Currency*> _all;
    std::unique_ptr<Currencies> _lookup;
    RestorableCurrency* _tickets = nullptr;
    RestorableCurrency* _rewardedTickets = nullptr;
};

} // namespace Frostmere
