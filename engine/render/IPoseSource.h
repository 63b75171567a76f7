#pragma once
// Gives the renderer an object's pose between two physics steps, so bodies moved at the
// fixed rate draw smoothly at any frame rate. Physics implements it; the renderer falls back
// to the Transform for objects it has no pose for.
#include "engine/core/Fwd.h"
#include "engine/core/Math.h"

#include <vector>

namespace Engine {

class IPoseSource {
public:
    virtual ~IPoseSource() = default;
    virtual bool InterpolatedPose(const GameObject& object, float interpolation, Vector3& position,
                                  Quaternion& rotation) const = 0;
    // Fills in every object that may have a pose this frame, so that no other is asked; false
    // when the source cannot tell, and then every drawn object and its ancestors are asked.
    virtual bool Candidates(std::vector<const GameObject*>& /*out*/) const { return false; }
};

} // namespace Engine
