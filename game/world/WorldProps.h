#pragma once
// Props that move by themselves: spinning, pulsing, torque-driven, and a fixer that re-seats a
// jointed prop on its anchor when it wakes.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"

namespace Frostmere {

class ConstantRotation final : public Engine::Component {
public:
    Engine::Vector3 _speed{0, 0, 0}; // degrees per second about each axis
    float _offsetBasedOnZ = 0;       // degrees of phase per metre of world z
    Engine::Vector3 _euler{0, 0, 0};

    void SetRotation(const Engine::Vector3& rotation);
    void SetSpeed(const Engine::Vector3& speed) { _speed = speed; }

    void Start() override;
    void Update() override;
    const char* TypeName() const override { return "ConstantRotation"; }
};

class ConstantWaving final : public Engine::Component {
public:
    float _amplitude = 1;
    float _frequency = 1; // radians per second
    float _scale = 0;     // the mean scale

    void Update() override;
    const char* TypeName() const override { return "ConstantWaving"; }
};

// A steady torque on the body beside it.
class ConstantForce final : public Engine::Component {
public:
    Engine::Vector3 _force{0, 0, 0};
    Engine::ForceMode _forceMode = Engine::ForceMode::Force;
    Engine::Ref<Engine::Rigidbody> _rigidbody;

    void Awake() override;
    void FixedUpdate() override;
    const char* TypeName() const override { return "ConstantForce"; }
};

class JointFixer final : public Engine::Component {
public:
    Engine::Vector3 _anchorPosition{0, 0, 0}; // in the connected body's local space
    Engine::Vector3 _rotation{0, 0, 0};       // local Euler angles, degrees
    bool _savePosition = true;
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    Engine::Ref<Engine::Joint> _joint;

    // Authoring: store the current pose as the anchor and the rest rotation.
    void SaveAnchor();
    void SaveRotation();

    void OnEnable() override;
    void FixedUpdate() override;
    const char* TypeName() const override { return "JointFixer"; }

private:
    // The joint takes its rest pose when the physics world rebuilds it, so the re-seat runs over
    // the next physics steps: seat, reattach, then give the remembered pose back.
    enum class Stage { Idle, Seated, Reattached };
    Stage _stage = Stage::Idle;
    Engine::Vector3 _savedPosition{0, 0, 0};
    Engine::Quaternion _savedRotation{1, 0, 0, 0};
    Engine::Vector3 _savedVelocity{0, 0, 0}, _savedAngularVelocity{0, 0, 0};
};

} // namespace Frostmere
