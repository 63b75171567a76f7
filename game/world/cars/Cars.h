#pragma once
// Highway traffic: cars drive along spline tracks, look ahead for a stopped car and brake with
// just the deceleration that halts them a safe distance behind it. Their bodies pitch with speed
// and acceleration and their engines follow their speed. Every run shifts the whole road by one
// random fraction of a track, so each run meets the traffic at a different moment.
#include "game/world/WorldSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/spline/SplineFollower.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Frostmere::Runtime::Features::LevelsDesign::Cars {

class CarController;

// Critically damped smoothing towards a target (the usual game-maths form).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

class CarsRegistry {
public:
    static void Register(const Engine::Collider* collider, CarController* car);
    static void Unregister(const Engine::Collider* collider);
    static bool TryGetCar(const Engine::Collider* collider, CarController*& car);

private:
    static std::unordered_map<const Engine::Collider*, Engine::Ref<CarController>>& Map();
};

class CarTrafficSensor {
public:
    std::uint32_t _trafficLayerMask = 1u << 12;
    float _safeDistance = 2;
    Engine::Ref<Engine::GameObject> _frontBumperPoint;

    void Setup(std::uint32_t mask, Engine::GameObject* frontBumperPoint);
    // Casts from the front bumper; needs the runtime for its physics world.
    bool IsTrafficBlocked(Engine::Runtime& runtime, const Engine::Vector3& origin, float speed, const Engine::Vector3& direction,
                          float brakeForce, bool isFollowing, float& requiredBrakeForce) const;
    // How far ahead to look: the braking distance plus the safe distance (bounded).
    static float LookAheadDistance(float speed, float brakeForce, float safeDistance);
    // speed² ÷ 2(d − safe): unbounded at or inside the safe distance, 0 for a car without speed.
    static float RequiredDeceleration(float speed, float hitDistance, float safeDistance);
};

class CarBrakeAudio {
public:
    Engine::Ref<Engine::AudioSource> _audioSource;
    float _volumeSpeedFactor = 25;
    float _smoothDampVelocity = 0;

    void Play();
    void Update(float speed, bool isFollow, float deltaTime);
};

class CarEngineAudio {
public:
    Engine::Ref<Engine::AudioSource> _audioSource;
    float _minPitch = 0.5f, _maxPitch = 2.5f, _minVolume = 0.3f, _maxVolume = 1, _maxSpeed = 100, _interpolationSpeed = 5;
    float _currentSpeed = 0;
    bool _initialized = false;

    void SetAudioSource(Engine::AudioSource* source);
    void Update(float speed, float deltaTime, Engine::Random& random);
};

class CarPitchVisualizer {
public:
    Engine::Ref<Engine::GameObject> _carVisuals;
    float _speedPitchFactor = 0.025f, _accelerationPitchFactor = 0.05f, _maxPitchAngle = 15;
    float _inputSmoothTime = 0.05f, _outputSmoothTime = 0.25f, _teleportThreshold = 5;
    Engine::Vector3 _lastPosition{0, 0, 0};
    float _lastSmoothedSpeed = 0, _smoothedSpeed = 0, _speedVelocityRef = 0, _targetPitchAngle = 0, _currentPitchAngle = 0,
          _pitchVelocityRef = 0;

    void SetBody(Engine::GameObject* body) { _carVisuals = body; }
    void Initialize(const Engine::Vector3& position) { _lastPosition = position; }
    void ResetDynamicsState(const Engine::Vector3& newPosition);
    void ProcessDynamicsAndVisuals(const Engine::Vector3& position, const Engine::Vector3& forward, float deltaTime);

private:
    void Apply();
};

class CarController final : public Engine::Component {
public:
    Engine::Ref<Engine::SplineFollower> _follower;
    SoundAsset _hornSound;
    std::string _hornSoundClip;
    std::shared_ptr<IWorldSoundPlayer> soundPlayer;
    Engine::Ref<Engine::Collider> _collider;
    float _maxSpeed = 25, _acceleration = 15, _brakeForce = 25;
    CarBrakeAudio _brakeAudio;
    CarEngineAudio _engineAudio;
    CarPitchVisualizer _pitchVisualizer;
    CarTrafficSensor _trafficSensor;
    float _baseBrakeForce = 0;
    bool IsFollowing = true;

    void Follow();
    void TeleportAndSnap(const Engine::Vector3& targetWorldPosition, float offset);
    float Speed() const;
    int HornCount() const { return _horns; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "CarController"; }

private:
    void Brake();
    int _horns = 0;
};

class HighwayController final : public Engine::Component {
public:
    std::vector<Engine::Ref<CarController>> _cars;
    std::vector<Engine::Vector3> _startPositions;

    void OnRestart();
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "HighwayController"; }

private:
    Engine::Connection _onRestart;
};

} // namespace Frostmere::Runtime::Features::LevelsDesign::Cars
