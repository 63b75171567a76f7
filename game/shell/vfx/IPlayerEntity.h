#pragma once
// What effects need of a rider: where it is now.
#include "engine/core/Math.h"

namespace Frostmere {

class IPlayerEntity {
public:
    virtual ~IPlayerEntity() = default;
    virtual Engine::Vector3 Position() const = 0;
};

} // namespace Frostmere
