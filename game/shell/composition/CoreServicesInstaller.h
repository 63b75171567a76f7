#pragma once
// The core services of the game scene: the clocks first, then counters, levels, timers and the
// shared gameplay services, in the order their entry points must run.
#include "engine/di/IInstaller.h"
#include "game/shell/clocks/DefaultServerTimeFetcher.h"

namespace Engine {
class HttpClient;
}

namespace Frostmere {

class TimeProvidersInstaller final : public Engine::IInstaller {
public:
    TimeProvidersInstaller(Engine::HttpClient& http, ServerTimeSettings settings)
        : _http(http), _settings(std::move(settings)) {}
    void Install(Engine::ContainerBuilder& builder) override;

private:
    Engine::HttpClient& _http;
    ServerTimeSettings _settings;
};

class CoreServicesInstaller final : public Engine::IInstaller {
public:
    CoreServicesInstaller(Engine::HttpClient& http, ServerTimeSettings settings)
        : _timeProviders(http, std::move(settings)) {}
    void Install(Engine::ContainerBuilder& builder) override;

private:
    TimeProvidersInstaller _timeProviders;
};

} // namespace Frostmere
