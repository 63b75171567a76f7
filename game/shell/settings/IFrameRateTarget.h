#pragma once
// What the settings need of the display: the refresh rates of its modes and the engine's target
// frame rate. The window supplies it in the game; tests give a fake.
#include <vector>

namespace Frostmere {

class IFrameRateTarget {
public:
    virtual ~IFrameRateTarget() = default;
    // Refresh rates of the display modes in hertz (numerator over denominator).
    virtual std::vector<double> DisplayRefreshRates() const = 0;
    virtual void SetTargetFrameRate(int framesPerSecond) = 0;
    virtual int TargetFrameRate() const = 0;
};

} // namespace Frostmere
