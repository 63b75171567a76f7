#pragma once
// Lets the renderer draw interpolated rigid bodies between physics steps.
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/IPoseSource.h"

#include <typeinfo>
#include <vector>

namespace App {

class PhysicsPoseSource final : public Engine::IPoseSource {
public:
    void SetWorld(const Engine::PhysicsWorld* world) { _world = world; }

    bool Candidates(std::vector<const Engine::GameObject*>& out) const override {
        if (!_world) return false;
        for (const Engine::Rigidbody* body : _world->Bodies())
            if (body->Interpolation() != Engine::RigidbodyInterpolation::None) out.push_back(&body->GetGameObject());
        return true;
    }

    bool InterpolatedPose(const Engine::GameObject& object, float interpolation, Engine::Vector3& position,
                          Engine::Quaternion& rotation) const override {
        // Asked for every drawn mesh and each of its parents: matched by exact type, which is
        // cheaper than the cast that GetComponent tries on every component.
        const Engine::Rigidbody* body = nullptr;
        for (const auto& c : object.Components())
            if (typeid(*c) == typeid(Engine::Rigidbody)) {
                body = static_cast<const Engine::Rigidbody*>(c.get());
                break;
            }
        if (!body || body->Interpolation() == Engine::RigidbodyInterpolation::None || !body->IsActiveAndEnabled()) return false;
        const Engine::Pose pose = body->InterpolatedPose(interpolation);
        position = pose.position;
        rotation = pose.rotation;
        return true;
    }

private:
    const Engine::PhysicsWorld* _world = nullptr;
};

} // namespace App
