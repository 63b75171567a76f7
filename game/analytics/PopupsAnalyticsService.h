#pragma once
// Event-bus listeners that turn popups and booster activations into events.
#include "game/analytics/IAnalyticsProvider.h"
#include "game/shell/events/MetaEvents.h"
#include "game/shell/events/ShellEvents.h"

#include "engine/di/Deps.h"
#include "engine/di/EntryPoints.h"

namespace Frostmere::Analytics {

class PopupsAnalyticsService final : public Engine::IInitializable, public Engine::IDisposable {
public:
    using Inject = Engine::Deps<IAnalyticsProvider&>;
    explicit PopupsAnalyticsService(IAnalyticsProvider& provider) : _provider(provider) {}
    ~PopupsAnalyticsService() override { Dispose(); }

    void Initialize() override;
    void Dispose() override;

private:
    void OnPopupShown(const PopupShownEvent& e);
    IAnalyticsProvider& _provider;
    bool _registered = false;
};

class BoosterAnalyticsService final : public Engine::IInitializable, public Engine::IDisposable {
public:
    using Inject = Engine::Deps<IAnalyticsProvider&>;
    explicit BoosterAnalyticsService(IAnalyticsProvider& provider) : _provider(provider) {}
    ~BoosterAnalyticsService() override { Dispose(); }

    void Initialize() override;
    void Dispose() override;

private:
    void OnBoosterActivated(const BoosterActivatedEvent& e);
    IAnalyticsProvider& _provider;
    bool _registered = false;
};

} // namespace Frostmere::Analytics
