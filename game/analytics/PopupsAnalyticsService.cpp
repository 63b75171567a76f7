/*
 * Logs one event, with the popup's name and reason as parameters, for each popup event heard
 * between Initialize and Dispose.
 */
#include "game/analytics/PopupsAnalyticsService.h"

#include "game/shell/events/EventBus.h"

namespace Frostmere::Analytics {

void PopupsAnalyticsService::Initialize() {
    _subscriptions.push_back(EventBus<PopupShownEvent>::Register(this, &PopupsAnalyticsService::OnPopupShown));
    _registered = true;
}

void PopupsAnalyticsService::Dispose() {
    // The destructor calls Dispose too, so a second call has to do nothing.
    if (!_registered) return;
    _subscriptions.clear();
    _registered = false;
}

void PopupsAnalyticsService::OnPopupShown(const PopupShownEvent& e) {
    _provider.LogEvent("pop_up_shown", AnalyticsParams{{"pop_up_name", e.Name}, {"pop_up_reason", e.Reason}});
}

} // namespace Frostmere::Analytics
