#pragma once
// Remembers the first launch instant (UTC) under "first_launch_day".
#include "game/shell/counters/IAppLifecycleProvider.h"

#include "engine/di/EntryPoints.h"

namespace Frostmere {

class AppLifecycleService : public IAppLifecycleProvider, public Engine::IStartable {
public:
    static constexpr const char* Key = "first_launch_day";

    void Start() override;
    DateTime FirstLaunchDate() const override { return _firstLaunchDate; }
    TimeSpan TimeSinceFirstLaunch() const override;

private:
    DateTime _firstLaunchDate;
};

} // namespace Frostmere
