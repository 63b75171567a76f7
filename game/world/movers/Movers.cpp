/*
 * Moves level scenery and shapes the ground-following paths it can use. The gondola lift waits for
 * the level-loaded event, then keeps a list of travelling cabins that departures append to and
 * Update advances, retiring them on arrival for reuse. Spline followers share one step that
 * advances a fraction along the path, places the object and hands the sample to a rotation
 * override. Rolling objects and wheels turn the distance from a stored last position into spin, so
 * Start must record that position first. The baker drops points onto the ground, splits uneven
 * spans and replaces the target spline.
 */
#include "game/world/movers/Movers.h"

#include "engine/tween/TweenManager.h"

#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::Experiments::Enviroment {

using Engine::Vector3;

// --- gondola lift ---

void Gondola::OnEnable() {
    if (_running) return;
    _onLevelLoaded = EventBus<LevelLoadingEndEvent>::Register(this, &Gondola::OnLevelLoaded);
}

void Gondola::OnDisable() { _onLevelLoaded.Release(); }

Engine::GameObject* Gondola::CreateCabin() {
    if (_gondola.is_null()) return nullptr;
    nlohmann::json document = _gondola.contains("objects") ? _gondola
                                                           : nlohmann::json{{"objects", nlohmann::json::array({_gondola})}};
    auto roots = Engine::SceneFile::Instantiate(document, GetGameObject().GetScene(), &GetGameObject());
    if (roots.empty()) return nullptr;
    auto* cabin = roots.front();
    ++_created;
    cabin->GetTransform().SetPositionAndRotation(_spawnPoint ? _spawnPoint->GetTransform().Position() : GetTransform().Position(),
                                                 Engine::Quaternion(1, 0, 0, 0));
    cabin->SetActive(false);
    return cabin;
}

// Runs once: it drops its own subscription and sets _running, which lets Update begin. The
// direction swap must come before the first cabins are placed, since they are spread between the
// two points.
void Gondola::OnLevelLoaded() {
    _onLevelLoaded.Release();
    if (_running) return;
    _running = true;
    if (reverseDirection) ChangeDirection();
    if (!_specificGondolas.empty()) _availableSpecific = _specificGondolas;
    // Cabins are held by handle: they are children of the lift and may be freed with it first.
    _gondolaPool = std::make_unique<Engine::ObjectPool<Engine::Ref<Engine::GameObject>>>(
        [this] { return Engine::Ref<Engine::GameObject>(CreateCabin()); },
        [this](Engine::Ref<Engine::GameObject>& ref) {
            auto* c = ref.Get();
            if (!c) return;
            if (_spawnPoint) c->GetTransform().SetPosition(_spawnPoint->GetTransform().Position());
            c->SetActive(true);
        },
        [](Engine::Ref<Engine::GameObject>& ref) {
            if (auto* c = ref.Get()) c->SetActive(false);
        },
        [](Engine::Ref<Engine::GameObject>& ref) {
            if (auto* c = ref.Get()) Engine::Destroy(*c);
        },
        true, 10, 20);
    for (int i = 0; i < _prewarmCount; ++i) _gondolaPool->Return(_gondolaPool->Take());
    const Vector3 from = _spawnPoint ? _spawnPoint->GetTransform().Position() : GetTransform().Position();
    const Vector3 to = _targetPoint ? _targetPoint->GetTransform().Position() : from;
    for (int i = 0; i < _initialSpawnCount; ++i) {
        // Spreads the first cabins evenly between the ends and on neither of them: with three, f
        // is 1/4, 2/4 and 3/4. Without staggering f is 0 and they begin together at the start.
        const float f = _staggerInitial ? static_cast<float>(i + 1) / static_cast<float>(_initialSpawnCount + 1) : 0.0f;
        SendFrom(from + (to - from) * f);
    }
    // The repeating departure lives as long as the lift does, enabled or not.
    SpawnGondola();
    ScheduleDeparture();
}

