#pragma once
// Makes the rider-following camera feel fast: the field of view widens with speed, the rocket
// booster and the coin magnet; the camera shakes, aims ahead of the motion, rises and sinks
// with the vertical speed, and drives the wind streaks and the two wind loops.
#include "game/shell/events/RiderEvents.h"
#include "game/shell/audio/AdaptiveSound.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tween.h"

#include <deque>
#include <functional>
#include <vector>

namespace Frostmere {

class CameraFxController final : public Engine::Component {
public:
    float _velocityThreshold = 10;
    float _targetVelocity = 100;
    float _maxAmplitude = 1;
    float _velocityOffset = 2;
    int _velocitySamples = 10;
    float _minFov = 50;
    float _maxFov = 70;
    float _boosterFov = 10;
    float _magnetFov = 5;
    Engine::Ref<Engine::ParticleSystem> _windFx;
    Engine::Color _windColor{0.85f, 0.92f, 1.0f, 0.55f};
    // Effect 0…1 to the wind colour blend.
    std::function<float(float)> _windCurve = [](float c) { return c; };
    Engine::Ref<AdaptiveSound> _windSound;
    Engine::Ref<AdaptiveSound> _skydiveSound;

    void SetTarget(IPhysicsBody* body);
    IPhysicsBody* Target() const;

    // The wanted field of view for a speed, before the per-frame smoothing.
    float TargetFieldOfView(float speed) const;
    float BoosterFov() const { return _boosterF; }
    bool IsMagnetActive() const { return _isMagnetActive; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "CameraFxController"; }

private:
    void OnBoosterStateChanged(const BoosterStateChangedEvent& e);
    void OnMagnetStateChanged(const PlayerMagnetStateChangedEvent& e);
    float Effect(float speed) const;

    IPhysicsBody* _targetRigidbody = nullptr;
    Engine::Ref<Engine::GameObject> _targetObject;
    bool _isMagnetActive = false;
    std::deque<Engine::Vector3> _velocitiesNormalized;
    std::deque<Engine::Vector3> _velocities;
    float _boosterF = 0;
    Engine::Tween _boosterFade;
    Engine::VirtualCamera* _virtualCamera = nullptr;
    Engine::Color _windClearColor{1, 1, 1, 0};
    Engine::Vector3 _baseOffset{0};
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere
