/*
 * Builds the ID map once from a list of currency pointers and hands out references from it. Null
 * entries are skipped, and the currencies are not owned, so they must outlive this lookup.
 */
#include "game/shell/currencies/Currencies.h"

#include <stdexcept>

namespace Frostmere {

Currencies::Currencies(const std::vector<Currency*>& currencies) {
    for (Currency* currency : currencies) {
        if (!currency) continue;
        if (!_byId.emplace(currency->ID(), currency).second)
            throw std::invalid_argument("Currencies: the ID \"" + currency->ID() + "\" is used by two currencies.");
    }
}

Currency& Currencies::Get(const std::string& id) const {
    auto it = _byId.find(id);
    if (it == _byId.end()) throw std::logic_error("No currency with ID \"" + id + "\" found in SerializedCurrencyReferences.");
    return *it->second;
}

} // namespace Frostmere
