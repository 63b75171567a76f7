/*
 * Turns the followed body's velocity into camera and wind effects once per frame. Effect maps
 * speed to a strength that drives field of view, shake and wind streaks, while two short velocity
 * histories smooth the aim and the wind loops. Booster and magnet events only change _boosterF and
 * _isMagnetActive, which the next LateUpdate picks up through TargetFieldOfView. Nothing moves
 * until SetTarget has supplied a body and a virtual camera exists.
 */
#include "game/world/CameraFxController.h"

#include "game/shell/events/EventBus.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

namespace Frostmere {

using Engine::Vector3;

void CameraFxController::Awake() {
    _virtualCamera = GetGameObject().GetComponent<Engine::VirtualCamera>();
    if (_virtualCamera) {
        _baseOffset = _virtualCamera->followOffset;
        _virtualCamera->noise.amplitudeGain = 0;
    }
    _windClearColor = Engine::Color(1, 1, 1, 0);
    if (auto* wind = _windFx.Get()) wind->main.startColor = _windClearColor;
}

void CameraFxController::OnEnable() {
    _subscriptions.push_back(EventBus<BoosterStateChangedEvent>::Register(this, &CameraFxController::OnBoosterStateChanged));
    _subscriptions.push_back(EventBus<PlayerMagnetStateChangedEvent>::Register(this, &CameraFxController::OnMagnetStateChanged));
    // LateUpdate keeps shifting the offset's height, so each enable starts again from the one
    // saved in Awake.
    if (_virtualCamera) _virtualCamera->followOffset = _baseOffset;
}

void CameraFxController::OnDisable() {
    _subscriptions.clear();
    // LateUpdate no longer runs while disabled, so the loops would otherwise hold their last
    // value.
    if (auto* wind = _windSound.Get()) wind->SetValue(0);
    if (auto* skydive = _skydiveSound.Get()) skydive->SetValue(0);
}

void CameraFxController::SetTarget(IPhysicsBody* body) {
    _targetRigidbody = body;
    _targetObject = body ? &body->BodyObject() : nullptr;
    // The body may arrive before this object first wakes: find the camera now.
    if (!_virtualCamera) _virtualCamera = GetGameObject().GetComponent<Engine::VirtualCamera>();
    // The camera follows the body; the aim below does the looking, with its look-ahead.
    if (_virtualCamera) _virtualCamera->follow = _targetObject;
}

// The raw interface pointer cannot tell that its body was destroyed; the reference to the body's
// object can, so it guards the pointer.
IPhysicsBody* CameraFxController::Target() const { return _targetObject ? _targetRigidbody : nullptr; }

void CameraFxController::OnMagnetStateChanged(const PlayerMagnetStateChangedEvent& e) { _isMagnetActive = e.IsActive; }

void CameraFxController::OnBoosterStateChanged(const BoosterStateChangedEvent& e) {
    // A fade still running from the last burst would keep pulling the kick back to 0.
    _boosterFade.Kill();
    if (e.state == BoosterState::Active) {
        _boosterF = _boosterFov;
        return;
    }
    auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>();
    if (!tweens) {
        _boosterF = 0;
        return;
    }
    // Leaving the active state fades the kick to 0 over one second, while entering it applies the
    // kick at once.
    _boosterFade = tweens->To<float>([this] { return _boosterF; }, [this](float v) { _boosterF = v; }, 0.0f, 1.0f)
                       .SetTarget(Engine::Ref<Engine::Object>(this));
}

// With the defaults, speed 10 or less gives 0, 60 gives 0.5 and 210 gives 2; callers that need at
// most 1 cap it themselves.
float CameraFxController::Effect(float speed) const {
    if (_targetVelocity <= 0) return 0;
    return std::max((speed - _velocityThreshold) / _targetVelocity, 0.0f);
}

float CameraFxController::TargetFieldOfView(float speed) const {
    const float e = Effect(speed);
    // At speed 60 the defaults give 50 + 0.5 * 0.75 * 20 = 57.5, or 72.5 with booster and magnet.
    // The cap of 110 applies before those two are added.
    float target = _boosterF + std::min(_minFov + e * 0.75f * (_maxFov - _minFov), 110.0f);
    if (_isMagnetActive) target += _magnetFov;
    return target;
}

void CameraFxController::LateUpdate() {
    IPhysicsBody* body = Target();
    if (!body || !_virtualCamera) return;
    const float dt = GetTime().DeltaTime();
    const Vector3 v = body->Velocity();
    const float speed = glm::length(v);
    const float e = Effect(speed);
    const float c = std::min(e, 1.0f);

    auto& lens = _virtualCamera->lens;
    // The clamp makes a frame longer than 0.1 s land on the target instead of overshooting it.
    lens.fieldOfView += (TargetFieldOfView(speed) - lens.fieldOfView) * std::clamp(dt * 10.0f, 0.0f, 1.0f);

    _virtualCamera->noise.amplitudeGain = c * _maxAmplitude;
    if (auto* wind = _windFx.Get()) {
        // Uses the uncapped effect, so the streaks keep speeding up after shake and colour have
        // reached their limit.
        wind->main.simulationSpeed = e * 8.0f;
        const float blend = std::clamp(_windCurve ? _windCurve(c) : c, 0.0f, 1.0f);
        wind->main.startColor = Engine::Color(Engine::Math::Lerp(_windClearColor.r, _windColor.r, blend),
                                              Engine::Math::Lerp(_windClearColor.g, _windColor.g, blend),
                                              Engine::Math::Lerp(_windClearColor.b, _windColor.b, blend),
                                              Engine::Math::Lerp(_windClearColor.a, _windColor.a, blend));
    }

    Vector3 s = v / 10.0f;
    if (glm::length(s) > 1.0f) s = glm::normalize(s);
    s *= _velocityOffset;
    // Each sample ends as a unit direction, or zero when almost still, where normalising would
    // divide by nearly nothing.
    s = glm::length(s) > 0.00001f ? glm::normalize(s) : Vector3(0);
    _velocitiesNormalized.push_back(s);
    _velocities.push_back(v);
    const auto samples = static_cast<std::size_t>(std::max(_velocitySamples, 0));
    if (_velocitiesNormalized.size() > samples) _velocitiesNormalized.pop_front();
    if (_velocities.size() > samples) _velocities.pop_front();

    if (auto* windSound = _windSound.Get()) {
        float m = 0;
        for (const Vector3& sample : _velocities) m += glm::length(sample);
        // A mean speed of 60 gives 0.5, cut to about 0.17 on the ground.
        m = _velocities.empty() ? 0.0f : m / static_cast<float>(_velocities.size()) / 120.0f;
        if (body->IsGrounded()) m /= 3.0f;
        const float w = windSound->Value();
        // The loops die down twice as fast as they build up.
        const float k = w > m ? dt * 2.0f : dt;
        const float value = w + (m - w) * std::clamp(k, 0.0f, 1.0f);
        windSound->SetValue(value);
        if (auto* skydive = _skydiveSound.Get()) skydive->SetValue(value);
    }

    auto& transform = GetTransform();
    float y = 0;
    for (const Vector3& sample : _velocitiesNormalized) y += sample.y;
    if (!_velocitiesNormalized.empty()) y /= static_cast<float>(_velocitiesNormalized.size());
    Vector3 d = body->Position() - transform.Position();
    // Squaring lifts the aim for climbs and falls alike: a mean y of -1 adds 0.8, and -0.5 adds
    // 0.2.
    d.y += (4.0f * y) * (4.0f * y) / 20.0f;
    if (glm::length(d) > 1e-5f) {
        const Engine::Quaternion look = Engine::Math::LookRotation(glm::normalize(d));
        const float t = std::min(dt * 10.0f, 1.0f);
        // A quaternion and its negation are the same rotation; flipping the sign on a negative dot
        // product makes the blend take the short way round.
        transform.SetRotation(
            glm::normalize(glm::lerp(transform.Rotation(), glm::dot(transform.Rotation(), look) < 0 ? -look : look, t)));
    }

    // Falling at 10 asks for height 5 and falling at 12 or more for 6; level flight and climbing
    // stay at 3.
    const float height = std::clamp(-0.5f * v.y, 3.0f, 6.0f);
    _virtualCamera->followOffset.y += (height - _virtualCamera->followOffset.y) * std::clamp(dt, 0.0f, 1.0f);
}

} // namespace Frostmere
