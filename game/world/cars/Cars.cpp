/*
 * Drives cars along spline tracks and makes a car stop behind one that has already stopped. Each
 * Update moves the speed towards its target, hands it to the follower, then lets the sensor look
 * ahead; a blocked road sets the brake force and clears IsFollowing, which the later frames obey.
 * The registry lets a ray hit on a collider be traced back to its car, so cars enter it when
 * enabled and leave it when disabled. LateUpdate derives body pitch and engine sound from the
 * motion, and HighwayController sets the cars going again on RestartEvent.
 */
#include "game/world/cars/Cars.h"

#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/spline/SplineFollower.h"

#include <array>
#include <cmath>
#include <limits>

namespace Frostmere::Runtime::Features::LevelsDesign::Cars {

using Engine::Vector3;

// The velocity is state that the caller keeps between calls, one variable for each smoothed value;
// sharing it would mix two motions.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime, x = omega * deltaTime;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    // No overshoot past the target.
    if ((target - current > 0) == (result > target)) {
        result = target;
        // The result now equals the target, so the velocity becomes 0; the test just avoids
        // dividing by a zero step.
        velocity = deltaTime > 0 ? (result - target) / deltaTime : 0;
    }
    return result;
}

// --- registry ---

std::unordered_map<const Engine::Collider*, Engine::Ref<CarController>>& CarsRegistry::Map() {
    // One map shared by the whole program, created on first use.
    static std::unordered_map<const Engine::Collider*, Engine::Ref<CarController>> map(64);
    return map;
}

void CarsRegistry::Register(const Engine::Collider* collider, CarController* car) {
    // An entry already present for the collider is kept, not replaced.
    if (collider) Map().emplace(collider, Engine::Ref<CarController>(car));
}

void CarsRegistry::Unregister(const Engine::Collider* collider) { Map().erase(collider); }

bool CarsRegistry::TryGetCar(const Engine::Collider* collider, CarController*& car) {
    auto it = Map().find(collider);
    // A car that no longer exists counts as not found, even if its entry is still there.
    car = it == Map().end() ? nullptr : it->second.Get();
    return car != nullptr;
}

// --- sensor ---

void CarTrafficSensor::Setup(std::uint32_t mask, Engine::GameObject* frontBumperPoint) {
    _trafficLayerMask = mask;
    _frontBumperPoint = frontBumperPoint;
}

float CarTrafficSensor::LookAheadDistance(float speed, float brakeForce, float safeDistance) {
    // Stopping distance v² ÷ 2a: speed 25 with force 25 needs 12.5, which becomes 14.5 with a safe
    // distance of 2. Without braking force the distance has no end, so the cap of 1000 stands in.
    const float braking = brakeForce > 0 ? speed * speed / (2 * brakeForce) : 1000.0f;
    return std::min(braking, 1000.0f) + safeDistance;
}

float CarTrafficSensor::RequiredDeceleration(float speed, float hitDistance, float safeDistance) {
    if (speed == 0) return 0; // nothing to shed, whatever the gap (never 0 ÷ 0)
    // At speed 25 a hit at 14.5 leaves 12.5 of room and asks for 25; a hit at 1.5 leaves none and
    // asks for an infinite force, which Update handles as an instant stop.
    const float room = std::max(hitDistance - safeDistance, 0.0f);
    return room > 0 ? speed * speed / (2 * room) : std::numeric_limits<float>::infinity();
}

bool CarTrafficSensor::IsTrafficBlocked(Engine::Runtime& runtime, const Vector3& carPosition, float speed,
                                        const Vector3& direction, float brakeForce, bool isFollowing,
                                        float& requiredBrakeForce) const {
    requiredBrakeForce = 0;
    // A car that is already braking does not look again, so it neither sounds its horn twice nor
    // changes its force midway.
    if (!isFollowing) return false;
    auto* physics = runtime.GetSystem<Engine::PhysicsWorld>();
    if (!physics) return false;
    const Vector3 origin = _frontBumperPoint ? _frontBumperPoint->GetTransform().Position() : carPosition;
    std::array<Engine::RaycastHit, 4> hits;
    const int count = physics->RaycastAll(origin, direction, hits, LookAheadDistance(speed, brakeForce, _safeDistance),
                                          _trafficLayerMask, Engine::QueryTriggerInteraction::Ignore);
    // The first hit that is not the car itself settles the answer: something that is no registered
    // car, or a car still following its track, means not blocked.
    for (int i = 0; i < count; ++i) {
        CarController* other = nullptr;
        if (!CarsRegistry::TryGetCar(hits[static_cast<std::size_t>(i)].collider, other)) return false;
        // The car's own body behind its bumper does not count.
        if (other->GetTransform().Position() == carPosition) continue;
        if (other->IsFollowing) return false;
        requiredBrakeForce = RequiredDeceleration(speed, hits[static_cast<std::size_t>(i)].distance, _safeDistance);
        return true;
    }
    return false;
}

// --- sounds ---

void CarBrakeAudio::Play() {
    if (auto* source = _audioSource.Get()) source->Play();
}

