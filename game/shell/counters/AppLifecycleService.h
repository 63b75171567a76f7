#pragma once
// Remembers the first launch instant (UTC) under "first_launch_day".
#include "game/shell/counters/IAppLifecycleProvider.h"

namespace Frostmere {

class AppLifecycleService : public IAppLifecycleProvider {
public:
    static constexpr const char* Key = "first_launch_day";

    void Start();
    DateTime FirstLaunchDate() const override { return _firstLaunchDate; }
    TimeSpan TimeSinceFirstLaunch() const override;

private:
    DateTime _firstLaunchDate;
};

} // namespace Frostmere
