#pragma once
// An earn transaction raised when a refilling currency gains from its timer. The sink turns it
// into the game's currency transaction event once analytics is ready.
#include <string>

namespace Frostmere {

class Currency;

struct CurrencyRefillTransaction {
    Currency* currency = nullptr;
    int transactionType = 0; // earn
    int transactionAmount = 0;
    std::string transactionReason = "restore_timer_passed";
    std::string buttonID = "restore_timer";
    std::string buttonName;
    std::string location = "global";
    bool isBatched = false;
};

class ICurrencyTransactionSink {
public:
    virtual ~ICurrencyTransactionSink() = default;
    virtual void OnRefillTransaction(const CurrencyRefillTransaction& transaction) = 0;
};

} // namespace Frostmere
