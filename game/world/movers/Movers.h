/*
 * Declares the types and keeps just small accessors inline. The two spline movers share a base
 * that holds the path, the speed and the progress along it, and they differ in how they turn an
 * object from a spline sample. The gondola keeps a pool, a list of cabins under way and a
 * departure tween side by side. FakeRolling and WheelsController each remember a last position
 * between calls. The spline baker gets its ground hits through a replaceable probe, so its path
 * building can run against something other than the physics world.
 */
#pragma once
// Scenery that moves by itself: the gondola lift, objects travelling along splines (facing
// along them, or flying and banking like a plane), fake rolling, spinning wheels, and the
// authoring tool that turns waypoints into a spline hugging the ground.
#include "game/world/WorldSound.h"
#include "game/world/snowballs/CollisionFx.h"

#include "engine/audio/ObjectPool.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineFollower.h"
#include "engine/tween/Tween.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Frostmere::Experiments::Enviroment {

class Gondola final : public Engine::Component {
public:
    static constexpr float StopTolerance = 0.1f;

    nlohmann::json _gondola; // the cabin, as an object document
    std::vector<Engine::Ref<Engine::GameObject>> _specificGondolas;
    Engine::Ref<Engine::GameObject> _spawnPoint, _targetPoint;
    // If speed is in units per second and the interval in seconds, these defaults leave 50 units
    // between two cabins that depart one after the other.
    float _speed = 5;
    float _spawnInterval = 10;
    int _prewarmCount = 5;
    int _initialSpawnCount = 3;
    bool _staggerInitial = true;
    bool reverseDirection = false;

    void OnLevelLoaded();
    void ChangeDirection();
    void SpawnGondola();
    bool IsRunning() const { return _running; }
    // Counts list entries, so a cabin whose object has been destroyed still counts until its entry
    // is removed.
    std::size_t TravellingCount() const { return _travelling.size(); }
    std::size_t CreatedCount() const { return _created; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    const char* TypeName() const override { return "Gondola"; }

private:
    // Special defaults to false, so an entry made from an object alone is an ordinary cabin.
    struct Cabin {
        Engine::Ref<Engine::GameObject> object;
        bool special = false;
    };
    void SendFrom(const Engine::Vector3& point);
    Engine::GameObject* CreateCabin();
    std::unique_ptr<Engine::ObjectPool<Engine::Ref<Engine::GameObject>>> _gondolaPool;
    // Optional, so that a list never built can be told apart from one that was built and is now
    // used up; an empty vector alone could not say which.
    std::optional<std::vector<Engine::Ref<Engine::GameObject>>> _availableSpecific;
    std::vector<Cabin> _travelling;
    Engine::Connection _onLevelLoaded;
    void ScheduleDeparture();
    bool _running = false;
    Engine::Tween _departures;
    std::size_t _created = 0;
};

// The base class calls PlayFx just for hits by something with a rigidbody, so PlayFx can take that
// as given.
class GondolaColisionFx final : public Runtime::Features::LevelsDesign::Misc::Environment::CollisionFx {
public:
    SoundAsset hitGondolaSound;
    std::string hitGondolaSoundClip;
    Engine::Ref<Engine::GameObject> gondolaTransform;
    // Restart leaves this flag alone, so a restart in the middle of a swing does not make the
    // cabin ready again. The car and gong effects do clear theirs there.
    bool _isPlaying = false;

    void PlayFx(const Engine::Collision& collision) override;
    void Restart() override {} // a swing under way runs to its end
    const char* TypeName() const override { return "GondolaColisionFx"; }

private:
    Engine::Tween _animationTween;
};

// Neither subclass here overrides Update, so both advance along the path in the same way and
// supply HandleRotation alone.
class SplineMoveBase : public Engine::Component {
public:
    Engine::Ref<Engine::Spline> path;
    float speed = 5;

    // Null when no path is set or the spline has been destroyed, so callers have to test it.
    Engine::Spline* Path() const { return path.Get(); }
    double Percent() const { return _percent; }
    static double Repeat01(double value) { return Engine::Spline::Repeat01(value); }

    void Update() override;

protected:
    virtual void HandleRotation(const Engine::SplineSample& sample) = 0;
    double _percent = 0;
};

// The values and the 32-bit type are fixed, so adding a mode cannot renumber these two where a
// mode is stored as a number.
enum class RotationMode : std::int32_t { None = 0, LookForward = 1 };

class MoveBySpline final : public SplineMoveBase {
public:
    RotationMode rotationMode = RotationMode::LookForward;
    const char* TypeName() const override { return "MoveBySpline"; }

protected:
    void HandleRotation(const Engine::SplineSample& sample) override;
};

class PlaneMoveBySpline final : public SplineMoveBase {
public:
    float rotationSmoothness = 8, bankingStrength = 2, maxBankAngle = 25, lookAhead = 0.02f;
    // Kept in a field so that each HandleRotation call can start from the bank the previous one
    // left.
    float _bankAngle = 0;
    const char* TypeName() const override { return "PlaneMoveBySpline"; }

protected:
    void HandleRotation(const Engine::SplineSample& sample) override;
};

} // namespace Frostmere::Experiments::Enviroment

