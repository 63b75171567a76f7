/*
 * Decides which currency labels in the bar are active. Each call to SetActiveCurrencies switches
 * every mapped label off and then turns back on those in the given set that pass the first-launch
 * and tickets rules. The services those rules read come in through injection, and each missing one
 * has a fallback that hides more rather than less.
 */
#include "game/ui/CurrenciesHUD.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/TicketsFeatureConfig.h"
#include "game/ui/CurrencyLabel.h"

#include <algorithm>

namespace Frostmere::UI {

void CurrenciesHUD::Construct(const TicketsFeatureConfig* ticketsConfig, const ILevelsProgressionTracker* levelsTracker,
                              const IAttemptTracker* attemptTracker) {
    _ticketsConfig = ticketsConfig;
    _levelsTracker = levelsTracker;
    _attemptTracker = attemptTracker;
}

void CurrenciesHUD::Inject(Engine::Container& container) {
    // The economy's tickets switch, or the interface's default that keeps tickets off.
    Construct(&container.Resolve<TicketsFeatureConfig>(), &container.Resolve<ILevelsProgressionTracker>(),
              &container.Resolve<IAttemptTracker>());
}

void CurrenciesHUD::SetVisible(bool visible) { GetGameObject().SetActive(visible); }

void CurrenciesHUD::SetActiveCurrencies(const std::vector<Currency*>* currencies) {
    // The map is built once, on the first call, so the labels have to be set before it; later ones
    // are not picked up. Labels without a currency are left out.
    if (!_mapped) {
        _mapped = true;
        for (auto* label : _currencies)
            if (label && label->CurrencySO()) _map[label->CurrencySO()] = &label->GetGameObject();
    }
    for (auto& [currency, object] : _map) object->SetActive(false);
    // A null set leaves the whole bar empty.
    if (!currencies) return;
    // With this option on, nothing shows until one attempt is counted; a missing tracker counts as
    // none.
    if (_hideOnFirstLaunch && (!_attemptTracker || _attemptTracker->TotalAttempts() <= 0)) return;

    bool hideTickets = true;
    if (_ticketsConfig && _ticketsConfig->IsTicketsFeatureEnabled()) {
        const int level = _levelsTracker ? _levelsTracker->OverallLevelNumber() : 1;
        // With an activation level of 5, tickets stay hidden on level 4 and appear on level 5.
        hideTickets = level < _ticketsConfig->TicketsFeatureActivationLevel();
    }
    for (auto* currency : *currencies) {
        auto it = _map.find(currency);
        if (it == _map.end()) continue;
        if (currency == _ticketsCurrency && hideTickets) continue;
        it->second->SetActive(true);
    }
}

} // namespace Frostmere::UI
