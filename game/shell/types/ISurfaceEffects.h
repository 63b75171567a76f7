#pragma once
// What the sled's friction tells the spray under it every physics step: whether the sled is on
// the ground, which kind of ground, and whether that ground throws snow.
#include "game/shell/types/EnvironmentType.h"

namespace Frostmere {

class ISurfaceEffects {
public:
    virtual ~ISurfaceEffects() = default;
    virtual void SetGrounded(bool grounded) = 0;
    virtual void SetEnvironment(EnvironmentType environment) = 0;
    virtual void SetEmit(bool emit) = 0;
};

} // namespace Frostmere
