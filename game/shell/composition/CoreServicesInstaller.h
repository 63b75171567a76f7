#pragma once
// The core services of the game scene, in the order their entry points must run. The clocks
// come first (the time-provider installer's rows), then counters, levels, timers and the shared
// gameplay services. Rows owned by other features are filled by them before the scope builds.
#include "engine/di/IInstaller.h"
#include "game/shell/clocks/DefaultServerTimeFetcher.h"

#include <array>
#include <functional>

namespace Engine {
class HttpClient;
}

namespace Frostmere {

enum class CoreServiceRow : int {
    TimeProviderCheatOffset,
    DefaultServerTimeFetcher,
    SystemTimeProvider,
    ServerTimeProvider,
    AudioCullingSystem,
    AppLifecycleService,
    PlaytimeService,
    DailyResetClock,
    LevelSessionTracker,
    LastSessionDateLocalStorage,
    LastSessionDateService,
    DailyCoreRunsLocalStorage,
    DailyCoreRunsService,
    LevelsManager,
    PlayerProvider,
    TimerService,
    PerkManager,
    CollectablesService,
    CurrencyCollectableComboService,
    VFXService,
    Count
};

class TimeProvidersInstaller final : public Engine::IInstaller {
public:
    TimeProvidersInstaller(Engine::HttpClient& http, ServerTimeSettings settings) : _http(http), _settings(std::move(settings)) {}
    void Install(Engine::ContainerBuilder& builder) override;
    bool HasTimeServer() const { return !_settings.address.empty(); }

private:
    Engine::HttpClient& _http;
    ServerTimeSettings _settings;
};

class CoreServicesInstaller final : public Engine::IInstaller {
public:
    using Registration = std::function<void(Engine::ContainerBuilder&)>;

    CoreServicesInstaller(Engine::HttpClient& http, ServerTimeSettings settings);
    // A feature's service in its row of the table.
    void SetRow(CoreServiceRow row, Registration registration);
    void Install(Engine::ContainerBuilder& builder) override;

private:
    TimeProvidersInstaller _timeProviders;
    std::array<Registration, static_cast<std::size_t>(CoreServiceRow::Count)> _rows;
};

} // namespace Frostmere
