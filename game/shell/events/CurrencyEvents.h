/*
 * Describes one currency movement as a self-contained record that EventBus hands to its listeners:
 * which currency, in which direction, how much, and where it was triggered.
 */
#pragma once
// One grant or spend of a currency; analytics and tasks listen.
#include "game/shell/events/IEvent.h"

#include <cstdint>
#include <string>

namespace Frostmere {

class Currency;

enum class TransactionType : std::int32_t { earn = 0, trade = 1, spend = 2 };

struct CurrencyTransactionEvent : IEvent {
    // Not owned by the record, and null in a default-built one, which EventBus raises when called
    // without arguments.
    Currency* currency = nullptr;
    TransactionType transactionType = TransactionType::earn;
    // A default record reads as an earn of 0.
    std::int32_t transactionAmount = 0;
    std::string transactionReason;
    std::string buttonID;
    std::string buttonName;
    std::string location;
    bool isBatched = false;

    CurrencyTransactionEvent() = default;
    CurrencyTransactionEvent(Currency* c, TransactionType type, std::int32_t amount, std::string reason, std::string button,
                             std::string name, std::string where, bool batched)
        : currency(c), transactionType(type), transactionAmount(amount), transactionReason(std::move(reason)),
          buttonID(std::move(button)), buttonName(std::move(name)), location(std::move(where)), isBatched(batched) {}
};

} // namespace Frostmere