namespace Frostmere::Runtime::Utils {

// Says whether a rotation axis is read in the world's frame or in the body's own.
enum class Space { World, Self };

struct RigidbodyExtensions {
    static void Rotate(Engine::Rigidbody& body, const Engine::Vector3& axis, float angle, Space space);
};

struct RadiusExtensions {
    static float GetRadiusFromMesh(const Engine::MeshRenderer& meshHolder);
};

class FakeRolling final : public Engine::Component {
public:
    Engine::SplineUpdateMethod _updateMethod = Engine::SplineUpdateMethod::Update;
    float _radius = 0.5f;
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    // Starts at the world origin. A difference taken against this default would count the whole
    // distance from the origin as travel, so the real position has to be stored first.
    Engine::Vector3 _lastPosition{0, 0, 0};

    // The editor's first set-up: a body rolls every physics step; a collider gives the radius.
    void Reset();
    void Roll();

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "FakeRolling"; }
};

// The default normal points straight up, so a hit filled in with a point alone reads as level
// ground.
struct GroundHit {
    Engine::Vector3 point{0, 0, 0};
    Engine::Vector3 normal{0, 1, 0};
};
// A straight-down ray from an origin, as far as the given length; nothing on a miss.
using GroundProbe = std::function<std::optional<GroundHit>(const Engine::Vector3& origin, float length)>;

class AdaptiveSplineBaker final : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::GameObject>> _waypoints;
    Engine::Ref<Engine::Spline> _targetSpline;
    float _heightTolerance = 0.5f;
    int _maxSubdivisions = 6;
    // All 32 bits are set, so no layer is masked out by default; a mask for layer n alone is 1u <<
    // n.
    std::uint32_t _groundMask = ~0u;
    float _rayOriginOffset = 10, _snapRayOriginOffset = 100, _rayMaxDistance = 500;
    // Where the rays go; the physics world's ground when unset.
    GroundProbe probe;

    void Bake();
    void SnapToGround();
    // Every base position's surface point once, in order, with refined points between them.
    std::vector<Engine::SplinePoint> BuildPath(const std::vector<Engine::Vector3>& base, float rayHeight) const;
    const char* TypeName() const override { return "AdaptiveSplineBaker"; }

private:
    Engine::SplinePoint SurfacePoint(const Engine::Vector3& at, float rayHeight) const;
    // The surface points of both ends are passed in, so a level need not probe them again. New
    // points are appended to out, which makes the order of the calls the order of the path. If
    // each level halves the span, a depth of 6 gives at most 63 points between two waypoints.
    void Refine(const Engine::Vector3& a, const Engine::Vector3& b, const Engine::SplinePoint& pa, const Engine::SplinePoint& pb,
                int depth, float rayHeight, std::vector<Engine::SplinePoint>& out) const;
    // Takes the points by value, so a caller can move a finished list in without a copy.
    void Apply(std::vector<Engine::SplinePoint> points, const char* operation);
};

class ConvexMeshDataStub {
public:
    // A shared_ptr to const void still runs the deleter of the original type, so the meshes can be
    // held and freed without knowing that type; reading one needs a cast.
    std::vector<std::shared_ptr<const void>> ConvexMeshes;
    std::string HashOfSourceMeshes;
};

} // namespace Frostmere::Runtime::Utils

namespace Frostmere::Runtime::Features::Vehicles {

class Wheel {
public:
    Engine::Ref<Engine::GameObject> _transform;
    Engine::Ref<Engine::MeshRenderer> _meshFilter;
    float _radius = 0.35f;
    // About 2.2 for the default radius, so 1.1 units of travel make half a turn. Circumference()
    // returns this stored value, and assigning _radius directly does not change it.
    float _circumference = 2 * Engine::Math::Pi * 0.35f;

    float Circumference() const { return _circumference; }
    void SetRadius(float radius);
    void SetTransform(Engine::GameObject* transform) { _transform = transform; }
    void SetMeshFilter(Engine::MeshRenderer* mesh) { _meshFilter = mesh; }
};

class WheelsController final : public Engine::Component {
public:
    std::vector<Wheel> _wheels;
    Engine::Vector3 _rotationAxis{1, 0, 0};
    Engine::Vector3 _lastPosition{0, 0, 0};

    void Start() override;
    void Update() override;
    const char* TypeName() const override { return "WheelsController"; }
};

} // namespace Frostmere::Runtime::Features::Vehicles