// Departures form a chain: each delayed call sends one cabin and books the next, so _spawnInterval
// is read afresh every time. An interval that is zero, negative or NaN books nothing.
void Gondola::ScheduleDeparture() {
    auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>();
    if (!tweens || !(_spawnInterval > 0)) return;
    Engine::Ref<Gondola> self(this);
    _departures = tweens->DelayedCall(_spawnInterval, [self] {
        if (auto* lift = self.Get()) {
            lift->SpawnGondola();
            lift->ScheduleDeparture();
        }
    });
    _departures.SetTarget(Engine::Ref<Engine::Object>(&GetGameObject()));
}

void Gondola::OnDestroy() { _departures.Kill(); }

void Gondola::ChangeDirection() { std::swap(_spawnPoint, _targetPoint); }

void Gondola::SpawnGondola() { SendFrom(_spawnPoint ? _spawnPoint->GetTransform().Position() : GetTransform().Position()); }

// Specific cabins go first, picked at random and taken off the list so that one cannot be sent
// again while travelling. The pool serves only while that list is absent or empty.
void Gondola::SendFrom(const Vector3& point) {
    if (_availableSpecific && !_availableSpecific->empty()) {
        auto& list = *_availableSpecific;
        const int pick = GetRuntime().GetRandom().Range(0, static_cast<int>(list.size()));
        Engine::Ref<Engine::GameObject> cabin = list[static_cast<std::size_t>(pick)];
        list.erase(list.begin() + pick);
        if (auto* c = cabin.Get()) {
            c->GetTransform().SetPosition(point);
            c->SetActive(true);
            _travelling.push_back({cabin, true});
        }
        return;
    }
    if (!_gondolaPool) return;
    Engine::GameObject* cabin = _gondolaPool->Take().Get();
    if (!cabin) return;
    cabin->GetTransform().SetPosition(point);
    _travelling.push_back({Engine::Ref<Engine::GameObject>(cabin), false});
}

