#pragma once
// The physics system of a Runtime: owns the Bullet world, steps it once per fixed step with
// exactly that step, keeps bodies and Transforms in sync, answers queries, and dispatches
// contacts to components after the step (nothing is destroyed during the dispatch).
#include "engine/core/Connection.h"
#include "engine/core/ISystem.h"
#include "engine/core/Math.h"
#include "engine/jobs/JobSystem.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsTypes.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace Engine {

class Collider;
class Rigidbody;
class Joint;
namespace PhysicsDetail {
struct WorldNative;
}

struct PhysicsSettings {
    Vector3 gravity{0, -9.81f, 0};
    // Whether queries with QueryTriggerInteraction::UseGlobal see triggers.
    bool queriesHitTriggers = true;
    // Contacts closer than this count as touching for the callbacks.
    float contactOffset = 0.01f;
    int solverIterations = 10;
    // Below this relative sliding speed (m/s) a contact uses the static friction.
    float staticFrictionSpeed = 0.05f;
    // Where large meshes and heightfields keep their internal-edge data between starts; none when empty.
    std::filesystem::path edgeCacheFolder;
    // Read-only folders of that data made at build time for the shipped content, looked in first.
    std::vector<std::filesystem::path> edgeDataFolders;
};

struct RaycastCommand {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, -1, 0};
    float maxDistance = 1e30f;
    std::uint32_t layerMask = Layers::DefaultRaycastLayers;
    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
};

// Handed to the contact-modification hook when a contact is made or refreshed.
struct ContactModification {
    Collider* colliderA = nullptr;
    Collider* colliderB = nullptr;
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 1, 0}; // from B towards A
    float friction = 0;
    float bounciness = 0;
    float separation = 0; // positive while the shapes are still apart
    bool modifiable = false; // either collider asked for modifiable contacts
    bool ignore = false;
};

class PhysicsWorld final : public ISystem {
public:
    explicit PhysicsWorld(PhysicsSettings settings = {});
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    int Order() const override { return -100; }
    void FixedStep(float dt) override;

    Vector3 Gravity() const { return _settings.gravity; }
    void SetGravity(const Vector3& gravity);
    const PhysicsSettings& Settings() const { return _settings; }
    void SetQueriesHitTriggers(bool hit) { _settings.queriesHitTriggers = hit; }
    // A read-only folder of shipped edge data, looked in after those added before it.
    void AddEdgeDataFolder(std::filesystem::path folder) { _settings.edgeDataFolders.push_back(std::move(folder)); }
    const std::shared_ptr<PhysicMaterial>& DefaultMaterial() const { return _defaultMaterial; }

    // The collision matrix: whether objects on layers a and b collide (symmetric; all on).
    void SetLayerCollision(int a, int b, bool collide);
    bool GetLayerCollision(int a, int b) const;
    std::uint32_t LayerCollisionMask(int layer) const;
    // Stops or restarts contacts between two colliders.
    void IgnoreCollision(const Collider& a, const Collider& b, bool ignore = true);
    bool IsCollisionIgnored(const Collider& a, const Collider& b) const;

    // Queries. Directions need not be normalised; a zero or non-finite input finds nothing.
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = 1e30f,
                 std::uint32_t layerMask = Layers::DefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // Hits sorted by distance; when there are more than fit, the nearest ones are kept.
    int RaycastAll(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> hits, float maxDistance = 1e30f,
                   std::uint32_t layerMask = Layers::DefaultRaycastLayers,
                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit, float maxDistance = 1e30f,
                    std::uint32_t layerMask = Layers::DefaultRaycastLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // Colliders touching the sphere, each once; returns how many were written.
    int OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results,
                      std::uint32_t layerMask = Layers::Everything,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    Vector3 ClosestPoint(const Collider& collider, const Vector3& point) const;
    // Many rays at once (the item fountain's ground probes): hits[i] answers commands[i], with a
    // null collider where nothing was hit. Returns how many hit.
    int RaycastBatch(std::span<const RaycastCommand> commands, std::span<RaycastHit> hits) const;
    // The same split over the workers, at least minCommandsPerJob rays to a task, after dependsOn.
    // Colliders must stay as they are (no step, nothing added, moved or removed) until the handle
    // has completed; the spans must outlive it.
    JobHandle ScheduleRaycastBatch(JobSystem& jobs, std::span<const RaycastCommand> commands, std::span<RaycastHit> hits,
                                   int minCommandsPerJob, const JobHandle& dependsOn = {}) const;

    // Called for every contact point made or refreshed during a step, before the solver.
    void SetContactModifier(std::function<void(ContactModification&)> modifier) { _modifier = std::move(modifier); }
    // More hooks beside that one, each called in the order added, for as long as the connection lasts.
    Connection AddContactModifier(std::function<void(ContactModification&)> modifier);

    // Counts for tests and the developer panel.
    int BodyCount() const;
    // Every enabled body, in the order they were enabled.
    std::span<Rigidbody* const> Bodies() const;
    int CollisionObjectCount() const;
    std::int64_t StepCount() const { return _stepCount; }

    // Room for this many more colliders and bodies, so that enabling them mid-ride allocates nothing.
    void Reserve(std::size_t moreColliders, std::size_t moreBodies);

    // Registration by the components themselves.
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void BodyChanged(Rigidbody& body);
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);
    void JointChanged(Joint& joint);

private:
    // Building, stepping and contacts live on the native side.
    friend struct PhysicsDetail::WorldNative;

    PhysicsSettings _settings;
    std::array<std::uint32_t, Layers::Count> _layerMasks;
    std::shared_ptr<PhysicMaterial> _defaultMaterial;
    std::function<void(ContactModification&)> _modifier;
    std::vector<std::pair<std::uint64_t, std::function<void(ContactModification&)>>> _modifiers;
    std::uint64_t _nextModifierId = 0;
    ConnectionToken _modifierToken;
    std::int64_t _stepCount = 0;
    std::unique_ptr<PhysicsDetail::WorldNative> _native;
};

class Runtime;
class ComponentRegistry;
// Adds the physics world to the runtime (if it has none) and registers the component types.
PhysicsWorld& InstallPhysics(Runtime& runtime, PhysicsSettings settings = {});
void RegisterPhysicsComponents(ComponentRegistry& registry);

} // namespace Engine
