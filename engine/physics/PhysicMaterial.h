#pragma once
// Surface response of a collider. Materials are shared between colliders and may change every
// step: the world combines the two materials of each contact when the contact is refreshed.
#include <cstdint>
#include <string>

namespace Engine {

enum class PhysicMaterialCombine : std::uint8_t { Average, Minimum, Multiply, Maximum };

class PhysicMaterial {
public:
    PhysicMaterial() = default;
    PhysicMaterial(float dynamicFriction, float staticFriction, float bounciness)
        : _dynamicFriction(dynamicFriction), _staticFriction(staticFriction), _bounciness(bounciness) {}

    std::string name;

    float DynamicFriction() const { return _dynamicFriction; }
    float StaticFriction() const { return _staticFriction; }
    float Bounciness() const { return _bounciness; }
    PhysicMaterialCombine FrictionCombine() const { return _frictionCombine; }
    PhysicMaterialCombine BounceCombine() const { return _bounceCombine; }
    // Out-of-range or non-finite values are clamped (friction ≥ 0, bounciness 0..1).
    void SetDynamicFriction(float value);
    void SetStaticFriction(float value);
    void SetBounciness(float value);
    void SetFrictionCombine(PhysicMaterialCombine mode) { _frictionCombine = mode; }
    void SetBounceCombine(PhysicMaterialCombine mode) { _bounceCombine = mode; }

    // The mode of a pair: the higher of the two in the order Average < Minimum < Multiply < Maximum.
    static PhysicMaterialCombine PairMode(PhysicMaterialCombine a, PhysicMaterialCombine b) { return a > b ? a : b; }
    static float Combine(float a, float b, PhysicMaterialCombine mode);

private:
    float _dynamicFriction = 0.6f;
    float _staticFriction = 0.6f;
    float _bounciness = 0.0f;
    PhysicMaterialCombine _frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine _bounceCombine = PhysicMaterialCombine::Average;
};

} // namespace Engine