// Cuts the sound while the car drives. While it brakes the volume rises at once but falls
// smoothly. With a factor of 25, speeds from 0.04 up give full volume, so the fade comes in the
// last moment before standstill.
void CarBrakeAudio::Update(float speed, bool isFollow, float deltaTime) {
    auto* source = _audioSource.Get();
    if (!source) return;
    if (isFollow) {
        if (source->IsPlaying()) source->Stop();
        return;
    }
    const float target = std::min(std::abs(speed) * _volumeSpeedFactor, 1.0f);
    const float v = source->Volume();
    source->SetVolume(target > v ? target : SmoothDamp(v, target, _smoothDampVelocity, 0.25f, deltaTime));
}

void CarEngineAudio::SetAudioSource(Engine::AudioSource* source) { _audioSource = source; }

void CarEngineAudio::Update(float speed, float deltaTime, Engine::Random& random) {
    auto* source = _audioSource.Get();
    if (!source) return;
    // Stays pending until there is a source, then starts the clip at a random point just short of
    // its end at most.
    if (!_initialized) {
        // Cars do not sound in unison.
        const float length = source->Clip() ? source->Clip()->Length() : 0.0f;
        source->SetTime(random.Range(0.0f, std::max(0.0f, length - 0.001f)));
        _initialized = true;
    }
    _currentSpeed = std::abs(speed);
    // With the defaults a speed of 25 gives t = 0.25, hence pitch 1.0 and volume 0.475.
    const float t = Engine::Math::Clamp01(_currentSpeed / _maxSpeed);
    // The share of the gap closed this frame, 0.1 for a 0.02 s frame at speed 5; the limit of 1
    // prevents overshoot on a long frame.
    const float k = Engine::Math::Clamp01(deltaTime * _interpolationSpeed);
    const float pitch = _minPitch + t * (_maxPitch - _minPitch), volume = _minVolume + t * (_maxVolume - _minVolume);
    source->SetPitch(source->Pitch() + (pitch - source->Pitch()) * k);
    source->SetVolume(source->Volume() + (volume - source->Volume()) * k);
}

// --- body pitch ---

void CarPitchVisualizer::ResetDynamicsState(const Vector3& newPosition) {
    // Forgets the motion so far, so a jump is not read as a burst of speed, and levels the body.
    _lastPosition = newPosition;
    _lastSmoothedSpeed = _smoothedSpeed = _speedVelocityRef = _targetPitchAngle = _currentPitchAngle = _pitchVelocityRef = 0;
    Apply();
}

void CarPitchVisualizer::Apply() {
    auto* body = _carVisuals.Get();
    if (!body) return;
    // Replaces the pitch alone; the other two angles of the visuals are kept.
    const Vector3 e = Engine::Math::ToEulerDegrees(body->GetTransform().LocalRotation());
    body->GetTransform().SetLocalRotation(Engine::Math::EulerDegrees({_currentPitchAngle, e.y, e.z}));
}

void CarPitchVisualizer::ProcessDynamicsAndVisuals(const Vector3& position, const Vector3& forward, float dt) {
    if (!_carVisuals || dt <= 0) return;
    const Vector3 d = position - _lastPosition;
    // Moving more than 5 units in one frame, by default, is taken as a teleport.
    if (glm::dot(d, d) > _teleportThreshold * _teleportThreshold) {
        ResetDynamicsState(position);
        return;
    }
    // Speed along the car's forward, so rolling backwards counts as negative and sideways drift is
    // ignored.
    const float speed = glm::dot(forward, d) / dt;
    _smoothedSpeed = SmoothDamp(_smoothedSpeed, speed, _speedVelocityRef, _inputSmoothTime, dt);
    const float acceleration = (_smoothedSpeed - _lastSmoothedSpeed) / dt;
    const float raw = _smoothedSpeed * _speedPitchFactor + acceleration * _accelerationPitchFactor;
    // Speed 20 and acceleration 10 give 0.5 + 0.5 = 1, so the target is -1 degree; braking pushes
    // it the other way.
    _targetPitchAngle = -std::clamp(raw, -_maxPitchAngle, _maxPitchAngle);
    _currentPitchAngle = SmoothDamp(_currentPitchAngle, _targetPitchAngle, _pitchVelocityRef, _outputSmoothTime, dt);
    Apply();
    // Stored last, because the speed and acceleration above need the previous frame's values.
    _lastPosition = position;
    _lastSmoothedSpeed = _smoothedSpeed;
}

// --- car ---

void CarController::Awake() {
    if (!_follower) _follower = GetGameObject().GetComponent<Engine::SplineFollower>();
    if (!_collider) _collider = GetGameObject().GetComponentInChildren<Engine::Collider>(true);
    if (!soundPlayer) soundPlayer = std::make_shared<AudioFrontEndSoundPlayer>();
    if (!_hornSound && !_hornSoundClip.empty()) _hornSound = MakeSoundAsset(GetRuntime(), _hornSoundClip, 150);
}