void Gondola::Update() {
    if (!_running) return;
    const float dt = GetTime().DeltaTime();
    const Vector3 target = _targetPoint ? _targetPoint->GetTransform().Position() : GetTransform().Position();
    // The index advances only past a cabin that stays, because erasing moves the next one into
    // slot i.
    for (std::size_t i = 0; i < _travelling.size();) {
        auto* cabin = _travelling[i].object.Get();
        if (!cabin) {
            _travelling.erase(_travelling.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const Vector3 p = cabin->GetTransform().Position();
        const float left = glm::length(target - p);
        if (left <= StopTolerance) {
            if (_travelling[i].special) {
                cabin->SetActive(false);
                // A special entry can only come from this list, so the list exists here. The
                // search keeps a cabin from being listed twice and then picked while it is
                // travelling.
                auto& list = *_availableSpecific;
                if (std::find(list.begin(), list.end(), _travelling[i].object) == list.end())
                    list.push_back(_travelling[i].object);
            } else if (_gondolaPool) {
                _gondolaPool->Return(cabin);
            }
            _travelling.erase(_travelling.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Capping the step prevents overshoot: speed 5 over 0.02 s is 0.1, but with 0.06 left the
        // cabin moves 0.06 and lands on the target, to be retired by a later Update.
        const float step = std::min(_speed * dt, left);
        cabin->GetTransform().SetPosition(p + (target - p) / left * step);
        ++i;
    }
}

void GondolaColisionFx::PlayFx(const Engine::Collision&) {
    if (_isPlaying) return;
    auto* pivot = gondolaTransform.Get();
    if (!pivot) return;
    _isPlaying = true;
    PlaySound(hitGondolaSound, hitGondolaSoundClip);
    Engine::Ref<GondolaColisionFx> self(this);
    _animationTween = Runtime::Features::LevelsDesign::Misc::Environment::PunchLocalRotation(GetRuntime(), *pivot, {-30, 0, 0},
                                                                                             4.8f, 2);
    // A tween that never became active would not call back, so the flag is cleared at once;
    // otherwise no later hit could play.
    if (_animationTween.IsActive())
        _animationTween.OnComplete([self] {
            if (self) self->_isPlaying = false;
        });
    else _isPlaying = false;
}

// --- spline movers ---

void SplineMoveBase::Update() {
    auto* spline = path.Get();
    if (!spline) return;
    _percent = spline->Travel(_percent, speed * GetTime().DeltaTime());
    if (spline->IsClosed()) _percent = Repeat01(_percent);
    const Engine::SplineSample sample = spline->Evaluate(_percent);
    GetTransform().SetPosition(sample.position);
    HandleRotation(sample);
}

void MoveBySpline::HandleRotation(const Engine::SplineSample& sample) {
    if (rotationMode == RotationMode::None) return;
    if (glm::dot(sample.forward, sample.forward) < 0.001f) return;
    GetTransform().SetRotation(Engine::Math::LookRotation(sample.forward, Engine::Math::Up));
}

// Banks by comparing the heading here with the heading lookAhead further on, which is a share of
// the path and not a distance. Update has already checked path before calling, so it is used
// without a test.
void PlaneMoveBySpline::HandleRotation(const Engine::SplineSample& sample) {
    Vector3 f = sample.forward;
    if (glm::dot(f, f) < 0.0001f) return;
    f = glm::normalize(f);
    auto* spline = path.Get();
    double ahead = _percent + static_cast<double>(lookAhead);
    ahead = spline->IsClosed() ? Repeat01(ahead) : std::clamp(ahead, 0.0, 1.0);
    Vector3 a = spline->Evaluate(ahead).forward;
    if (glm::dot(a, a) < 0.0001f) a = f;
    a = glm::normalize(a);
    // Dropping y keeps climbs and dives out of the turn angle. If either heading is nearly
    // vertical, target stays 0 and the bank levels out.
    const Vector3 pf(f.x, 0, f.z), pa(a.x, 0, a.z);
    float target = 0;
    if (glm::dot(pf, pf) > 0.0001f && glm::dot(pa, pa) > 0.0001f) {
        const Vector3 nf = glm::normalize(pf), na = glm::normalize(pa);
        // The sign tells the side: turning from +z to +x gives +90 degrees, so a bankingStrength
        // of 0.5 asks for -45 before the clamp.
        const float signedAngle = glm::degrees(std::atan2(glm::dot(glm::cross(nf, na), Engine::Math::Up), glm::dot(nf, na)));
        target = std::clamp(-signedAngle * bankingStrength, -maxBankAngle, maxBankAngle);
    }
    const float dt = GetTime().DeltaTime();
    // Closes part of the gap each frame: smoothness 5 at 0.02 s takes 0.1 of it, so a target of
    // -45 moves the bank from 0 to -4.5. The clamp stops a long frame from overshooting.
    _bankAngle += (target - _bankAngle) * Engine::Math::Clamp01(rotationSmoothness * dt);
    const Engine::Quaternion wanted = Engine::Math::LookRotation(f, Engine::Math::Up) *
                                      glm::angleAxis(glm::radians(_bankAngle), Vector3(0, 0, 1));
    GetTransform().SetRotation(glm::slerp(GetTransform().Rotation(), wanted, Engine::Math::Clamp01(rotationSmoothness * dt)));
}

} // namespace Frostmere::Experiments::Enviroment

namespace Frostmere::Runtime::Utils {

using Engine::Vector3;

// The angle is in degrees, and axis must not be zero because it is normalised. World space puts
// the turn on the left of the current rotation, body space on the right.
void RigidbodyExtensions::Rotate(Engine::Rigidbody& body, const Vector3& axis, float angle, Space space) {
    const Engine::Quaternion q = glm::angleAxis(glm::radians(angle), glm::normalize(axis));
    body.MoveRotation(space == Space::World ? q * body.Rotation() : body.Rotation() * q);
}

float RadiusExtensions::GetRadiusFromMesh(const Engine::MeshRenderer& meshHolder) {
    if (!meshHolder.GetMesh()) return 0;
    const Vector3 size = meshHolder.GetMesh()->GetBounds().Size();
    return 0.5f * std::max(size.x, size.y) * meshHolder.GetTransform().LossyScale().y;
}

void FakeRolling::Reset() {
    if (auto* body = GetGameObject().GetComponent<Engine::Rigidbody>()) {
        _rigidbody = body;
        _updateMethod = Engine::SplineUpdateMethod::FixedUpdate;
    }
    if (auto* collider = GetGameObject().GetComponent<Engine::Collider>()) {
        const Vector3 s = collider->GetBounds().Size();
        _radius = 0.5f * std::max({s.x, s.y, s.z});
    }
}

// Gives the first Roll a starting point; otherwise it would measure from whatever the field held
// and spin the object by that distance.
void FakeRolling::Start() { _lastPosition = _rigidbody ? _rigidbody->Position() : GetTransform().Position(); }

void FakeRolling::Update() {
    if (_updateMethod == Engine::SplineUpdateMethod::Update) Roll();
}
void FakeRolling::FixedUpdate() {
    if (_updateMethod == Engine::SplineUpdateMethod::FixedUpdate) Roll();
}
void FakeRolling::LateUpdate() {
    if (_updateMethod == Engine::SplineUpdateMethod::LateUpdate) Roll();
}

void FakeRolling::Roll() {
    auto* body = _rigidbody.Get();
    const Vector3 p = body ? body->Position() : GetTransform().Position();
    const Vector3 d = p - _lastPosition;
    const float len = glm::length(d);
    if (len > 0.001f && _radius > 0) {
        // Up crossed with the travel gives a level axis at right angles to it: moving along +z
        // turns about +x. Straight up or down leaves no axis, so there is no spin.
        Vector3 axis = glm::cross(Engine::Math::Up, d);
        const float axisLen = glm::length(axis);
        axis = axisLen > 0.00001f ? axis / axisLen : Vector3(0);
        // Rolling without slipping is one full turn per circumference: radius 0.5 moved by 1 gives
        // about 114.6 degrees.
        const float angle = len / (2 * Engine::Math::Pi * _radius) * 360.0f;
        if (axisLen > 0.00001f) {
            if (body) RigidbodyExtensions::Rotate(*body, axis, angle, Space::World);
            else GetTransform().SetRotation(glm::angleAxis(glm::radians(angle), axis) * GetTransform().Rotation());
        }
    }
    _lastPosition = p;
}

// --- the baker ---

Engine::SplinePoint AdaptiveSplineBaker::SurfacePoint(const Vector3& at, float rayHeight) const {
    Engine::SplinePoint point;
    point.size = 1;
    point.color = {1, 1, 1, 1};
    point.position = at;
    point.normal = Engine::Math::Up;
    std::optional<GroundHit> hit;
    // Starting above the point lets the ray find ground that lies higher than it: a point at y 10
    // with rayHeight 5 is probed from y 15.
    const Vector3 origin = at + Engine::Math::Up * rayHeight;
    if (probe) {
        hit = probe(origin, _rayMaxDistance);
    } else if (auto* physics = GetRuntime().GetSystem<Engine::PhysicsWorld>()) {
        Engine::RaycastHit h;
        if (physics->Raycast(origin, Vector3(0, -1, 0), h, _rayMaxDistance, _groundMask)) hit = GroundHit{h.point, h.normal};
    }
    if (hit) {
        point.position = hit->point;
        point.normal = hit->normal;
    }
    return point;
}

// Takes the unsnapped ends a and b with their ground points, and splits where the ground at the
// middle strays from the chord: ends at heights 0 and 2 with ground at 1.5 differ by 0.5. Left
// half, middle, right half keeps out in path order. The caller adds the ends; a limit of 3 adds at
// most 1 + 2 + 4 = 7 points.
void AdaptiveSplineBaker::Refine(const Vector3& a, const Vector3& b, const Engine::SplinePoint& pa, const Engine::SplinePoint& pb,
                                 int depth, float rayHeight, std::vector<Engine::SplinePoint>& out) const {
    if (depth >= _maxSubdivisions) return;
    const Vector3 m = (a + b) * 0.5f;
    const Engine::SplinePoint pm = SurfacePoint(m, rayHeight);
    if (glm::length(pm.position - (pa.position + pb.position) * 0.5f) <= _heightTolerance) return;
    Refine(a, m, pa, pm, depth + 1, rayHeight, out);
    out.push_back(pm);
    Refine(m, b, pm, pb, depth + 1, rayHeight, out);
}

std::vector<Engine::SplinePoint> AdaptiveSplineBaker::BuildPath(const std::vector<Vector3>& base, float rayHeight) const {
    std::vector<Engine::SplinePoint> out;
    for (std::size_t i = 0; i + 1 < base.size(); ++i) {
        const Engine::SplinePoint pa = SurfacePoint(base[i], rayHeight), pb = SurfacePoint(base[i + 1], rayHeight);
        // Later spans start where the one before ended, so only the first adds its start. Three
        // waypoints over flat ground give three points.
        if (i == 0) out.push_back(pa);
        Refine(base[i], base[i + 1], pa, pb, 0, rayHeight, out);
        out.push_back(pb);
    }
    return out;
}

void AdaptiveSplineBaker::Apply(std::vector<Engine::SplinePoint> points, const char*) {
    _targetSpline->SetPoints(std::move(points), Engine::SplineSpace::World);
    _targetSpline->Rebuild();
}

void AdaptiveSplineBaker::Bake() {
    if (_waypoints.size() < 2) {
        Engine::Log::Error("[AdaptiveSplineBaker] Need at least 2 waypoints in the array.");
        return;
    }
    if (!_targetSpline) {
        Engine::Log::Error("[AdaptiveSplineBaker] Missing Target Spline reference.");
        return;
    }
    std::vector<Vector3> base;
    for (std::size_t i = 0; i < _waypoints.size(); ++i) {
        // Waypoints are all checked before the spline is touched, so a missing one leaves the old
        // path whole.
        if (!_waypoints[i]) {
            Engine::Log::Error("[AdaptiveSplineBaker] Waypoint at index {} is null.", i);
            return;
        }
        base.push_back(_waypoints[i]->GetTransform().Position());
    }
    auto points = BuildPath(base, _rayOriginOffset);
    const std::size_t count = points.size();
    Apply(std::move(points), "Bake Adaptive Ground Spline");
    Engine::Log::Info("[AdaptiveSplineBaker] Baked {} optimized points. Tolerance: {}m.", count, _heightTolerance);
}

// Uses the spline's own points as waypoints, with a separate ray height. BuildPath keeps one point
// for each of them and may add more, so the count never falls.
void AdaptiveSplineBaker::SnapToGround() {
    if (!_targetSpline) {
        Engine::Log::Error("[AdaptiveSplineBaker] Missing Target Spline reference.");
        return;
    }
    if (_targetSpline->PointCount() < 2) {
        Engine::Log::Warning("[AdaptiveSplineBaker] Target spline needs at least 2 points to snap.");
        return;
    }
    std::vector<Vector3> base;
    for (int i = 0; i < _targetSpline->PointCount(); ++i)
        base.push_back(_targetSpline->GetPoint(i, Engine::SplineSpace::World).position);
    auto points = BuildPath(base, _snapRayOriginOffset);
    const std::size_t count = points.size();
    Apply(std::move(points), "Snap Spline To Ground");
    Engine::Log::Info("[AdaptiveSplineBaker] Snapped and optimized to {} points. Tolerance: {}m.", count, _heightTolerance);
}

} // namespace Frostmere::Runtime::Utils

namespace Frostmere::Runtime::Features::Vehicles {

void Wheel::SetRadius(float radius) {
    _radius = radius;
    _circumference = 2 * Engine::Math::Pi * radius;
}

void WheelsController::Start() { _lastPosition = GetTransform().Position(); }

void WheelsController::Update() {
    const Engine::Vector3 p = GetTransform().Position();
    // The projection on forward is signed, so reversing turns the wheels back and sideways sliding
    // does not turn them.
    const float travel = glm::dot(p - _lastPosition, GetTransform().Forward());
    _lastPosition = p;
    if (std::abs(travel) <= 0.0001f) return;
    for (auto& wheel : _wheels) {
        auto* t = wheel._transform.Get();
        if (!t || wheel.Circumference() <= 0) continue;
        // Travel of 0.55 on a circumference of 2.2 is a quarter turn, 90 degrees.
        const float angle = travel / wheel.Circumference() * 360.0f;
        // Multiplying on the right spins about the axis in the wheel's own space, on top of the
        // rotation it already has; _rotationAxis must not be zero.
        t->GetTransform().SetLocalRotation(t->GetTransform().LocalRotation() *
                                           glm::angleAxis(glm::radians(angle), glm::normalize(_rotationAxis)));
    }
}

} // namespace Frostmere::Runtime::Features::Vehicles
