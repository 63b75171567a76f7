/*
 * Reads a rectangle into a snapshot, writes a snapshot back and steps one snapshot towards
 * another. SmoothDamp computes one set of DampFactors per frame and runs every property through
 * DampVector, which updates the matching velocity in place, so the caller must hand in the same
 * velocity object each frame. Rotation is damped as three Euler angles and turned back into a
 * quaternion at the end. The comparisons tell a caller when a glide has arrived.
 */
#include "game/ui/layout/RectTransformData.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::Game::Runtime::UI {

namespace {

struct DampFactors {
    float omega, e, dt;
    // The factor e approximates exp(-omega * dt) without calling exp. With smoothTime 0.5 and dt
    // 0.1, omega is 4, k is 0.4 and e is about 0.670. The lower bound on smoothTime keeps the
    // division finite when it is zero or negative.
    DampFactors(float smoothTime, float deltaTime) : dt(deltaTime) {
        smoothTime = std::max(0.0001f, smoothTime);
        omega = 2 / smoothTime;
        const float k = omega * dt;
        e = 1 / (1 + k + 0.48f * k * k + 0.235f * k * k * k);
    }
};

// Component by component, with the overshoot test made on the whole vector.
template <typename V>
V DampVector(const V& current, const V& target, V& velocity, const DampFactors& f) {
    // From 10 towards 0 at rest, with the factors omega 4, dt 0.1 and e 0.670: c = 10, q = 4, the
    // velocity becomes about -10.7 and the next value 14 * 0.670 = 9.38. With dt = 0, q is 0 and e
    // is 1, so value and velocity stay as they are.
    const V c = current - target;
    const V q = (velocity + f.omega * c) * f.dt;
    velocity = (velocity - f.omega * q) * f.e;
    V next = target + (c + q) * f.e;
    // Positive when the step ends beyond the target as seen from the start. Clearing the velocity
    // keeps the next frame from carrying on past it.
    if (glm::dot(target - current, next - target) > 0) {
        next = target;
        velocity = V(0);
    }
    return next;
}

float Wrap360(float degrees) {
    // fmod keeps the sign of its input, so -30 stays -30 and needs the added turn to become 330.
    float r = std::fmod(degrees, 360.0f);
    return r < 0 ? r + 360.0f : r;
}

Engine::Vector3 EulerOf(const Engine::Quaternion& q) {
    const Engine::Vector3 e = Engine::Math::ToEulerDegrees(q);
    return {Wrap360(e.x), Wrap360(e.y), Wrap360(e.z)};
}

bool SamePlace(const RectTransformData& a, const RectTransformData& b, float threshold) {
    // Distances are in each property's own unit. For rotations the dot product of unit quaternions
    // is the cosine of half the angle between them, so a threshold of 0.001 accepts a difference
    // of about 5 degrees.
    return glm::distance(a.anchoredPosition, b.anchoredPosition) < threshold &&
           glm::distance(a.anchorMin, b.anchorMin) < threshold && glm::distance(a.anchorMax, b.anchorMax) < threshold &&
           glm::distance(a.pivot, b.pivot) < threshold && glm::distance(a.size, b.size) < threshold &&
           glm::distance(a.localScale, b.localScale) < threshold && glm::dot(a.localRotation, b.localRotation) > 1 - threshold;
}

} // namespace

float SmoothDampStep(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    return DampVector(current, target, velocity, DampFactors(smoothTime, deltaTime));
}

RectTransformData::RectTransformData(const Engine::RectTransform& rect) {
    const auto& transform = rect.GetTransform();
    siblingIndex = rect.GetGameObject().SiblingIndex();
    anchoredPosition = {rect.AnchoredPosition(), transform.LocalPosition().z};
    anchorMin = rect.AnchorMin();
    anchorMax = rect.AnchorMax();
    pivot = rect.Pivot();
    size = rect.Size();
    localScale = transform.LocalScale();
    localRotation = transform.LocalRotation();
}

void RectTransformData::ApplyToTransform(Engine::RectTransform& target) const {
    auto& transform = target.GetTransform();
    transform.SetLocalScale(localScale);
    transform.SetLocalRotation(localRotation);
    target.SetAnchoredPosition({anchoredPosition.x, anchoredPosition.y});
    const Engine::Vector3 local = transform.LocalPosition();
    // The anchored position has no depth, so z goes in through the local position, with x and y
    // kept as just read.
    if (local.z != anchoredPosition.z) transform.SetLocalPosition({local.x, local.y, anchoredPosition.z});
    target.SetAnchorMin(anchorMin);
    target.SetAnchorMax(anchorMax);
    target.SetPivot(pivot);
    // The size is set against the current anchors, so it must come after the anchors are written.
    target.SetSizeWithCurrentAnchors(0, size.x);
    target.SetSizeWithCurrentAnchors(1, size.y);
}

RectTransformData RectTransformData::SmoothDamp(const RectTransformData& current, const RectTransformData& target,
                                                RectTransformDataVelocity& velocity, float smoothTime, float deltaTime) {
    const DampFactors f(smoothTime, deltaTime);
    RectTransformData next;
    // Order has no in-between value, so the step carries the target's index at once.
    next.siblingIndex = target.siblingIndex;
    next.anchoredPosition = DampVector(current.anchoredPosition, target.anchoredPosition, velocity.anchoredPosition, f);
    next.anchorMin = DampVector(current.anchorMin, target.anchorMin, velocity.anchorMin, f);
    next.anchorMax = DampVector(current.anchorMax, target.anchorMax, velocity.anchorMax, f);
    next.pivot = DampVector(current.pivot, target.pivot, velocity.pivot, f);
    next.size = DampVector(current.size, target.size, velocity.size, f);
    next.localScale = DampVector(current.localScale, target.localScale, velocity.localScale, f);
    // Each axis turns the short way round: the target angle is brought within 180 degrees.
    const Engine::Vector3 from = EulerOf(current.localRotation), to = EulerOf(target.localRotation);
    Engine::Vector3 angles;
    for (int axis = 0; axis < 3; ++axis) {
        // From 350 to 10 the wrapped difference is 20 and the goal is 370; from 10 to 350 it is
        // 340, which becomes -20, and the goal is -10. Exactly 180 keeps its positive direction.
        float d = Wrap360(to[axis] - from[axis]);
        if (d > 180) d -= 360;
        angles[axis] = DampVector(from[axis], from[axis] + d, velocity.localRotationEuler[axis], f);
    }
    next.localRotation = Engine::Math::EulerDegrees(angles);
    return next;
}

bool RectTransformData::Approximately(const RectTransformData& lhs, const RectTransformData& rhs, float threshold) {
    return lhs.siblingIndex == rhs.siblingIndex && SamePlace(lhs, rhs, threshold);
}

bool RectTransformData::ApproximatelyInPlace(const RectTransformData& lhs, const RectTransformData& rhs, float threshold) {
    return SamePlace(lhs, rhs, threshold);
}

} // namespace Frostmere::Game::Runtime::UI
