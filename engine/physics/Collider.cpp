/*
 * Keeps a collider registered with the PhysicsWorld and answers bounds, ray and nearest-point
 * queries against its Bullet shape alone. OnEnable joins the world; OnDisable and the destructor
 * leave it. The setters here end in ShapeChanged when they accept a new value, which marks the
 * built shape stale and tells the world. The queries share one path: they give up without a valid
 * built shape, place it with ShapeWorldTransform, and convert the result back from Bullet types.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsNative.h"
#include "engine/physics/Geometry.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

namespace Engine {
using namespace PhysicsDetail;

Collider::Collider() : _native(std::make_unique<ColliderNative>()) {}

Collider::~Collider() {
    if (_world) _world->RemoveCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
    // Setting the same value again returns here, which spares the world a needless shape change.
    if (_isTrigger == trigger) return;
    _isTrigger = trigger;
    ShapeChanged();
}

void Collider::SetTriggerLayers(std::uint32_t layers) {
    if (_triggerLayers == layers) return;
    _triggerLayers = layers;
    ShapeChanged();
}

void Collider::SetCenter(const Vector3& center) {
    if (!Math::IsFinite(center)) {
        Log::Warning("[Physics] Collider centre on '{}' is not a finite number; ignored", GetGameObject().Name());
        return;
    }
    _center = center;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    // The flag is cleared before the world is told, so ColliderChanged already sees the shape as
    // stale. Outside a world the flag alone records the change.
    _native->shapeBuilt = false;
    if (_world) _world->ColliderChanged(*this);
}

Rigidbody* Collider::AttachedRigidbody() const { return _native->attached; }

bool Collider::IsConvex() const {
    const auto kind = Shape().kind;
    // Only the two surface kinds count as concave; a shape of kind None therefore reports convex.
    return kind != ColliderShape::Kind::Mesh && kind != ColliderShape::Kind::Heightfield;
}

void Collider::OnEnable() {
    auto* world = GetRuntime().GetSystem<PhysicsWorld>();
    if (!world) {
        Log::WarningOnce("physics.noworld", "[Physics] '{}' has a {} but the runtime has no PhysicsWorld", GetGameObject().Name(),
                         TypeName());
        return;
    }
    world->AddCollider(*this);
}

void Collider::OnDisable() {
    if (_world) _world->RemoveCollider(*this);
}

namespace {
// World frame of the collider's shape, from the body it rides on or from its Transform.
btTransform ShapeWorldTransform(const Collider& collider, const ColliderNative& native) {
    // An attached collider with no collision object of its own is part of the body's compound
    // shape.
    if (native.attached && native.object == nullptr) {
        // A compound child: the body frame times the child frame.
        Transform& t = native.attached->GetTransform();
        return ToBt(t.Position(), t.Rotation()) * native.localToBody;
    }
    // Triggers riding on a body are where the body put them; static colliders are where their
    // Transform says, even before the world has caught up with a move.
    if (native.attached && native.object && native.inWorld) return native.object->getWorldTransform();
    Transform& t = collider.GetTransform();
    return ToBt(t.Position(), t.Rotation()) * native.shapeOffset;
}
} // namespace

Bounds Collider::GetBounds() const {
    const ColliderNative& n = *_native;
    // Without a usable shape the bounds shrink to a point at the object's position.
    if (!n.shape || !n.shapeValid) return {GetTransform().Position(), {0, 0, 0}};
    btVector3 lo, hi;
    n.shape->getAabb(ShapeWorldTransform(*this, n), lo, hi);
    return Bounds::FromMinMax(ToGlm(lo), ToGlm(hi));
}

bool Collider::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance) const {
    // Writing the test as !(maxDistance > 0) also rejects NaN. A near-zero direction is refused
    // because it could not be normalised below.
    if (!Math::IsFinite(origin) || !Math::IsFinite(direction) || glm::length(direction) < 1e-12f || !(maxDistance > 0))
        return false;
    const ColliderNative& n = *_native;
    if (!n.shape || !n.shapeValid) return false;
    // The cap keeps the end point finite when the caller passes infinity.
    const float length = std::min(maxDistance, 1e5f);
    const btVector3 from = ToBt(origin), to = ToBt(origin + glm::normalize(direction) * length);
    const btTransform frame = ShapeWorldTransform(*this, n);
    // A temporary object carries the shape and frame into Bullet's single-object ray test, so the
    // query needs no world and no other collider can be hit.
    btCollisionObject probe;
    probe.setCollisionShape(n.shape.get());
    probe.setWorldTransform(frame);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                    &probe, n.shape.get(), frame, result);
    if (!result.hasHit()) return false;
    hit.point = ToGlm(from.lerp(to, result.m_closestHitFraction));
    hit.normal = glm::normalize(ToGlm(result.m_hitNormalWorld));
    // The hit fraction is relative to the capped length: a fraction of 0.25 on a 100 unit ray
    // gives a distance of 25.
    hit.distance = result.m_closestHitFraction * length;
    hit.collider = const_cast<Collider*>(this);
    hit.rigidbody = n.attached;
    hit.triangleIndex = -1;
    return true;
}

Vector3 Collider::ClosestPoint(const Vector3& point) const {
    if (!Math::IsFinite(point)) return point;
    const ColliderNative& n = *_native;
    if (!n.shape || !n.shapeValid) return point;
    const btTransform frame = ShapeWorldTransform(*this, n);
    // The frame holds no scale, so the local point is still in world-sized units. The cases below
    // therefore scale the described sizes by builtScale, or read them from the built shape.
    const Vector3 local = ToGlm(frame.invXform(ToBt(point)));
    const ColliderShape desc = Shape();
    const Vector3 s = n.builtScale;
    Vector3 result = local;
    switch (desc.kind) {
    case ColliderShape::Kind::Box: {
        const Vector3 h = glm::abs(desc.halfExtents * s);
        // Clamping leaves an inside point alone: with half extents of 1, (3, 0.5, 0) becomes (1,
        // 0.5, 0).
        result = glm::clamp(local, -h, h);
        break;
    }
    case ColliderShape::Kind::Sphere: {
        // A sphere cannot stretch unevenly, so the largest scale axis sets the radius.
        const float r = desc.radius * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
        const float d = glm::length(local);
        if (d > r) result = local * (r / d);
        break;
    }
    case ColliderShape::Kind::Capsule: {
        const auto* capsule = static_cast<const btCapsuleShape*>(n.shape.get());
        const float r = capsule->getRadius();
        const float half = capsule->getHalfHeight();
        const int axis = capsule->getUpAxis();
        Vector3 onAxis{0, 0, 0};
        // Finds the nearest point on the capsule's core segment; the surface is then one radius
        // from it. With radius 0.5 along y, local (2, 0, 0) gives (0, 0, 0) on the axis and (0.5,
        // 0, 0) as the result.
        onAxis[axis] = std::clamp(local[axis], -half, half);
        const Vector3 off = local - onAxis;
        const float d = glm::length(off);
        result = d > r ? onAxis + off * (r / d) : local;
        break;
    }
    case ColliderShape::Kind::ConvexMesh: {
        // The query point becomes a sphere of zero radius and margin, so GJK measures the distance
        // from the hull to the point itself.
        btSphereShape pointShape(0);
        pointShape.setMargin(0);
        btVoronoiSimplexSolver simplex;
        btGjkPairDetector gjk(static_cast<const btConvexShape*>(n.shape.get()), &pointShape, &simplex, nullptr);
        btGjkPairDetector::ClosestPointInput input;
        input.m_transformA.setIdentity();
        input.m_transformB.setIdentity();
        input.m_transformB.setOrigin(ToBt(local));
        btPointCollector output;
        gjk.getClosestPoints(input, output, nullptr);
        // The reported point lies on the point sphere, so stepping along the normal by the
        // distance reaches the hull. With no result, or when the point is inside, the point itself
        // stays the answer.
        if (output.m_hasResult && output.m_distance > 0)
            result = ToGlm(output.m_pointInWorld + output.m_normalOnBInWorld * output.m_distance);
        break;
    }
    case ColliderShape::Kind::Mesh: {
        if (!desc.mesh) break;
        const CollisionMesh& mesh = *desc.mesh;
        float best = INFINITY;
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const Vector3 a = mesh.vertices[mesh.indices[i]] * s, b = mesh.vertices[mesh.indices[i + 1]] * s,
                          c = mesh.vertices[mesh.indices[i + 2]] * s;
            const Vector3 q = Geometry::ClosestPointOnTriangle(local, a, b, c);
            // Squared distances order the triangles just as well and save a square root.
            const float d = glm::dot(q - local, q - local);
            if (d < best) {
                best = d;
                result = q;
            }
        }
        break;
    }
    case ColliderShape::Kind::Heightfield: {
        // Straight above or below the point, on the surface, clamped into the grid.
        const Vector3 corner = ToGlm(n.shapeOffset.getOrigin());
        const Vector3 size = desc.size * s;
        Vector3 p = local + corner;
        p.x = std::clamp(p.x, 0.0f, size.x);
        p.z = std::clamp(p.z, 0.0f, size.z);
        p.y = Geometry::HeightfieldHeight(*desc.heights, desc.resolution, size, p.x, p.z);
        result = p - corner;
        break;
    }
    case ColliderShape::Kind::None: break;
    }
    return ToGlm(frame(ToBt(result)));
}

} // namespace Engine
