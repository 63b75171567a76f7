/*
 * Declares a listener that subscribes in Initialize, not in its constructor, so nothing is logged
 * until the container has started it. Dispose or the destructor ends the subscription.
 */
#pragma once
// Turns every booster activation into "booster_activated".
#include "game/analytics/IAnalyticsProvider.h"
#include "game/shell/events/MetaEvents.h"

#include "engine/core/Connection.h"

#include <vector>
#include "engine/di/Deps.h"
#include "engine/di/EntryPoints.h"

namespace Frostmere::Analytics {

class BoosterAnalyticsService final : public Engine::IInitializable, public Engine::IDisposable {
public:
    using Inject = Engine::Deps<IAnalyticsProvider&>;
    // The provider is borrowed and must outlive the service, since the handler uses it on each
    // event.
    explicit BoosterAnalyticsService(IAnalyticsProvider& provider) : _provider(provider) {}
    ~BoosterAnalyticsService() override { Dispose(); }

    void Initialize() override;
    void Dispose() override;

private:
    void OnBoosterActivated(const BoosterActivatedEvent& e);
    IAnalyticsProvider& _provider;
    bool _registered = false;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::Analytics
