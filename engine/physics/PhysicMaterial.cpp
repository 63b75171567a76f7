/*
 * Keeps friction and bounciness finite and in range, and merges two materials' values by the
 * chosen mode.
 */
#include "engine/physics/PhysicMaterial.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {
// The finite test comes first because clamp would let NaN through. Infinity also becomes the lower
// bound, not the upper.
float Sanitise(float value, float lo, float hi) { return std::isfinite(value) ? std::clamp(value, lo, hi) : lo; }
} // namespace

void PhysicMaterial::SetDynamicFriction(float value) { _dynamicFriction = Sanitise(value, 0.0f, 1e6f); }
void PhysicMaterial::SetStaticFriction(float value) { _staticFriction = Sanitise(value, 0.0f, 1e6f); }
void PhysicMaterial::SetBounciness(float value) { _bounciness = Sanitise(value, 0.0f, 1.0f); }

float PhysicMaterial::Combine(float a, float b, PhysicMaterialCombine mode) {
    switch (mode) {
    case PhysicMaterialCombine::Average: return (a + b) * 0.5f;
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
    }
    // Reached only by a value outside the enum, which is treated as Average.
    return (a + b) * 0.5f;
}

} // namespace Engine
