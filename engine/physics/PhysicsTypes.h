#pragma once
// Small value types shared by the physics components and queries.
#include "engine/core/Bounds.h"
#include "engine/core/Math.h"

#include <cstdint>

namespace Engine {

enum class ForceMode : std::uint8_t {
    Force,          // newtons, over the coming step
    Acceleration,   // m/s², over the coming step, whatever the mass
    Impulse,        // newton-seconds, at once
    VelocityChange, // m/s, at once, whatever the mass
};

enum class QueryTriggerInteraction : std::uint8_t { UseGlobal, Ignore, Collide };
enum class CollisionDetectionMode : std::uint8_t { Discrete, Continuous };
enum class RigidbodyInterpolation : std::uint8_t { None, Interpolate };

// Bit flags for Rigidbody::SetConstraints.
namespace RigidbodyConstraints {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t FreezePositionX = 1u << 1;
inline constexpr std::uint32_t FreezePositionY = 1u << 2;
inline constexpr std::uint32_t FreezePositionZ = 1u << 3;
inline constexpr std::uint32_t FreezeRotationX = 1u << 4;
inline constexpr std::uint32_t FreezeRotationY = 1u << 5;
inline constexpr std::uint32_t FreezeRotationZ = 1u << 6;
inline constexpr std::uint32_t FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr std::uint32_t FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr std::uint32_t FreezeAll = FreezePosition | FreezeRotation;
} // namespace RigidbodyConstraints

namespace Layers {
inline constexpr int Count = 32;
inline constexpr int Default = 0;
inline constexpr int IgnoreRaycast = 2;
inline constexpr std::uint32_t Everything = 0xffffffffu;
inline constexpr std::uint32_t DefaultRaycastLayers = ~(1u << IgnoreRaycast);
inline constexpr std::uint32_t Mask(int layer) { return layer >= 0 && layer < Count ? 1u << layer : 0u; }
} // namespace Layers

struct Pose {
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
};

} // namespace Engine
