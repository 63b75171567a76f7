/*
 * Declares a listener that holds its bus subscription from Initialize to Dispose and hands what it
 * hears to the injected provider.
 */
#pragma once
// Turns every shown popup into "pop_up_shown".
#include "game/analytics/IAnalyticsProvider.h"
#include "game/shell/events/ShellEvents.h"

#include "engine/core/Connection.h"

#include <vector>
#include "engine/di/Deps.h"
#include "engine/di/EntryPoints.h"

namespace Frostmere::Analytics {

class PopupsAnalyticsService final : public Engine::IInitializable, public Engine::IDisposable {
public:
    using Inject = Engine::Deps<IAnalyticsProvider&>;
    explicit PopupsAnalyticsService(IAnalyticsProvider& provider) : _provider(provider) {}
    // Ends the subscription even when nobody called Dispose, since the handler is bound to this
    // object.
    ~PopupsAnalyticsService() override { Dispose(); }

    void Initialize() override;
    void Dispose() override;

private:
    void OnPopupShown(const PopupShownEvent& e);
    // Not owned; the provider must outlive the service.
    IAnalyticsProvider& _provider;
    bool _registered = false;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::Analytics
