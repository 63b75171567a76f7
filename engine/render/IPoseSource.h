#pragma once
// Gives the renderer an object's pose between two physics steps, so bodies moved at the
// fixed rate draw smoothly at any frame rate. Physics implements it; the renderer falls back
// to the Transform for objects it has no pose for.
#include "engine/core/Fwd.h"
#include "engine/core/Math.h"

namespace Engine {

class IPoseSource {
public:
    virtual ~IPoseSource() = default;
    virtual bool InterpolatedPose(const GameObject& object, float interpolation, Vector3& position,
                                  Quaternion& rotation) const = 0;
};

} // namespace Engine