void CarController::OnEnable() {
    if (auto* f = _follower.Get()) f->SetFollowSpeed(IsFollowing ? _maxSpeed : 0);
    // Without this the first frame would measure the distance from the origin.
    _pitchVisualizer.Initialize(GetTransform().Position());
    // Needs the collider found in Awake; a car without one is not registered, so other cars cannot
    // recognise it.
    CarsRegistry::Register(_collider.Get(), this);
}

void CarController::OnDisable() { CarsRegistry::Unregister(_collider.Get()); }

float CarController::Speed() const { return _follower ? _follower->FollowSpeed() : 0.0f; }

// Undoes the force that an emergency stop put into _brakeForce. A base of 0 means no stop has
// saved one yet.
void CarController::Follow() {
    if (_baseBrakeForce > 1) _brakeForce = _baseBrakeForce;
    IsFollowing = true;
}

// Clears IsFollowing, so the car slows down and stays stopped until Follow is called.
void CarController::Brake() {
    ++_horns;
    if (soundPlayer && _hornSound) soundPlayer->PlayAt(*_hornSound, GetTransform().Position(), 5.0f);
    _brakeAudio.Play();
    IsFollowing = false;
}

void CarController::Update() {
    auto* f = _follower.Get();
    if (!f) return;
    const float dt = GetTime().DeltaTime();
    const float target = IsFollowing ? _maxSpeed : 0.0f;
    const float rate = IsFollowing ? _acceleration : _brakeForce;
    float speed = f->FollowSpeed();
    // An unbounded rate (a stop inside the safe distance) reaches the target at once.
    const float step = std::isinf(rate) ? std::numeric_limits<float>::infinity() : rate * dt;
    // Lands exactly on the target when it is within one step: from 25, braking at 25 over 0.02 s
    // gives 24.5.
    speed = std::abs(target - speed) <= step ? target : speed + (target > speed ? step : -step);
    f->SetFollowSpeed(speed);
    // A standing car's follower is switched off; the first gain in speed switches it on again.
    f->SetEnabled(speed > 0);

    float required = 0;
    if (_trafficSensor.IsTrafficBlocked(GetRuntime(), GetTransform().Position(), speed, GetTransform().Forward(), _brakeForce,
                                        IsFollowing, required)) {
        // The normal force is saved before it is overwritten, and a value already saved is not
        // replaced by an emergency one.
        if (_baseBrakeForce < 1) _baseBrakeForce = _brakeForce;
        _brakeForce = required;
        Brake();
    }
    // Comes after Brake so that it sees the cleared IsFollowing; the old value would stop the
    // sound Brake has just started.
    _brakeAudio.Update(speed, IsFollowing, dt);
}

void CarController::LateUpdate() {
    const float dt = GetTime().DeltaTime();
    // Pitch is worked out from the change in position, not from the follower's speed, so it
    // reflects how the car really moved.
    _pitchVisualizer.ProcessDynamicsAndVisuals(GetTransform().Position(), GetTransform().Forward(), dt);
    _engineAudio.Update(Speed(), dt, GetRuntime().GetRandom());
}

void CarController::TeleportAndSnap(const Vector3& target, float offset) {
    auto* f = _follower.Get();
    auto* track = f ? f->GetSpline() : nullptr;
    if (!track) {
        Engine::Log::Warning("[CarController] The follower or its track is missing during a teleportation attempt on {}",
                             GetGameObject().Name());
        return;
    }
    GetTransform().SetPosition(target);
    // Finds where on the track the target lies, as a fraction of its length, before shifting it.
    const double percent = track->Project(target).percent;
    // Wraps round the track: 0.8 shifted by 0.5 lands at 0.3.
    double shifted = Engine::Spline::Repeat01(percent + static_cast<double>(offset));
    shifted = std::clamp(shifted, 0.0, 1.0);
    f->SetPercent(shifted);
}

// --- road ---

void HighwayController::Awake() {
    std::vector<CarController*> cars;
    GetGameObject().GetComponentsInChildren(cars, true);
    for (auto* c : cars) {
        _cars.emplace_back(c);
        // Kept in step with _cars, so the same index gives a car and its starting place.
        _startPositions.push_back(c->GetTransform().Position());
    }
}

void HighwayController::OnEnable() { _onRestart = EventBus<RestartEvent>::Register(this, &HighwayController::OnRestart); }

void HighwayController::OnDisable() { _onRestart.Release(); }

void HighwayController::OnRestart() {
    // One shift for the whole road: each car moves by the same fraction of its track, measured
    // from its starting place and not from where the last run left it.
    const float offset = GetRuntime().GetRandom().Value();
    for (std::size_t i = 0; i < _cars.size(); ++i) {
        auto* car = _cars[i].Get();
        if (!car || !car->GetGameObject().ActiveSelf()) continue;
        car->TeleportAndSnap(_startPositions[i], offset);
        // Activity is tested again in case the teleport switched the car off.
        if (car->GetGameObject().ActiveSelf()) car->Follow();
    }
}

} // namespace Frostmere::Runtime::Features::LevelsDesign::Cars
