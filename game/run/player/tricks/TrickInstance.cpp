/*
 * Turns a body from its rotation at the start to that rotation plus the trick's angles. Start
 * stores the time and the angles, and each Update maps the elapsed time through the ease to a
 * rotation. Rotations are set from the stored start, not added up frame by frame, so uneven frames
 * leave no drift.
 */
#include "game/run/player/tricks/TrickInstance.h"

#include "engine/physics/Rigidbody.h"
#include "game/run/player/tricks/TrickSO.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::Player::Tricks {

namespace {
Engine::Vector3 Wrap360(const Engine::Vector3& angles) {
    auto wrap = [](float a) {
        // fmod keeps the sign: 450 becomes 90, while -90 stays -90 and needs the added turn to
        // become 270.
        a = std::fmod(a, 360.0f);
        return a < 0 ? a + 360.0f : a;
    };
    return {wrap(angles.x), wrap(angles.y), wrap(angles.z)};
}
} // namespace

TrickInstance::TrickInstance(const TrickSO& data, Engine::Rigidbody* body, float durationMultiplier)
    : _data(&data), _rigidbody(body), _durationMultiplier(durationMultiplier) {}

bool TrickInstance::UseParticles() const { return _data->UseParticles(); }

void TrickInstance::Start(double now) {
    _started = true;
    _startTime = now;
    OnStart();
}

void TrickInstance::Finish() {
    _isFinished = true;
    OnFinish();
}

float TrickInstance::CurrentTime(double now) const {
    const float length = _data->Duration() * _durationMultiplier;
    // A trick without length counts as complete, which avoids the division and finishes it in its
    // first update.
    if (length <= 0) return 1.0f;
    return static_cast<float>((now - _startTime) / length);
}

float TrickInstance::GetTime(double now) const { return Ease::Evaluate(_data->GetEase(), CurrentTime(now)); }

void TrickInstance::Update(double now) {
    if (!_started) Start(now);
    // Finishing comes before OnUpdate, which reads _isFinished to choose the end angles.
    if (!_isFinished && CurrentTime(now) >= 1.0f) Finish();
    OnUpdate(now);
}

void TrickInstance::OnStart() {
    const Engine::Quaternion rotation = _rigidbody ? _rigidbody->Rotation() : Engine::Quaternion(1, 0, 0, 0);
    _startAngles = Wrap360(Engine::Math::ToEulerDegrees(rotation));
    // The sum is not wrapped: 350 plus 360 gives 710, so the blend runs through a full turn
    // instead of standing still.
    _targetRotation = _startAngles + _data->Velocity();
}

void TrickInstance::OnUpdate(double now) {
    // The finishing update applies the whole turn.
    const float t = _isFinished ? 1.0f : std::clamp(GetTime(now), 0.0f, 1.0f);
    const Engine::Vector3 angles = _startAngles + (_targetRotation - _startAngles) * t;
    if (_rigidbody) _rigidbody->MoveRotation(Engine::Math::EulerDegrees(angles));
}

} // namespace Frostmere::Player::Tricks
