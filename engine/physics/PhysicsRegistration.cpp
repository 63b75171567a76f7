/*
 * Connects physics components to the scene loader and adds the physics system to a runtime.
 * InstallPhysics registers one reader per component type, and each reader later copies JSON fields
 * onto a component through its setters. Colliders and joints share helper readers that run before
 * the fields specific to their type. Links between bodies are resolved in a second phase, after
 * loading, because they refer to other objects.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <nlohmann/json.hpp>

namespace Engine {
namespace {

using nlohmann::json;

// Matching is exact and case-sensitive, so "average" yields the fallback just as an unknown name
// does. Callers pass the material's current mode, which leaves it unchanged in that case.
PhysicMaterialCombine CombineFrom(const std::string& name, PhysicMaterialCombine fallback) {
    if (name == "Average") return PhysicMaterialCombine::Average;
    if (name == "Minimum") return PhysicMaterialCombine::Minimum;
    if (name == "Multiply") return PhysicMaterialCombine::Multiply;
    if (name == "Maximum") return PhysicMaterialCombine::Maximum;
    return fallback;
}

// Each getter receives the collider's current value as its fallback, so a scene needs to list only
// what differs from it.
void ReadCollider(Collider& c, const json& j) {
    c.SetTrigger(Fields::Bool(j, "isTrigger", c.IsTrigger()));
    // The mask is read as a signed 64-bit integer and then narrowed, so -1 becomes 0xFFFFFFFF with
    // all 32 bits set. A string or a fractional number such as 3.0 fails the integer test and
    // leaves the mask as it was.
    if (j.contains("triggerLayers") && j["triggerLayers"].is_number_integer())
        c.SetTriggerLayers(static_cast<std::uint32_t>(j["triggerLayers"].get<std::int64_t>()));
    c.SetCenter(Fields::Vec3(j, "center", c.Center()));
    // Every collider with a material object gets its own new instance, even when two scene entries
    // hold identical values. Without one, the collider's current material stays in place.
    if (j.contains("material") && j["material"].is_object()) {
        const json& m = j["material"];
        auto material = std::make_shared<PhysicMaterial>();
        material->name = Fields::String(m, "name");
        material->SetDynamicFriction(Fields::Float(m, "dynamicFriction", material->DynamicFriction()));
        material->SetStaticFriction(Fields::Float(m, "staticFriction", material->StaticFriction()));
        material->SetBounciness(Fields::Float(m, "bounciness", material->Bounciness()));
        material->SetFrictionCombine(CombineFrom(Fields::String(m, "frictionCombine"), material->FrictionCombine()));
        material->SetBounceCombine(CombineFrom(Fields::String(m, "bounceCombine"), material->BounceCombine()));
        c.SetSharedMaterial(std::move(material));
    }
}

void ReadJoint(Joint& joint, const json& j, SceneReadContext& context) {
    joint.SetAnchor(Fields::Vec3(j, "anchor", joint.Anchor()));
    joint.SetAxis(Fields::Vec3(j, "axis", joint.Axis()));
    joint.SetEnableCollision(Fields::Bool(j, "enableCollision", joint.EnableCollision()));
    const std::string connected = Fields::String(j, "connectedBody");
    if (!connected.empty()) {
        // The lookup waits until loading ends, since the named object may come later in the scene.
        // The path is captured by value because the local string is gone by then, while the joint
        // and context are captured by reference and must outlive the callback. If the object or
        // its Rigidbody is absent, a warning is logged and the connected body is set to null.
        context.AfterLoad([&joint, &context, connected] {
            GameObject* object = context.FindObject(connected);
            Rigidbody* body = object ? object->GetComponent<Rigidbody>() : nullptr;
            if (!body) Log::Warning("[SceneFile] Joint on '{}': no Rigidbody at '{}'", joint.GetGameObject().Name(), connected);
            joint.SetConnectedBody(body);
        });
    }
}

} // namespace

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<BoxCollider>("BoxCollider", [](BoxCollider& c, const json& j, SceneReadContext&) {
        ReadCollider(c, j);
        c.SetSize(Fields::Vec3(j, "size", c.Size()));
    });
    registry.Register<SphereCollider>("SphereCollider", [](SphereCollider& c, const json& j, SceneReadContext&) {
        ReadCollider(c, j);
        c.SetRadius(Fields::Float(j, "radius", c.Radius()));
    });
    registry.Register<CapsuleCollider>("CapsuleCollider", [](CapsuleCollider& c, const json& j, SceneReadContext&) {
        ReadCollider(c, j);
        c.SetRadius(Fields::Float(j, "radius", c.Radius()));
        c.SetHeight(Fields::Float(j, "height", c.Height()));
        c.SetDirection(Fields::Int(j, "direction", c.Direction()));
    });
    registry.Register<MeshCollider>("MeshCollider", [](MeshCollider& c, const json& j, SceneReadContext&) {
        ReadCollider(c, j);
        c.SetConvex(Fields::Bool(j, "convex", c.Convex()));
        // Without both arrays the reader stops here, with the shared collider fields and the
        // convex flag already applied and no mesh assigned.
        if (!j.contains("vertices") || !j["vertices"].is_array() || !j.contains("indices") || !j["indices"].is_array()) return;
        auto mesh = std::make_shared<CollisionMesh>();
        const json& v = j["vertices"];
        // Three numbers make one vertex and an incomplete tail is dropped: 7 numbers give two
        // vertices, from i = 0 and i = 3. Adding 2 to i, rather than subtracting from the unsigned
        // size, keeps arrays shorter than 3 from wrapping around.
        for (std::size_t i = 0; i + 2 < v.size(); i += 3)
            mesh->vertices.emplace_back(v[i].get<float>(), v[i + 1].get<float>(), v[i + 2].get<float>());
        for (const json& index : j["indices"]) mesh->indices.push_back(index.get<std::uint32_t>());
        c.SetMesh(std::move(mesh));
    });
    registry.Register<Rigidbody>("Rigidbody", [](Rigidbody& b, const json& j, SceneReadContext&) {
        // The setter is skipped when the key is absent, unlike for drag below, where the current
        // value is written back.
        if (j.contains("mass")) b.SetMass(Fields::Float(j, "mass", b.Mass()));
        b.SetDrag(Fields::Float(j, "drag", b.Drag()));
        b.SetAngularDrag(Fields::Float(j, "angularDrag", b.AngularDrag()));
        b.SetUseGravity(Fields::Bool(j, "useGravity", b.UseGravity()));
        b.SetKinematic(Fields::Bool(j, "isKinematic", b.IsKinematic()));
        b.SetInterpolation(Fields::Bool(j, "interpolate", false) ? RigidbodyInterpolation::Interpolate
                                                                 : RigidbodyInterpolation::None);
        // Any string other than exactly "Continuous" selects Discrete, and SweepFastBodies and
        // KeepAboveGround then pass over the body.
        b.SetCollisionDetectionMode(Fields::String(j, "collisionDetection") == "Continuous" ? CollisionDetectionMode::Continuous
                                                                                            : CollisionDetectionMode::Discrete);
        b.SetConstraints(static_cast<std::uint32_t>(Fields::Int(j, "constraints", 0)));
        if (j.contains("centerOfMass")) b.SetCenterOfMass(Fields::Vec3(j, "centerOfMass", {0, 0, 0}));
        b.SetSleepingAllowed(Fields::Bool(j, "sleepingAllowed", true));
    });
    registry.Register<FixedJoint>(
        "FixedJoint", [](FixedJoint& joint, const json& j, SceneReadContext& context) { ReadJoint(joint, j, context); });
    registry.Register<HingeJoint>("HingeJoint", [](HingeJoint& joint, const json& j, SceneReadContext& context) {
        ReadJoint(joint, j, context);
        // Without useLimits, min and max are ignored and the hinge's limits stay untouched.
        if (Fields::Bool(j, "useLimits", false)) joint.SetLimits({Fields::Float(j, "min", 0), Fields::Float(j, "max", 0)}, true);
    });
    registry.Register<CharacterJoint>("CharacterJoint", [](CharacterJoint& joint, const json& j, SceneReadContext& context) {
        ReadJoint(joint, j, context);
        joint.SetSwingAxis(Fields::Vec3(j, "swingAxis", joint.SwingAxis()));
        // All four limits go in through one call, so giving only swing1Limit resubmits the other
        // three at their current values.
        joint.SetLimits(
            Fields::Float(j, "lowTwistLimit", joint.LowTwistLimit()), Fields::Float(j, "highTwistLimit", joint.HighTwistLimit()),
            Fields::Float(j, "swing1Limit", joint.Swing1Limit()), Fields::Float(j, "swing2Limit", joint.Swing2Limit()));
    });
}

// Repeated calls are harmless: a later one returns the existing world, registers nothing again and
// ignores its settings argument.
PhysicsWorld& InstallPhysics(Runtime& runtime, PhysicsSettings settings) {
    if (auto* existing = runtime.GetSystem<PhysicsWorld>()) return *existing;
    RegisterPhysicsComponents(runtime.Components());
    return runtime.AddSystem<PhysicsWorld>(settings);
}

} // namespace Engine
