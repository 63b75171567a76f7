/*
 * Listens for booster activations between Initialize and Dispose and logs each one with its type
 * and purchase type.
 */
#include "game/analytics/BoosterAnalyticsService.h"

#include "game/shell/events/EventBus.h"

namespace Frostmere::Analytics {

void BoosterAnalyticsService::Initialize() {
    _subscriptions.push_back(EventBus<BoosterActivatedEvent>::Register(this, &BoosterAnalyticsService::OnBoosterActivated));
    _registered = true;
}

void BoosterAnalyticsService::Dispose() {
    // Makes a second call harmless, as when the owner disposes the service and the destructor then
    // does so again.
    if (!_registered) return;
    _subscriptions.clear();
    _registered = false;
}

void BoosterAnalyticsService::OnBoosterActivated(const BoosterActivatedEvent& e) {
    _provider.LogEvent("booster_activated", AnalyticsParams{{"booster_name", e.BoosterType}, {"booster_reason", e.PurchaseType}});
}

} // namespace Frostmere::Analytics
