#pragma once
// Remembers the first launch instant (UTC) under "first_launch_day".
#include "game/shell/counters/IAppLifecycleProvider.h"

#include "engine/di/EntryPoints.h"

#include <string>

namespace Frostmere {

class AppLifecycleService : public IAppLifecycleProvider, public Engine::IStartable {
public:
    static constexpr const char* Key = "first_launch_day";

    // `culture` ("en-US"; empty for the invariant one) is the device's, in which older versions
    // wrote the date.
    explicit AppLifecycleService(std::string culture = {}) : _culture(std::move(culture)) {}

    void Start() override;
    DateTime FirstLaunchDate() const override { return _firstLaunchDate; }
    TimeSpan TimeSinceFirstLaunch() const override;

private:
    std::string _culture;
    DateTime _firstLaunchDate;
};

} // namespace Frostmere
