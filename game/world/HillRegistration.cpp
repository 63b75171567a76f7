/*
 * Ties scene-file names to component types and gives the types that have settings a reader that
 * fills the new component from its JSON block. RegisterHillComponents runs five group functions,
 * and each hands its readers to the registry, which calls them later while a scene loads. A reader
 * sets plain values at once, and bounds many of them there. References to other objects are named
 * by path and wait in AfterLoad, because the target may come later in the file. Those callbacks
 * hold references to the component and the context, so both must stay alive and in place until
 * they have run.
 */
#include "game/world/HillRegistration.h"

#include "game/world/TrailCleaner.h"
#include "game/world/animals/Animals.h"
#include "game/world/cars/Cars.h"
#include "game/world/colliders/MeshToBoxColliderGenerator.h"
#include "game/world/hazards/HazardTrigger.h"
#include "game/world/movers/Movers.h"
#include "game/world/snowballs/CollisionFx.h"
#include "game/world/snowballs/Snowballs.h"
#include "game/world/trains/Train.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/spline/Spline.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Frostmere {
namespace {

using nlohmann::json;
using Engine::Fields::Bool;
using Engine::Fields::Float;
using Engine::Fields::Int;
using Engine::Fields::String;
using Engine::Fields::Vec3;
using Engine::SceneReadContext;
namespace Train = Runtime::Features::LevelsDesign::Train;
namespace Snow = Runtime::Features::LevelsDesign::Snowballs;
namespace Fx = Runtime::Features::LevelsDesign::Misc::Environment;
namespace Cars = Runtime::Features::LevelsDesign::Cars;
namespace Animals = Runtime::Features::LevelsDesign::Animals;
namespace Env = Experiments::Enviroment;
namespace Utils = Runtime::Utils;
namespace Vehicles = Runtime::Features::Vehicles;

// A missing key or a value that is no array gives an empty list, and entries that are not strings
// are dropped. The result can thus be shorter than the array: ["a", 3, "b"] gives "a" and "b",
// with "b" at index 1.
std::vector<std::string> Paths(const json& j, const char* key) {
    std::vector<std::string> out;
    if (auto it = j.find(key); it != j.end() && it->is_array())
        for (const auto& p : *it)
            if (p.is_string()) out.push_back(p.get<std::string>());
    return out;
}

// Resolves a path to an object (or to a component on it) once the whole file exists.
template <typename T>
void Link(SceneReadContext& ctx, const json& j, const char* key, Engine::Ref<T>& out) {
    // The path is copied into the callback, while out is captured by reference. Pass a field of
    // the component, not a local variable: the callback writes to it after the reader has
    // returned.
    const std::string path = String(j, key);
    // An empty path queues nothing, so the reference keeps the value it had.
    if (path.empty()) return;
    ctx.AfterLoad([&ctx, &out, path] {
        if (auto* o = ctx.FindObject(path)) {
            // An object that isn't found leaves out untouched. One that is found but lacks the
            // component overwrites out with the null result of GetComponent.
            if constexpr (std::is_same_v<T, Engine::GameObject>) out = o;
            else out = o->template GetComponent<T>();
        }
    });
}

// The list form of Link. Results are appended in file order to what out already holds, and a path
// that leads to no object or to no matching component adds no entry. Indices in out therefore need
// not match indices in the file; where they must, reserve the slots first, as the WheelsController
// reader does.
template <typename T>
void LinkAll(SceneReadContext& ctx, const json& j, const char* key, std::vector<Engine::Ref<T>>& out) {
    const auto paths = Paths(j, key);
    if (paths.empty()) return;
    ctx.AfterLoad([&ctx, &out, paths] {
        for (const auto& path : paths)
            if (auto* o = ctx.FindObject(path)) {
                // GetComponent is tested here, unlike in Link, so that the list gets no null
                // entries from objects without the component.
                if constexpr (std::is_same_v<T, Engine::GameObject>) out.emplace_back(o);
                else if (auto* c = o->template GetComponent<T>()) out.emplace_back(c);
            }
    });
}

// The mask passes through a signed int, which keeps all 32 bits: a fallback of 0xFFFFFFFF goes in
// as -1 and comes back as 0xFFFFFFFF. A scene file can likewise write -1 to select every layer.
std::uint32_t Mask(const json& j, const char* key, std::uint32_t fallback) {
    return static_cast<std::uint32_t>(Int(j, key, static_cast<int>(fallback)));
}

void RegisterTrains(Engine::ComponentRegistry& r) {
    r.Register<Train::WagonController>("WagonController", [](Train::WagonController& w, const json& j, SceneReadContext&) {
        // Clamped before the cast, so that a number outside 0 to 2 can't produce an enum value
        // that doesn't exist: 7 becomes 2, -4 becomes 0, and a missing key gives 1.
        w._type = static_cast<Train::TrainWagonType>(std::clamp(Int(j, "wagonType", 1), 0, 2));
    });
    r.Register<Train::TrainController>("TrainController", [](Train::TrainController& t, const json& j, SceneReadContext& ctx) {
        // Taken as written, sign included, whereas the signal distance below is raised to 0 when
        // negative.
        t._speed = Float(j, "speed", t._speed);
        t._closeSignalDistance = std::max(0.0f, Float(j, "closeSignalDistance", t._closeSignalDistance));
        t._whistleSoundClip = String(j, "whistleSound");
        // Must follow the line above, whose result is the fallback here: a train with only
        // "whistleSound" uses that clip for the distant whistle too.
        t._whistleSoundDistantClip = String(j, "whistleSoundDistant", t._whistleSoundClip);
        LinkAll(ctx, j, "wagons", t._wagons);
        Link(ctx, j, "audioSource", t._audioSource);
    });
    r.Register<Train::RailCrossSignalController>(
        "RailCrossSignalController", [](Train::RailCrossSignalController& s, const json& j, SceneReadContext& ctx) {
            // Negative durations become 0; a missing key keeps the default the component was built
            // with.
            s._signalDuration = std::max(0.0f, Float(j, "signalDuration", s._signalDuration));
            s._barrierDuration = std::max(0.0f, Float(j, "barrierDuration", s._barrierDuration));
            LinkAll(ctx, j, "signals", s._signals);
            Link(ctx, j, "barrier", s._barrierTransform);
            Link(ctx, j, "audioSource", s._audioSource);
        });
    r.Register<Train::RailCrossController>("RailCrossController",
                                           [](Train::RailCrossController& c, const json& j, SceneReadContext& ctx) {
                                               // Link takes the component type from the field it
                                               // fills, so the path must name the very object that
                                               // carries the train controller, not a parent or a
                                               // child of it.
                                               Link(ctx, j, "train", c._trainController);
                                               LinkAll(ctx, j, "signals", c._signalControllers);
                                           });
    r.Register<HazardTrigger>("HazardTrigger", [](HazardTrigger& t, const json& j, SceneReadContext& ctx) {
        t._riderLayers = Mask(j, "riderLayers", t._riderLayers);
        t._once = Bool(j, "once", t._once);
        // Each target names an object whose hazard the trigger starts; one that offers none is a
        // broken level, said once when it loads.
        const auto paths = Paths(j, "targets");
        // A trigger without targets is accepted without a warning; the warning below is for paths
        // that were given but lead nowhere.
        if (paths.empty()) return;
        // LinkAll doesn't fit here, since it looks for one component type and drops misses
        // silently. HazardStartRef::On inspects the whole object instead, and each miss is logged.
        ctx.AfterLoad([&t, &ctx, paths] {
            for (const auto& path : paths) {
                auto* o = ctx.FindObject(path);
                // A missing object and an object without a hazard both end as an empty reference,
                // so the single test below covers the two cases.
                HazardStartRef hazard = o ? HazardStartRef::On(*o) : HazardStartRef{};
                if (hazard) t._targets.push_back(hazard);
                else Engine::Log::Warning("[HazardTrigger] \"{}\" has no hazard to start.", path);
            }
        });
    });
}

void RegisterSnowballs(Engine::ComponentRegistry& r) {
    r.Register<Snow::SnowballController>(
        "SnowballController", [](Snow::SnowballController& s, const json& j, SceneReadContext& ctx) {
            s._destructionSoundClip = String(j, "destructionSound");
            // The floor keeps the value above zero, so it can serve as a divisor: 0 or -5 in the
            // file becomes 0.001.
            s._rollingSoundMaxSpeed = std::max(0.001f, Float(j, "rollingSoundMaxSpeed", s._rollingSoundMaxSpeed));
            s._burstLayers = Mask(j, "burstLayers", s._burstLayers);
            Link(ctx, j, "fractured", s._fracturedSnowballGo);
            LinkAll(ctx, j, "trails", s._trailCleaners);
            Link(ctx, j, "rollingSound", s._rollingSound);
        });
    // Registered without a reader, so nothing in its JSON block is copied into fields here.
    r.Register<Snow::SnowballsController>("SnowballsController");
    r.Register<Fx::CarCollisionFx>("CarCollisionFx", [](Fx::CarCollisionFx& c, const json& j, SceneReadContext& ctx) {
        c.hitCarSoundClip = String(j, "hitSound");
        Link(ctx, j, "light1", c.light1);
        Link(ctx, j, "light2", c.light2);
    });
    // Reads the same three keys as CarCollisionFx but through a reader of its own, so a key added
    // to one has to be added to the other by hand.
    r.Register<Fx::PoliceCarCollisionFx>("PoliceCarCollisionFx",
                                         [](Fx::PoliceCarCollisionFx& c, const json& j, SceneReadContext& ctx) {
                                             c.hitCarSoundClip = String(j, "hitSound");
                                             Link(ctx, j, "light1", c.light1);
                                             Link(ctx, j, "light2", c.light2);
                                         });
    r.Register<Fx::GongCollisionFx>("GongCollisionFx", [](Fx::GongCollisionFx& g, const json& j, SceneReadContext& ctx) {
        g._gongSoundClip = String(j, "sound");
        Link(ctx, j, "gong", g._gongTransform);
        Link(ctx, j, "wave", g._waveEffect);
    });
    r.Register<Fx::TreeCollisionFx>("TreeCollisionFx", [](Fx::TreeCollisionFx& t, const json& j, SceneReadContext& ctx) {
        Link(ctx, j, "particle", t._particlePrefab);
        Link(ctx, j, "pivot", t._fxPivot);
    });
}

void RegisterCars(Engine::ComponentRegistry& r) {
    r.Register<Cars::CarController>("CarController", [](Cars::CarController& c, const json& j, SceneReadContext& ctx) {
        c._maxSpeed = std::max(0.0f, Float(j, "maxSpeed", c._maxSpeed));
        c._acceleration = std::max(0.0f, Float(j, "acceleration", c._acceleration));
        // Unlike top speed and acceleration, which may be 0, the brake force stays at 0.1 or more,
        // so a car can't be set up without brakes.
        c._brakeForce = std::max(0.1f, Float(j, "brakeForce", c._brakeForce));
        c._hornSoundClip = String(j, "hornSound");
        // The scene file lists the settings of the sensor, the pitch visualizer and the two audio
        // parts flat beside the car's own. They are members of the controller, so the links below
        // point into it and depend on it not being moved before loading ends.
        c._trafficSensor._safeDistance = std::max(0.0f, Float(j, "safeDistance", c._trafficSensor._safeDistance));
        c._trafficSensor._trafficLayerMask = Mask(j, "trafficLayers", c._trafficSensor._trafficLayerMask);
        Link(ctx, j, "frontBumper", c._trafficSensor._frontBumperPoint);
        Link(ctx, j, "body", c._pitchVisualizer._carVisuals);
        Link(ctx, j, "engineAudio", c._engineAudio._audioSource);
        Link(ctx, j, "brakeAudio", c._brakeAudio._audioSource);
    });
    r.Register<Cars::HighwayController>("HighwayController");
}

void RegisterAnimals(Engine::ComponentRegistry& r) {
    r.Register<Animals::HitableAnimal>("HitableAnimal", [](Animals::HitableAnimal& a, const json& j, SceneReadContext& ctx) {
        a._playerLayer = Mask(j, "playerLayers", a._playerLayer);
        a._forceMultiplier = Float(j, "forceMultiplier", a._forceMultiplier);
        a._colliderDisableDuration = std::max(0.0f, Float(j, "colliderDisableDuration", a._colliderDisableDuration));
        a._hitSoundClip = String(j, "hitSound");
        a._hitAnimationTrigger = String(j, "hitTrigger", a._hitAnimationTrigger);
        // Same pattern as the wagon type: clamped to 0 to 3 before the cast, with 2 for a missing
        // key.
        a._hitHaptic = static_cast<Animals::HapticType>(std::clamp(Int(j, "haptic", 2), 0, 3));
        Link(ctx, j, "hitParticle", a._hitParticle);
        Link(ctx, j, "animator", a._animator);
    });
    r.Register<Animals::WalkableAnimal>("WalkableAnimal", [](Animals::WalkableAnimal& w, const json& j, SceneReadContext& ctx) {
        w._walkSpeed = std::max(0.0f, Float(j, "walkSpeed", w._walkSpeed));
        w._walkRotationSpeed = std::max(0.0f, Float(j, "walkRotationSpeed", w._walkRotationSpeed));
        w._waitTimeMin = std::max(0.0f, Float(j, "waitTimeMin", w._waitTimeMin));
        // Needs _waitTimeMin from the line above as its lower bound, so the range can't be
        // inverted: a minimum of 5 with a maximum of 3 gives 5 to 5. The default maximum is raised
        // the same way when the file sets only a large minimum.
        w._waitTimeMax = std::max(w._waitTimeMin, Float(j, "waitTimeMax", w._waitTimeMax));
        // Only the exact text "PingPong" selects that mode; other text, including a different
        // letter case, falls back to Loop.
        w._pathType = String(j, "pathType", "Loop") == "PingPong" ? Animals::AnimalPathType::PingPong
                                                                  : Animals::AnimalPathType::Loop;
        w._groundLayer = Mask(j, "groundLayers", w._groundLayer);
        // The waypoints keep their file order, and one that can't be found is left out, which
        // joins its two neighbours directly.
        LinkAll(ctx, j, "waypoints", w._waypoints);
        Link(ctx, j, "animator", w._animator);
    });
    r.Register<Animals::AnimalsController>(
        "AnimalsController", [](Animals::AnimalsController& a, const json& j, SceneReadContext&) {
            a._visibilityDistance = std::max(0.0f, Float(j, "visibilityDistance", a._visibilityDistance));
            a._simulationDistance = std::max(0.0f, Float(j, "simulationDistance", a._simulationDistance));
            a._deactivationMargin = Float(j, "deactivationMargin", a._deactivationMargin);
        });
}

void RegisterMovers(Engine::ComponentRegistry& r) {
    r.Register<Env::Gondola>("Gondola", [](Env::Gondola& g, const json& j, SceneReadContext& ctx) {
        // The cabin's JSON object is kept whole instead of being read field by field. A value of
        // another kind, such as a string, is ignored and leaves _gondola as it was.
        if (auto it = j.find("cabin"); it != j.end() && it->is_object()) g._gondola = *it;
        g._speed = std::max(0.0f, Float(j, "speed", g._speed));
        // At least half a second between spawns, even if the file says 0 or less.
        g._spawnInterval = std::max(0.5f, Float(j, "spawnInterval", g._spawnInterval));
        // Both counts are held to 0 to 20, so a typing error such as 2000 creates 20 cabins at
        // most from either of them.
        g._prewarmCount = std::clamp(Int(j, "prewarmCount", g._prewarmCount), 0, 20);
        g._initialSpawnCount = std::clamp(Int(j, "initialSpawnCount", g._initialSpawnCount), 0, 20);
        g._staggerInitial = Bool(j, "staggerInitial", g._staggerInitial);
        g.reverseDirection = Bool(j, "reverseDirection", g.reverseDirection);
        Link(ctx, j, "spawnPoint", g._spawnPoint);
        Link(ctx, j, "targetPoint", g._targetPoint);
        LinkAll(ctx, j, "specials", g._specificGondolas);
    });
    r.Register<Env::GondolaColisionFx>("GondolaColisionFx", [](Env::GondolaColisionFx& g, const json& j, SceneReadContext& ctx) {
        g.hitGondolaSoundClip = String(j, "hitSound");
        Link(ctx, j, "cabinBody", g.gondolaTransform);
    });
    r.Register<Env::MoveBySpline>("MoveBySpline", [](Env::MoveBySpline& m, const json& j, SceneReadContext& ctx) {
        m.speed = Float(j, "speed", m.speed);
        // "None" has to match exactly; a missing key or unknown text means LookForward.
        m.rotationMode = String(j, "rotationMode", "LookForward") == "None" ? Env::RotationMode::None
                                                                            : Env::RotationMode::LookForward;
        Link(ctx, j, "path", m.path);
    });
    r.Register<Env::PlaneMoveBySpline>("PlaneMoveBySpline", [](Env::PlaneMoveBySpline& m, const json& j, SceneReadContext& ctx) {
        m.speed = Float(j, "speed", m.speed);
        m.rotationSmoothness = std::max(0.0f, Float(j, "rotationSmoothness", m.rotationSmoothness));
        m.bankingStrength = Float(j, "bankingStrength", m.bankingStrength);
        // Kept below 90 degrees, so the plane can't be told to bank onto its side or beyond: 120
        // becomes 89.
        m.maxBankAngle = std::clamp(Float(j, "maxBankAngle", m.maxBankAngle), 0.0f, 89.0f);
        m.lookAhead = std::clamp(Float(j, "lookAhead", m.lookAhead), 0.0f, 1.0f);
        Link(ctx, j, "path", m.path);
    });
    r.Register<Utils::FakeRolling>("FakeRolling", [](Utils::FakeRolling& f, const json& j, SceneReadContext& ctx) {
        const std::string method = String(j, "updateMethod", "Update");
        // "FixedUpdate" and "LateUpdate" are matched exactly, and whatever else the file holds
        // means Update.
        f._updateMethod = method == "FixedUpdate"  ? Engine::SplineUpdateMethod::FixedUpdate
                          : method == "LateUpdate" ? Engine::SplineUpdateMethod::LateUpdate
                                                   : Engine::SplineUpdateMethod::Update;
        Link(ctx, j, "rigidbody", f._rigidbody);
        f._radius = std::max(0.01f, Float(j, "radius", f._radius));
    });
    r.Register<Vehicles::WheelsController>("WheelsController",
                                           [](Vehicles::WheelsController& w, const json& j, SceneReadContext& ctx) {
                                               w._rotationAxis = Vec3(j, "axis", w._rotationAxis);
                                               // A vector of almost no length has no direction to
                                               // turn around, so it is replaced by the x axis.
                                               // Longer vectors are stored as they are, without
                                               // being normalized: (0, 2, 0) keeps its length of 2.
                                               if (glm::length(w._rotationAxis) < 1e-4f) w._rotationAxis = {1, 0, 0};
                                               // One radius serves all wheels of the component. It
                                               // is at least 0.01, so it can be divided by, and
                                               // 0.35 if the key is missing.
                                               const float radius = std::max(0.01f, Float(j, "radius", 0.35f));
                                               const auto paths = Paths(j, "wheels");
                                               // All slots are made before the callbacks are
                                               // queued, so wheel i belongs to path i even when
                                               // another path fails to resolve.
                                               w._wheels.resize(paths.size());
                                               for (std::size_t i = 0; i < paths.size(); ++i) {
                                                   w._wheels[i].SetRadius(radius);
                                                   // Captures the index and not a pointer to the wheel,
                                                   // because a later resize of the vector could move
                                                   // its elements.
                                                   ctx.AfterLoad([&w, &ctx, i, path = paths[i]] {
                                                       // The check covers a vector that has become shorter
                                                       // between reading and the end of loading.
                                                       if (i < w._wheels.size()) w._wheels[i].SetTransform(ctx.FindObject(path));
                                                   });
                                               }
                                           });
    r.Register<Utils::AdaptiveSplineBaker>(
        "AdaptiveSplineBaker", [](Utils::AdaptiveSplineBaker& b, const json& j, SceneReadContext& ctx) {
            b._heightTolerance = std::max(0.01f, Float(j, "heightTolerance", b._heightTolerance));
            // Held to 0 to 10: 50 becomes 10 and -3 becomes 0.
            b._maxSubdivisions = std::clamp(Int(j, "maxSubdivisions", b._maxSubdivisions), 0, 10);
            LinkAll(ctx, j, "waypoints", b._waypoints);
            Link(ctx, j, "target", b._targetSpline);
        });
    r.Register<MeshToBoxColliderGenerator>(
        "MeshToBoxColliderGenerator", [](MeshToBoxColliderGenerator& g, const json& j, SceneReadContext&) {
            g._stableId = String(j, "id");
            g._padding = std::max(0.0f, Float(j, "padding", g._padding));
            g._minBoxExtent = std::max(0.0f, Float(j, "minBoxExtent", g._minBoxExtent));
            g._normalDotThreshold = std::clamp(Float(j, "normalDotThreshold", g._normalDotThreshold), 0.0f, 1.0f);
            g._faceThickness = std::max(0.0f, Float(j, "faceThickness", g._faceThickness));
            g._fitTop = Bool(j, "fitTop", g._fitTop);
            g._fitLeft = Bool(j, "fitLeft", g._fitLeft);
            g._fitRight = Bool(j, "fitRight", g._fitRight);
            // Each object in the array adds one box, and entries of other kinds are skipped.
            // Missing fields get neutral values, so {"center": [1, 2, 3]} gives an unrotated box
            // of size 1 at that point. The braces fill the struct by position, so its members must
            // stay in the order centre, rotation, size.
            if (auto it = j.find("overrides"); it != j.end() && it->is_array())
                for (const auto& o : *it)
                    if (o.is_object())
                        g._boxOverrides.push_back(
                            {Vec3(o, "center", {0, 0, 0}), Vec3(o, "euler", {0, 0, 0}), Vec3(o, "size", {1, 1, 1})});
        });
}

} // namespace

// The names passed to Register are the contract with existing scene files: renaming one here means
// renaming it in each scene that uses it. The groups don't depend on each other, so their order is
// free.
void RegisterHillComponents(Engine::ComponentRegistry& registry) {
    RegisterTrains(registry);
    RegisterSnowballs(registry);
    RegisterCars(registry);
    RegisterAnimals(registry);
    RegisterMovers(registry);
}

} // namespace Frostmere
