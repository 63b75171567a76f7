#pragma once
// Base of every collider. A collider on an object with a Rigidbody (on itself or an ancestor)
// becomes part of that body; otherwise it is static and follows its Transform. Triggers report
// overlaps instead of colliding.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Collision.h"
#include "engine/physics/CollisionMesh.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsTypes.h"

#include <memory>
#include <vector>

namespace Engine {

class PhysicsWorld;
class Rigidbody;
namespace PhysicsDetail {
struct WorldNative;
struct ColliderNative;
} // namespace PhysicsDetail

// The geometry of a collider, in the collider's local space before scaling.
struct ColliderShape {
    enum class Kind : std::uint8_t { None, Box, Sphere, Capsule, ConvexMesh, Mesh, Heightfield };
    Kind kind = Kind::None;
    Vector3 halfExtents{0.5f, 0.5f, 0.5f};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1; // capsule axis: 0 x, 1 y, 2 z
    std::shared_ptr<const CollisionMesh> mesh;
    // Heightfield: resolution × resolution samples in 0..1, row by row along z, spanning size.
    std::shared_ptr<const std::vector<float>> heights;
    int resolution = 0;
    Vector3 size{0, 0, 0};
};

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool IsTrigger() const { return _isTrigger; }
    void SetTrigger(bool trigger);
    // The layers a trigger meets. A trigger that only waits for the rider says so here, and the
    // world never pairs it with anything else (a kinematic animal's sphere against the terrain
    // costs a narrowphase every step and tells nobody anything).
    std::uint32_t TriggerLayers() const { return _triggerLayers; }
    void SetTriggerLayers(std::uint32_t layers);
    // Offset of the shape from the object's origin, in local space.
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);

    // Shared with other colliders; null means the world's default material.
    const std::shared_ptr<PhysicMaterial>& SharedMaterial() const { return _material; }
    void SetSharedMaterial(std::shared_ptr<PhysicMaterial> material) { _material = std::move(material); }

    // The body this collider belongs to, or null for a static collider.
    Rigidbody* AttachedRigidbody() const;
    // World-space bounds; empty bounds at the object's position when not in a world.
    Bounds GetBounds() const;
    // The point of the collider nearest to `point` (the point itself when inside). Terrain and
    // concave meshes answer with their surface triangles.
    Vector3 ClosestPoint(const Vector3& point) const;
    // A ray against this collider alone (whatever its layer or trigger flag).
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = 1e5f) const;

    // Contacts of this collider go through the world's contact modifiers with `modifiable` set.
    bool ModifiableContacts() const { return _modifiableContacts; }
    void SetModifiableContacts(bool modifiable) { _modifiableContacts = modifiable; }

    virtual ColliderShape Shape() const = 0;
    bool IsConvex() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Subclasses call this when their geometry changes.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend struct PhysicsDetail::WorldNative;
    friend class Rigidbody;
    bool _isTrigger = false;
    bool _modifiableContacts = false;
    std::uint32_t _triggerLayers = Layers::Everything;
    Vector3 _center{0, 0, 0};
    std::shared_ptr<PhysicMaterial> _material;
    PhysicsWorld* _world = nullptr;
    std::unique_ptr<PhysicsDetail::ColliderNative> _native;
};

} // namespace Engine
