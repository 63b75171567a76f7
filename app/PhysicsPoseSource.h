#pragma once
// Lets the renderer draw interpolated rigid bodies between physics steps.
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/IPoseSource.h"

namespace App {

class PhysicsPoseSource final : public Engine::IPoseSource {
public:
    bool InterpolatedPose(const Engine::GameObject& object, float interpolation, Engine::Vector3& position,
                          Engine::Quaternion& rotation) const override {
        const auto* body = object.GetComponent<Engine::Rigidbody>();
        if (!body || body->Interpolation() == Engine::RigidbodyInterpolation::None || !body->IsActiveAndEnabled())
            return false;
        const Engine::Pose pose = body->InterpolatedPose(interpolation);
        position = pose.position;
        rotation = pose.rotation;
        return true;
    }
};

} // namespace App
