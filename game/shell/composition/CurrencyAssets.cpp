/*
 * Builds one currency per table entry and publishes them process-wide, through the Currencies
 * lookup and a label loader in CurrencyManager. The object is also the sink for refill
 * transactions, which go to the event bus at once or wait in a coroutine when an analytics gate is
 * set. The loader and the sink are static hooks pointing at this object, so only one should exist
 * at a time, and the destructor takes them down.
 */
#include "game/shell/composition/CurrencyAssets.h"

#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/async/TaskScheduler.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/CurrencyManager.h"
#include "game/shell/currencies/RestorableCurrency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"

namespace Frostmere {
namespace {

// Every asset label of the static lookup, with the currency that carries it.
// The icon is the interface's sprite of the currency: pickups, flights and reward lines draw it.
struct CurrencyEntry {
    const char* label;
    const char* id;
    const char* name;
    const char* icon;
};
// The constructor creates the currencies in this order, so entry i and _all[i] are the same
// currency. The loader relies on it.
constexpr CurrencyEntry Entries[] = {
    {"Coins", Currencies::CoinsId, "Coins", "coin"},
    {"Diamonds", Currencies::DiamondsId, "Diamonds", "diamond"},
    {"Gems", Currencies::GemsId, "Gems", "gem"},
    {"Tickets", Currencies::TicketsId, "Tickets", "ticket"},
    {"EventSoftCurrency", Currencies::EventIncomeCurrencyId, "EventCurrency", "snowflake"},
    {"EventProgress", "_event_progress", "EventProgress", "star"},
    {"RewardedChestKeyLimit", "_rv_chest_keys", "RewardedChestKeys", "chest"},
    {"RewardedTicketsLimit", "_rv_tickets", "RewardedTickets", "ticket"},
};

} // namespace

// Read on every use, so a new value applies at once; a value that is not positive reads as the fallback.
RestorableCurrency::IntSetting CurrencyAssets::EconomyInt(const char* item, int fallback) {
    // The item name is captured as a bare pointer, so pass a string literal. With tickets_max at 8
    // the setting gives 8; at 0, at -1 or without a source it gives the fallback, 5.
    return [this, item, fallback] {
        const int value = _economy ? _economy(item) : 0;
        return value > 0 ? value : fallback;
    };
}

CurrencyAssets::CurrencyAssets(TimersManager& timers) {
    for (const auto& e : Entries) {
        const std::string id = e.id;
        if (id == Currencies::TicketsId) {
            // With the fallbacks one ticket comes back every 600 seconds up to 5, so going from 0
            // to full takes 3000 seconds.
            auto tickets = std::make_unique<RestorableCurrency>(timers, id, e.name, 5, EconomyInt("tickets_max", 5),
                                                                EconomyInt("tickets_refill_seconds", 600),
                                                                EconomyInt("tickets_refill_amount", 1));
            _tickets = tickets.get();
            _owned.push_back(std::move(tickets));
        } else if (id == "_rv_chest_keys" || id == "_rv_tickets") {
            // Rewarded-video grants are limited per day: the limit refills once a day.
            auto limit = std::make_unique<RestorableCurrency>(timers, id, e.name, 3, EconomyInt("rv_limit_max", 3),
                                                              EconomyInt("rv_limit_refill_seconds", 86400),
                                                              EconomyInt("rv_limit_refill_amount", 3));
            if (id == "_rv_tickets") _rewardedTickets = limit.get();
            _owned.push_back(std::move(limit));
        } else _owned.push_back(std::make_unique<Currency>(id, e.name));
        _owned.back()->SetIcon(e.icon);
    }
    for (auto& c : _owned) {
        // What the player spends in the shops shows the spend in the currency bar.
        c->_spendAnimation = c->ID() == Currencies::CoinsId || c->ID() == Currencies::GemsId;
        _all.push_back(c.get());
    }
    _lookup = std::make_unique<Currencies>(_all);

    // The reset comes first, so that it cannot undo the loader set next.
    CurrencyManager::Reset();
    CurrencyManager::SetLoader([this](std::string_view label) {
        // "Gems" matches entry 2 and yields _all[2]; an unknown label yields an empty list.
        std::vector<Currency*> found;
        for (std::size_t i = 0; i < std::size(Entries); ++i)
            if (label == Entries[i].label) found.push_back(_all[i]);
        return found;
    });
    RestorableCurrency::SetTransactionSink(this);
}

// The body runs before the members are destroyed, so waiting refills are cancelled and the static
// hooks let go while the currencies still exist.
CurrencyAssets::~CurrencyAssets() {
    if (_waits) _waits->Cancel();
    RestorableCurrency::SetTransactionSink(nullptr);
    CurrencyManager::Reset();
}

namespace {

void RaiseRefill(const CurrencyRefillTransaction& t) {
    EventBus<CurrencyTransactionEvent>::Raise(
        CurrencyTransactionEvent(t.currency, static_cast<TransactionType>(t.transactionType), t.transactionAmount,
                                 t.transactionReason, t.buttonID, t.buttonName, t.location, t.isBatched));
}

// The transaction, predicate and token are taken by value because the coroutine can outlive the
// call that started it. The scheduler is a reference and must outlive the wait.
Engine::Task<void> RaiseWhenReady(Engine::TaskScheduler& scheduler, std::function<bool()> isReady,
                                  CurrencyRefillTransaction transaction, Engine::CancellationToken token) {
    co_await scheduler.Until(std::move(isReady), std::move(token));
    RaiseRefill(transaction);
}

} // namespace

void CurrencyAssets::SetAnalyticsGate(Engine::TaskScheduler& scheduler, std::function<bool()> isReady) {
    // Waits begun under the previous gate are cancelled. The new gate gets a source of its own, so
    // that cancel does not touch later waits.
    if (_waits) _waits->Cancel();
    _waits = std::make_unique<Engine::CancellationSource>();
    _scheduler = &scheduler;
    _analyticsReady = std::move(isReady);
}

void CurrencyAssets::OnRefillTransaction(const CurrencyRefillTransaction& t) {
    // The gate sets _waits together with _scheduler, so past this check _waits is not null.
    if (!_scheduler || !_analyticsReady) {
        RaiseRefill(t);
        return;
    }
    RaiseWhenReady(*_scheduler, _analyticsReady, t, _waits->Token()).Forget();
}

} // namespace Frostmere
