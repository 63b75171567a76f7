#pragma once
// An effect that grows with a multiplier level: what the launch screen's ticket widget keeps in
// step with its value, whether it glows on the widget or sparkles round the rider in the world.
namespace Frostmere {

class IMultiplierEffect {
public:
    virtual ~IMultiplierEffect() = default;
    // Below 1 counts as 1; re-applies the look when it changed, bursts when it rose and animate.
    virtual void SetMultiplier(int value, bool animate) = 0;
    virtual int Multiplier() const = 0;
};

} // namespace Frostmere
