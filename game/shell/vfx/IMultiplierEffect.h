#pragma once
// An effect that grows with a multiplier level: what the launch screen's ticket widget keeps in
// step with its value, whether it glows on the widget or sparkles round the rider in the world.
// A component, so the widget can hold it by a Ref and show or hide its object.
#include "engine/core/Component.h"

namespace Frostmere {

class IMultiplierEffect : public Engine::Component {
public:
    // Below 1 counts as 1; re-applies the look when it changed, bursts when it rose and animate.
    virtual void SetMultiplier(int value, bool animate) = 0;
    virtual int Multiplier() const = 0;
};

} // namespace Frostmere
