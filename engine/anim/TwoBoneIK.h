#pragma once
// Two-bone inverse kinematics (an arm or a leg): turns the upper and lower bones so the end
// reaches a target, bending towards a hint. The constraint runs after animation each frame.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <optional>

namespace Engine {

// weight 0 leaves the bones as they are, 1 reaches the target (or as near as the bone
// lengths allow).
void SolveTwoBoneIK(Transform& upper, Transform& lower, const Transform& end, const Vector3& target,
                    const std::optional<Vector3>& hint, float weight = 1);

class TwoBoneIKConstraint final : public Component {
public:
    Ref<GameObject> upper;  // shoulder or hip
    Ref<GameObject> lower;  // elbow or knee
    Ref<GameObject> end;    // hand or foot
    Ref<GameObject> target;
    Ref<GameObject> hint;
    float weight = 1;

    void Solve();
    void LateUpdate() override { Solve(); }
    const char* TypeName() const override { return "TwoBoneIKConstraint"; }
};

} // namespace Engine
