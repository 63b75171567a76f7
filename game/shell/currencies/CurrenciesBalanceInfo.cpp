/*
 * Reads four balances by ID through the static currency lookup and pairs them with the names
 * analytics uses.
 */
#include "game/shell/currencies/CurrenciesBalanceInfo.h"

#include "game/shell/currencies/CurrencyManager.h"

namespace Frostmere {
namespace {

// The 0 covers an ID missing from the map; an exception thrown while the map loads still passes
// through.
int Balance(const char* id) {
    Currency* currency = nullptr;
    return CurrencyManager::TryGet(id, currency) ? currency->Value() : 0;
}

} // namespace

CurrenciesBalanceInfo CurrenciesBalanceInfo::Generate() {
    return {Balance("_coins"), Balance("_diamonds"), Balance("_hard"), Balance("_sledpass")};
}

CurrenciesBalanceInfo::Dictionary CurrenciesBalanceInfo::ToDictionary() const {
    return {{"balance", Soft}, {"sc_balance", SecondSoft}, {"hc_balance", Hard}, {"sled_ticket_balance", Tickets}};
}

} // namespace Frostmere
