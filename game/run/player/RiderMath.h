#pragma once
// Small vector helpers of the rider's modules.
#include "engine/core/Math.h"

namespace Frostmere::RiderMath {

// Zero for vectors shorter than 0.00001.
Engine::Vector3 SafeNormalize(const Engine::Vector3& v);
// Equal within 1e-6 of the larger magnitude, at least eight times the smallest positive float.
bool Approximately(float a, float b);
// The critically damped approach of `current` to `target` (the velocity is the state).
Engine::Vector3 SmoothDamp(const Engine::Vector3& current, const Engine::Vector3& target, Engine::Vector3& velocity,
                           float smoothTime, float deltaTime);
// `from` turned towards `to` by at most `maxDegrees`.
Engine::Quaternion RotateTowards(const Engine::Quaternion& from, const Engine::Quaternion& to, float maxDegrees);

} // namespace Frostmere::RiderMath
