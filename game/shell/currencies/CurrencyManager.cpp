/*
 * Keeps one process-wide map from ID to currency, filled on the first lookup from every label in
 * the list. SetLoader has to come before that lookup. Reset drops only the map, so the same loader
 * serves the next load. The map holds plain pointers, so the currencies must stay alive while it
 * is in use.
 */
#include "game/shell/currencies/CurrencyManager.h"

#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace Frostmere {
namespace {

struct State {
    CurrencyManager::Loader loader;
    std::optional<std::unordered_map<std::string, Currency*>> currencies;
};

State& GetState() {
    static State state;
    return state;
}

} // namespace

void CurrencyManager::SetLoader(Loader loader) { GetState().loader = std::move(loader); }

void CurrencyManager::Reset() { GetState().currencies.reset(); }

bool CurrencyManager::TryGet(const std::string& id, Currency*& currency) {
    auto& state = GetState();
    currency = nullptr;
    if (!state.currencies) {
        // The map exists before any check runs, so a load that throws is not tried again until
        // Reset.
        auto& map = state.currencies.emplace();
        if (!state.loader) throw std::runtime_error("CurrencyManager: no currency loader was set.");
        for (std::string_view label : CurrencyLabels) {
            const auto loaded = state.loader(label);
            if (loaded.empty())
                throw std::runtime_error("CurrencyManager: no currency assets carry the label \"" + std::string(label) + "\".");
            for (Currency* c : loaded)
                if (c && !map.emplace(c->ID(), c).second)
                    throw std::runtime_error("CurrencyManager: the ID \"" + c->ID() + "\" was added twice.");
        }
    }
    auto it = state.currencies->find(id);
    if (it == state.currencies->end()) return false;
    currency = it->second;
    return true;
}

} // namespace Frostmere
