#include "game/shell/composition/CurrencyAssets.h"

#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/CurrencyManager.h"
#include "game/shell/currencies/RestorableCurrency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"

namespace Frostmere {
namespace {


// Every asset label of the static lookup, with the currency that carries it.
struct CurrencyEntry {
    const char* label;
    const char* id;
    const char* name;
};
constexpr CurrencyEntry Entries[] = {
    {"Coins", Currencies::CoinsId, "Coins"},
    {"Diamonds", Currencies::DiamondsId, "Diamonds"},
    {"Gems", Currencies::GemsId, "Gems"},
    {"Tickets", Currencies::TicketsId, "Tickets"},
    {"EventSoftCurrency", Currencies::EventIncomeCurrencyId, "EventCurrency"},
    {"EventProgress", "_event_progress", "EventProgress"},
    {"RewardedChestKeyLimit", "_rv_chest_keys", "RewardedChestKeys"},
    {"RewardedTicketsLimit", "_rv_tickets", "RewardedTickets"},
};

} // namespace

// Read on every use, so a new value applies at once; a value that is not positive reads as the fallback.
RestorableCurrency::IntSetting CurrencyAssets::EconomyInt(const char* item, int fallback) {
    return [this, item, fallback] {
        const int value = _economy ? _economy(item) : 0;
        return value > 0 ? value : fallback;
    };
}

CurrencyAssets::CurrencyAssets() {
    for (const auto& e : Entries) {
        const std::string id = e.id;
        if (id == Currencies::TicketsId) {
            auto tickets = std::make_unique<RestorableCurrency>(id, e.name, 5, EconomyInt("tickets_max", 5),
                                                                EconomyInt("tickets_refill_seconds", 600),
                                                                EconomyInt("tickets_refill_amount", 1));
            _tickets = tickets.get();
            _owned.push_back(std::move(tickets));
        } else if (id == "_rv_chest_keys" || id == "_rv_tickets")
            // Rewarded-video grants are limited per day: the limit refills once a day.
            _owned.push_back(std::make_unique<RestorableCurrency>(id, e.name, 3, EconomyInt("rv_limit_max", 3),
                                                                  EconomyInt("rv_limit_refill_seconds", 86400),
                                                                  EconomyInt("rv_limit_refill_amount", 3)));
        else
            _owned.push_back(std::make_unique<Currency>(id, e.name));
    }
    for (auto& c : _owned) _all.push_back(c.get());
    _lookup = std::make_unique<Currencies>(_all);

    CurrencyManager::Reset();
    CurrencyManager::SetLoader([this](std::string_view label) {
        std::vector<Currency*> found;
        for (std::size_t i = 0; i < std::size(Entries); ++i)
            if (label == Entries[i].label) found.push_back(_all[i]);
        return found;
    });
    RestorableCurrency::SetTransactionSink(this);
}

CurrencyAssets::~CurrencyAssets() {
    RestorableCurrency::SetTransactionSink(nullptr);
    CurrencyManager::Reset();
}

void CurrencyAssets::OnRefillTransaction(const CurrencyRefillTransaction& t) {
    EventBus<CurrencyTransactionEvent>::Raise(CurrencyTransactionEvent(
        t.currency, static_cast<TransactionType>(t.transactionType), t.transactionAmount, t.transactionReason,
        t.buttonID, t.buttonName, t.location, t.isBatched));
}

} // namespace Frostmere
