/*
 * Gives readers the first launch date and the time elapsed since then.
 */
#pragma once
#include "game/shell/clocks/DateTime.h"

namespace Frostmere {

class IAppLifecycleProvider {
public:
    virtual ~IAppLifecycleProvider() = default;
    virtual DateTime FirstLaunchDate() const = 0;
    virtual TimeSpan TimeSinceFirstLaunch() const = 0;
};

} // namespace Frostmere
