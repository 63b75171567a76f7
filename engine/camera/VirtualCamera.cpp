/*
 * Moves a virtual camera towards its targets and reports the resulting pose with shake added.
 * UpdateCamera writes the transform and advances the noise clock; State only reads them, so shake
 * never enters the transform, where damping would build on it. The brain calls UpdateCamera before
 * State.
 */
#include "engine/camera/VirtualCamera.h"

#include "engine/camera/CameraBrain.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <atomic>
#include <cmath>

namespace Engine {
namespace {

// Grows with each enabling, so a larger stamp means enabled later. Starting at 1 leaves 0 for a
// camera that was never enabled.
std::atomic<std::uint64_t> g_activations{1};

float Damp(float dt, float damping) {
    if (damping <= 0) return 1;
    // Frame-rate independent: the same fraction of the gap closes per second at any rate.
    return 1 - std::exp(-4.6f * dt / damping);
}

// The factors add up to 1, which keeps the result within -1 to 1. The seed shifts the phase, so
// axes with different seeds don't move in step.
float Wave(float t, float seed) { return 0.6f * std::sin(t * 6.2832f + seed) + 0.4f * std::sin(t * 14.451f + seed * 1.7f); }

} // namespace

void VirtualCamera::OnEnable() {
    _stamp = g_activations++;
    if (auto* s = GetRuntime().GetSystem<CameraSystem>()) s->Register(*this);
}

void VirtualCamera::OnDisable() {
    if (auto* s = GetRuntime().GetSystem<CameraSystem>()) s->Unregister(*this);
}

void VirtualCamera::ForceCameraPosition(const Vector3& position, const Quaternion& rotation) {
    GetTransform().SetPositionAndRotation(position, rotation);
    _forced = true;
}

void VirtualCamera::UpdateCamera(float dt) {
    auto& t = GetTransform();
    _noiseTime += dt * noise.frequencyGain * noise.frequency;
    const bool forced = _forced;
    _forced = false;
    Vector3 position = t.Position();
    if (GameObject* target = follow.Get()) {
        const auto& tt = target->GetTransform();
        const Vector3 wanted = followSpace == FollowSpace::World ? tt.Position() + followOffset : tt.TransformPoint(followOffset);
        // A forced pose holds for the frame it was set in; damping then carries on from it.
        if (!forced) position = glm::mix(position, wanted, Damp(dt, positionDamping));
    }
    Quaternion rotation = t.Rotation();
    if (GameObject* target = lookAt.Get()) {
        // Aims from the position just worked out, so following has to come first. A target almost
        // at the camera gives no direction, and the rotation is then kept.
        const Vector3 to = target->GetTransform().Position() - position;
        if (glm::length(to) > 1e-5f && !forced)
            rotation = glm::slerp(rotation, Math::LookRotation(to), Damp(dt, rotationDamping));
    }
    t.SetPositionAndRotation(position, rotation);
}

CameraState VirtualCamera::State() const {
    const auto& t = GetTransform();
    CameraState s;
    s.position = t.Position();
    s.rotation = t.Rotation();
    s.fieldOfView = lens.fieldOfView;
    s.nearClipPlane = lens.nearClipPlane;
    s.farClipPlane = lens.farClipPlane;
    const float gain = noise.amplitudeGain;
    if (gain != 0) {
        const float n = _noiseTime;
        const Vector3 p(Wave(n, 0.3f), Wave(n, 2.1f), Wave(n, 4.7f));
        const Vector3 r(Wave(n, 1.3f), Wave(n, 3.9f), Wave(n, 5.3f));
        // Turned by the aim before shake, so the offset runs along the camera's own axes; this
        // must precede the change to s.rotation.
        s.position += s.rotation * (p * noise.positionAmplitude * gain);
        s.rotation = s.rotation * Math::EulerDegrees(r * noise.rotationAmplitude * gain);
    }
    return s;
}

} // namespace Engine
