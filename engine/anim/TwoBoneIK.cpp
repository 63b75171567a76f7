#include "engine/anim/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

float AngleBetween(const Vector3& a, const Vector3& b) {
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return 0;
    return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f));
}

Vector3 SafeNormal(const Vector3& v, const Vector3& fallback) {
    const float len = glm::length(v);
    return len > 1e-6f ? v / len : fallback;
}

Vector3 AnyPerpendicular(const Vector3& v) {
    const Vector3 other = std::abs(v.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    return SafeNormal(glm::cross(v, other), Vector3(0, 0, 1));
}

} // namespace

void SolveTwoBoneIK(Transform& upper, Transform& lower, const Transform& end, const Vector3& target,
                    const std::optional<Vector3>& hint, float weight) {
    weight = Math::Clamp01(weight);
    // A broken target (a body that blew up) must not spread NaN through the skeleton.
    if (weight <= 0 || !Math::IsFinite(target) || (hint && !Math::IsFinite(*hint))) return;
    const Quaternion upperStart = upper.LocalRotation(), lowerStart = lower.LocalRotation();
    const Vector3 a = upper.Position(), b = lower.Position(), c = end.Position();
    const float lab = glm::length(b - a), lcb = glm::length(c - b);
    if (lab < 1e-6f || lcb < 1e-6f) return;
    // Stop just short of full stretch so the bend axis stays defined.
    const float eps = 1e-4f * (lab + lcb);
    const float lat = std::clamp(glm::length(target - a), std::abs(lab - lcb) + eps, lab + lcb - eps);

    // Bend in the limb's present plane (so only the elbow angle changes); a straight limb
    // bends towards the hint. The hint's side is settled by the roll below.
    Vector3 axis0 = glm::cross(c - a, b - a);
    if (glm::length(axis0) < 1e-6f && hint) axis0 = glm::cross(c - a, *hint - a);
    axis0 = SafeNormal(axis0, AnyPerpendicular(c - a));

    const float acab0 = AngleBetween(c - a, b - a);
    const float babc0 = AngleBetween(a - b, c - b);
    const float acab1 = std::acos(std::clamp((lcb * lcb - lab * lab - lat * lat) / (-2 * lab * lat), -1.0f, 1.0f));
    const float babc1 = std::acos(std::clamp((lat * lat - lab * lab - lcb * lcb) / (-2 * lab * lcb), -1.0f, 1.0f));

    // Bend first: open or close the elbow, and swing the upper bone to keep the plane.
    const Quaternion upperWorld = upper.Rotation(), lowerWorld = lower.Rotation();
    const Quaternion r0 = glm::angleAxis(acab1 - acab0, glm::inverse(upperWorld) * axis0);
    const Quaternion r1 = glm::angleAxis(babc1 - babc0, glm::inverse(lowerWorld) * axis0);
    upper.SetLocalRotation(glm::normalize(upperStart * r0));
    lower.SetLocalRotation(glm::normalize(lowerStart * r1));

    // Then aim: turn the whole limb so the end points at the target.
    const Vector3 c1 = end.Position();
    const Vector3 from = c1 - a, to = target - a;
    Vector3 axis1 = glm::cross(from, to);
    const float turn = AngleBetween(from, to);
    if (glm::length(axis1) > 1e-8f && turn > 1e-6f) {
        axis1 = glm::normalize(axis1);
        const Quaternion r2 = glm::angleAxis(turn, glm::inverse(upper.Rotation()) * axis1);
        upper.SetLocalRotation(glm::normalize(upper.LocalRotation() * r2));
    }

    // With a hint, roll the limb about the shoulder-target line so the elbow faces it.
    if (hint) {
        const Vector3 line = SafeNormal(target - a, Vector3(0, -1, 0));
        const Vector3 elbow = lower.Position() - a;
        const Vector3 wanted = *hint - a;
        const Vector3 e = elbow - line * glm::dot(elbow, line);
        const Vector3 w = wanted - line * glm::dot(wanted, line);
        if (glm::length(e) > 1e-6f && glm::length(w) > 1e-6f) {
            const float roll = AngleBetween(e, w);
            const float sign = glm::dot(glm::cross(e, w), line) < 0 ? -1.0f : 1.0f;
            const Quaternion r3 = glm::angleAxis(roll * sign, glm::inverse(upper.Rotation()) * line);
            upper.SetLocalRotation(glm::normalize(upper.LocalRotation() * r3));
        }
    }

    if (weight < 1) {
        upper.SetLocalRotation(glm::normalize(glm::slerp(upperStart, upper.LocalRotation(), weight)));
        lower.SetLocalRotation(glm::normalize(glm::slerp(lowerStart, lower.LocalRotation(), weight)));
    }
}

void TwoBoneIKConstraint::Solve() {
    GameObject* u = upper.Get();
    GameObject* l = lower.Get();
    GameObject* e = end.Get();
    GameObject* t = target.Get();
    if (!u || !l || !e || !t) return;
    std::optional<Vector3> h;
    if (GameObject* hintObject = hint.Get()) h = hintObject->GetTransform().Position();
    SolveTwoBoneIK(u->GetTransform(), l->GetTransform(), e->GetTransform(), t->GetTransform().Position(), h, weight);
}

} // namespace Engine
