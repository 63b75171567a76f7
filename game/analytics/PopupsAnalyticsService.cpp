#include "game/analytics/PopupsAnalyticsService.h"

#include "game/shell/events/EventBus.h"

namespace Frostmere::Analytics {

void PopupsAnalyticsService::Initialize() {
    EventBus<PopupShownEvent>::Register(this, &PopupsAnalyticsService::OnPopupShown);
    _registered = true;
}

void PopupsAnalyticsService::Dispose() {
    if (!_registered) return;
    EventBus<PopupShownEvent>::Deregister(this, &PopupsAnalyticsService::OnPopupShown);
    _registered = false;
}

void PopupsAnalyticsService::OnPopupShown(const PopupShownEvent& e) {
    _provider.LogEvent("pop_up_shown", AnalyticsParams{{"pop_up_name", e.Name}, {"pop_up_reason", e.Reason}});
}

void BoosterAnalyticsService::Initialize() {
    EventBus<BoosterActivatedEvent>::Register(this, &BoosterAnalyticsService::OnBoosterActivated);
    _registered = true;
}

void BoosterAnalyticsService::Dispose() {
    if (!_registered) return;
    EventBus<BoosterActivatedEvent>::Deregister(this, &BoosterAnalyticsService::OnBoosterActivated);
    _registered = false;
}

void BoosterAnalyticsService::OnBoosterActivated(const BoosterActivatedEvent& e) {
    _provider.LogEvent("booster_activated",
                       AnalyticsParams{{"booster_name", e.BoosterType}, {"booster_reason", e.PurchaseType}});
}

} // namespace Frostmere::Analytics
