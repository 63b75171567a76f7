/*
 * Animates a character's eyes and one bone. BlinkProcessor counts a timer down and swaps the eye
 * texture each time it runs out. BoneSway stores the bone's rest rotation in Awake, swings around
 * it in Update and adds a sideways swing in LateUpdate.
 */
#include "game/run/rider/CharacterDetails.h"

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>

namespace Frostmere {

void BlinkProcessor::Awake() {
    if (_renderer) _material = &_renderer->GetMaterial();
}

void BlinkProcessor::SetClosed(bool closed) {
    _closed = closed;
    if (_material) _material->SetMainTexture(closed ? eyesClosed : eyesOpened);
}

void BlinkProcessor::OnEnable() {
    SetClosed(false);
    // The distribution needs its lower bound not above its upper one; an interval of 5 to 2 is
    // drawn as 5 to 5.
    _left = std::uniform_real_distribution<float>(blinkInterval.min, std::max(blinkInterval.min, blinkInterval.max))(_random);
}

void BlinkProcessor::Update() {
    _left -= GetTime().DeltaTime();
    if (_left > 0) return;
    SetClosed(!_closed);
    _left = _closed ? blinkDuration
                    : std::uniform_real_distribution<float>(blinkInterval.min,
                                                            std::max(blinkInterval.min, blinkInterval.max))(_random);
}

void BoneSway::Awake() {
    if (auto* b = bone.Get()) _restRotation = b->GetTransform().LocalRotation();
}

Engine::Quaternion BoneSway::Sway(float degrees) const {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(parentSpaceAxis)) * _restRotation;
}

void BoneSway::OnDisable() {
    if (auto* b = bone.Get()) b->GetTransform().SetLocalRotation(_restRotation);
}

void BoneSway::Update() {
    auto* b = bone.Get();
    if (!b || duration <= 0) return;
    // −angle → +angle → −angle, in-out sine, each swing one duration.
    _elapsed += GetTime().DeltaTime();
    // The phase runs from 0 to 2 and t folds it back. At 0.9 seconds with duration 0.6, phase 1.5
    // gives t 0.5, eased 0.5 and, for angle 8, 0 degrees.
    const float phase = std::fmod(_elapsed / duration, 2.0f);
    const float t = phase < 1 ? phase : 2 - phase;
    const float eased = -(std::cos(3.14159265f * t) - 1) / 2;
    b->GetTransform().SetLocalRotation(Sway(-angle + 2 * angle * eased));
}

void BoneSway::LateUpdate() {
    auto* b = bone.Get();
    if (!b || std::abs(sideAngle) < 1e-6f) return;
    Engine::Vector3 axis = glm::cross(parentSpaceAxis, Engine::Vector3(0, 1, 0));
    // An axis along Y has a zero cross product with Y, which cannot be normalized, so X is used
    // instead.
    if (glm::dot(axis, axis) < 0.000001f) axis = glm::cross(parentSpaceAxis, Engine::Vector3(1, 0, 0));
    const float degrees = sideAngle * std::sin(sideFrequency * static_cast<float>(GetTime().GameSeconds()));
    // This turns the bone on top of its present rotation. While duration is positive, Update
    // rewrites that rotation from rest, so the extra turns do not pile up.
    b->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(degrees), glm::normalize(axis)) *
                                       b->GetTransform().LocalRotation());
}

} // namespace Frostmere
