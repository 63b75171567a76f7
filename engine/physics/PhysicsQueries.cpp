// Queries: rays, sphere casts and overlaps against the world as the components have it now.
#include "engine/physics/detail/QueryShapes.h"
#include "engine/physics/detail/WorldNative.h"

#include "engine/jobs/JobSystem.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Engine {
using namespace PhysicsDetail;

namespace {

constexpr float MaxQueryDistance = 1e5f; // Bullet's trees lose precision on longer rays

// An explicit Collide wins over the settings, UseGlobal follows them, and any other value leaves
// triggers out.
bool SeesTriggers(QueryTriggerInteraction t, const PhysicsSettings& s) {
    return t == QueryTriggerInteraction::Collide || (t == QueryTriggerInteraction::UseGlobal && s.queriesHitTriggers);
}

// The coarse filter, run before a shape is tested. A body's layerBits join the layers of all its
// children, so passing here does not yet mean that the child being hit is wanted; ColliderPasses
// settles that.
bool ProxyPasses(const btBroadphaseProxy* handle, std::uint32_t mask, bool triggers) {
    const Proxy* p = ProxyOf(static_cast<const btCollisionObject*>(handle->m_clientObject));
    if (!p || (p->layerBits & mask) == 0) return false;
    if (p->kind == ProxyKind::Body && p->body && !p->body->IsActiveAndEnabled()) return false;
    return triggers || !p->trigger;
}

// The exact filter on the collider that was hit. With mask 8, a body with layers 0 and 3 (bits 9)
// passes ProxyPasses, but a hit on its layer 0 child is turned down here.
bool ColliderPasses(const Collider* c, std::uint32_t mask, bool triggers) {
    if (!c) return false;
    if ((Layers::Mask(c->GetGameObject().Layer()) & mask) == 0) return false;
    return triggers || !c->IsTrigger();
}

// The same Bullet field serves two purposes: for a body it is read as the child's index in the
// compound, so no triangle is reported, and for a single collider it is the triangle.
Collider* HitCollider(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info, int& triangle) {
    const Proxy* p = ProxyOf(object);
    if (!p) return nullptr;
    const int index = info ? info->m_triangleIndex : -1;
    triangle = p->kind == ProxyKind::Body ? -1 : (info ? index : -1);
    return WorldNative::ColliderAt(p, p->kind == ProxyKind::Body ? index : -1);
}

struct RayBase : btCollisionWorld::RayResultCallback {
    // The direction may have any length, since it is normalised here; callers must have ruled out
    // a zero one with ValidRay. An infinite maxDistance becomes MaxQueryDistance.
    RayBase(const Vector3& origin, const Vector3& direction, float maxDistance, std::uint32_t layerMask, bool seesTriggers)
        : mask(layerMask), triggers(seesTriggers), length(std::min(maxDistance, MaxQueryDistance)), from(ToBt(origin)),
          to(ToBt(origin + glm::normalize(direction) * length)) {}
    std::uint32_t mask = 0;
    bool triggers = true;
    // Has to be declared before `to`, whose initialiser reads it: members are initialised in the
    // order of declaration.
    float length = 0;
    btVector3 from, to;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(proxy, mask, triggers); }
    // Fills hit from a Bullet result; false when the collider is filtered out.
    bool Read(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace, RaycastHit& hit) const {
        int triangle = -1;
        Collider* c = HitCollider(r.m_collisionObject, r.m_localShapeInfo, triangle);
        if (!ColliderPasses(c, mask, triggers)) return false;
        // Bullet may give the normal in the object's own axes, in which case only the object's
        // rotation is applied.
        const btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.point = ToGlm(from.lerp(to, r.m_hitFraction));
        hit.normal = glm::normalize(ToGlm(normal));
        // The fraction runs from 0 at the start to 1 at the end of the ray, so 0.25 on a ray of
        // length 80 is a distance of 20.
        hit.distance = r.m_hitFraction * length;
        hit.collider = c;
        hit.rigidbody = c->AttachedRigidbody();
        hit.triangleIndex = triangle;
        return true;
    }
};

struct ClosestRay : RayBase {
    using RayBase::RayBase;
    RaycastHit best;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        RaycastHit hit;
        // A filtered hit returns the old fraction, so a collider the caller does not want cannot
        // shorten the ray and hide one behind it.
        if (!Read(r, normalInWorldSpace, hit)) return m_closestHitFraction;
        best = hit;
        // Lowering the fraction makes Bullet discard what lies farther away, so the last hit
        // accepted is the nearest.
        m_closestHitFraction = r.m_hitFraction;
        // hasHit() looks at this pointer, so without it the callers would take every ray for a
        // miss.
        m_collisionObject = r.m_collisionObject;
        return r.m_hitFraction;
    }
};

// Keeps the nearest hits that fit into out, in no particular order; RaycastAll sorts them
// afterwards. Hits are not merged by collider, so one collider may fill several entries.
struct AllRay : RayBase {
    using RayBase::RayBase;
    std::span<RaycastHit> out;
    int count = 0;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        RaycastHit hit;
        if (out.empty() || !Read(r, normalInWorldSpace, hit)) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        if (count < static_cast<int>(out.size())) {
            out[static_cast<std::size_t>(count++)] = hit;
        } else {
            // With the buffer full, a nearer hit replaces the farthest one. If 5 and 9 are held, a
            // hit at 3 pushes out the 9, and one at 12 is dropped.
            auto farthest = std::max_element(out.begin(), out.end(),
                                             [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
            if (hit.distance < farthest->distance) *farthest = hit;
        }
        return m_closestHitFraction; // keep going: we want every hit
    }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    ClosestSweep(const btConvexShape& s, const btTransform& f, const btTransform& t) : shape(s), from(f), to(t) {}
    // Only a reference, so the shape must outlive the sweep; SphereCast keeps both on its stack.
    const btConvexShape& shape;
    btTransform from, to;
    std::uint32_t mask = 0;
    bool triggers = true;
    float length = 0;
    RaycastHit best;
    bool found = false;
    // More than a filter: for a heightfield it performs the sweep itself and then answers false,
    // so results may already arrive through addSingleResult while Bullet is still asking.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ProxyPasses(proxy, mask, triggers)) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object->getCollisionShape()->getShapeType() != TERRAIN_SHAPE_PROXYTYPE) return true;
        // A heightfield is swept here, in its turn, past the triangles out of reach; the world's
        // sweep then passes it by.
        SweepHeightfield(shape, from, to, *object, const_cast<ClosestSweep&>(*this), 0);
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Colliders the sphere starts inside are not hits, as with a ray starting inside.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        int triangle = -1;
        Collider* c = HitCollider(r.m_hitCollisionObject, r.m_localShapeInfo, triangle);
        if (!ColliderPasses(c, mask, triggers)) return m_closestHitFraction;
        const btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Used without a transform, because Bullet gives the point of a convex sweep in world
        // space despite the field's name. The normal may still need turning.
        best.point = ToGlm(r.m_hitPointLocal);
        best.normal = glm::normalize(ToGlm(normal));
        // How far the sphere's centre travels, not the distance to the touching point: a sphere of
        // radius 1 sent straight at a wall 5 away reports 4.
        best.distance = r.m_hitFraction * length;
        best.collider = c;
        best.rigidbody = c->AttachedRigidbody();
        best.triangleIndex = triangle;
        found = true;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

struct OverlapCollect {
    std::uint32_t mask = 0;
    bool triggers = true;
    std::span<Collider*> out;
    int count = 0;
    bool Full() const { return count >= static_cast<int>(out.size()); }
    void Add(const btCollisionObjectWrapper* w0, int i0, const btCollisionObjectWrapper* w1, int i1) {
        // The probe has no proxy, as OverlapSphere sets no user pointer on it, so the side that
        // has one is the object from the world.
        const bool firstIsOther = ProxyOf(w0->getCollisionObject()) != nullptr;
        const Proxy* p = ProxyOf(firstIsOther ? w0->getCollisionObject() : w1->getCollisionObject());
        if (!p) return;
        Collider* c = WorldNative::ColliderAt(p, p->kind == ProxyKind::Body ? (firstIsOther ? i0 : i1) : -1);
        if (!ColliderPasses(c, mask, triggers)) return;
        // Only the filled part is searched; the rest of the span still holds whatever the caller
        // had there.
        const auto used = out.first(static_cast<std::size_t>(count));
        // A body or mesh can touch the probe at many points, but its collider is listed once.
        if (std::find(used.begin(), used.end(), c) != used.end()) return;
        if (count < static_cast<int>(out.size())) out[static_cast<std::size_t>(count++)] = c;
    }
};

// Each contact point of the probe with one object, as the collider it touches; after the first,
// an object of one collider has nothing more to add.
struct ProbeResult final : btManifoldResult {
    ProbeResult(const btCollisionObjectWrapper* probe, const btCollisionObjectWrapper* other, OverlapCollect& c, bool& d)
        : btManifoldResult(probe, other), collect(c), done(d) {}
    OverlapCollect& collect;
    bool& done;
    // Where and how deep the contact is does not matter, so nothing goes into the manifold; the
    // call itself is taken as proof of an overlap.
    void addContactPoint(const btVector3&, const btVector3&, btScalar) override {
        // Bullet may hold the two bodies in the manifold the other way round from the wrappers.
        // Each wrapper is passed on with its own index, and Add works out which side is the probe.
        const bool swapped = m_manifoldPtr->getBody0() != m_body0Wrap->getCollisionObject();
        if (swapped) collect.Add(m_body1Wrap, m_index1, m_body0Wrap, m_index0);
        else collect.Add(m_body0Wrap, m_index0, m_body1Wrap, m_index1);
        done = true;
    }
};

// The probe against each object whose bounds it overlaps, in the broadphase's order. Once the
// results are full nothing more can change them; a heightfield stops handing on triangles at
// the first contact.
struct ProbeVisit final : btDbvt::ICollide {
    ProbeVisit(WorldNative& n, btCollisionObject& p, OverlapCollect& c) : native(n), probe(p), collect(c) {}
    WorldNative& native;
    btCollisionObject& probe;
    OverlapCollect& collect;
    void Process(const btDbvtNode* leaf) override {
        auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object == &probe || collect.Full() || !ProxyPasses(proxy, collect.mask, collect.triggers)) return;
        const btCollisionShape* shape = object->getCollisionShape();
        const Proxy* p = ProxyOf(object);
        // Only an object with a single collider may stop at its first contact; a body's compound
        // can have further children to report.
        const bool single = p && p->kind != ProxyKind::Body;
        bool done = false;
        // Declared outside the branch because shape points into it until processCollision has
        // returned.
        std::optional<TriangleGate> gate;
        if (single && shape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) {
            gate.emplace(*static_cast<const btConcaveShape*>(shape));
            gate->done = &done;
            shape = &*gate;
        }
        btCollisionObjectWrapper ob0(nullptr, probe.getCollisionShape(), &probe, probe.getWorldTransform(), -1, -1);
        btCollisionObjectWrapper ob1(nullptr, shape, object, object->getWorldTransform(), -1, -1);
        btCollisionAlgorithm* algorithm = native.dispatcher.findAlgorithm(&ob0, &ob1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
        if (!algorithm) return;
        ProbeResult result(&ob0, &ob1, collect, done);
        algorithm->processCollision(&ob0, &ob1, native.world.getDispatchInfo(), &result);
        // The algorithm sits in memory owned by the dispatcher, so it is destroyed by hand and its
        // block handed back. Leaving out either step would leak.
        algorithm->~btCollisionAlgorithm();
        native.dispatcher.freeCollisionAlgorithm(algorithm);
    }
};

// Rules out what would spoil the normalisation or the tree walk: values that are not finite and
// directions of almost no length. An infinite maxDistance is let through, since the callers cap
// it.
bool ValidRay(const Vector3& origin, const Vector3& direction, float maxDistance) {
    return Math::IsFinite(origin) && Math::IsFinite(direction) && glm::length(direction) > 1e-12f && !std::isnan(maxDistance) &&
           maxDistance > 0;
}

} // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
    // On a bad ray as on a miss, the caller's hit is left as it was; it is written only together
    // with a true result.
    if (!ValidRay(origin, direction, maxDistance)) return false;
    _native->PrepareForQuery();
    ClosestRay cb(origin, direction, maxDistance, layerMask, SeesTriggers(triggers, _settings));
    _native->world.rayTest(cb.from, cb.to, cb);
    if (!cb.hasHit()) return false;
    hit = cb.best;
    return true;
}

int PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> hits, float maxDistance,
                             std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
    if (hits.empty() || !ValidRay(origin, direction, maxDistance)) return 0;
    _native->PrepareForQuery();
    AllRay cb(origin, direction, maxDistance, layerMask, SeesTriggers(triggers, _settings));
    cb.out = hits;
    _native->world.rayTest(cb.from, cb.to, cb);
    // Bullet reports hits in the order of its tree walk, so they are sorted by distance here.
    // Entries from count onwards are not touched.
    std::sort(hits.begin(), hits.begin() + cb.count,
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    // At most hits.size(), so a full buffer does not tell whether there were more hits.
    return cb.count;
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit, float maxDistance,
                              std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
    if (!ValidRay(origin, direction, maxDistance) || !std::isfinite(radius) || radius <= 0) return false;
    _native->PrepareForQuery();
    const float length = std::min(maxDistance, MaxQueryDistance);
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + glm::normalize(direction) * length));
    ClosestSweep cb(sphere, from, to);
    cb.mask = layerMask;
    cb.triggers = SeesTriggers(triggers, _settings);
    cb.length = length;
    // The final 0 is the penetration Bullet may allow before it reports a touch.
    _native->world.convexSweepTest(&sphere, from, to, cb, 0);
    if (!cb.found) return false;
    hit = cb.best;
    return true;
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results, std::uint32_t layerMask,
                                QueryTriggerInteraction triggers) const {
    if (results.empty() || !Math::IsFinite(center) || !std::isfinite(radius) || radius <= 0) return 0;
    _native->PrepareForQuery();
    btSphereShape sphere(radius);
    // A temporary object that is never added to the world, so there is nothing to remove
    // afterwards.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCollect cb;
    cb.mask = layerMask;
    cb.triggers = SeesTriggers(triggers, _settings);
    cb.out = results;
    // The world's contact test, walking the broadphase with a stack kept between queries.
    btVector3 lo, hi;
    sphere.getAabb(probe.getWorldTransform(), lo, hi);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
    thread_local btNodeStack stack;
    ProbeVisit visit(*_native, probe, cb);
    // Bullet's broadphase keeps its objects in two trees, one for those that moved lately and one
    // for those at rest, so both have to be walked.
    for (const btDbvt& set : _native->broadphase.m_sets) set.collideTVNoStackAlloc(set.m_root, bounds, stack, visit);
    return cb.count;
}

namespace {

// One closest-hit ray through the broadphase trees with a stack of the calling thread's own, so
// many workers can cast at once (the world's own ray walk keeps one shared stack).
struct LeafRay : btDbvt::ICollide {
    LeafRay(ClosestRay& r, const btTransform& f, const btTransform& t) : ray(r), from(f), to(t) {}
    ClosestRay& ray;
    btTransform from, to;
    void Process(const btDbvtNode* leaf) override {
        auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        if (!ray.needsCollision(proxy)) return;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // The ray keeps its closest fraction from leaf to leaf, so a later object counts only if
        // it is nearer. The walk itself still visits the leaves along the full length.
        btCollisionWorld::rayTestSingle(from, to, object, object->getCollisionShape(), object->getWorldTransform(), ray);
    }
};

// Reads the broadphase without bringing the world up to date, so the caller must have done that
// and the world must not change while it runs.
bool RaycastOnWorker(const btDbvtBroadphase& broadphase, const RaycastCommand& c, bool seesTriggers, RaycastHit& hit) {
    // Cleared first, so a bad ray or a miss leaves an empty hit and nothing from an earlier batch.
    hit = RaycastHit{};
    if (!ValidRay(c.origin, c.direction, c.maxDistance)) return false;
    thread_local btAlignedObjectArray<const btDbvtNode*> stack;
    ClosestRay ray(c.origin, c.direction, c.maxDistance, c.layerMask, seesTriggers);
    btVector3 direction = (ray.to - ray.from).normalized();
    btVector3 inverse;
    unsigned int signs[3];
    for (int a = 0; a < 3; ++a) {
        // An axis the ray does not move along would divide by zero, so it gets a very large value
        // instead. The signs tell the box test which side of a box the ray meets first on each
        // axis.
        inverse[a] = direction[a] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[a];
        signs[a] = inverse[a] < 0 ? 1u : 0u;
    }
    // The direction has unit length, so this is the length of the ray, the limit up to which boxes
    // are considered.
    const btScalar lambda = direction.dot(ray.to - ray.from);
    btTransform from, to;
    from.setIdentity();
    from.setOrigin(ray.from);
    to.setIdentity();
    to.setOrigin(ray.to);
    LeafRay leaf(ray, from, to);
    // The box test can widen bounds for a moving box; a ray has no thickness, so both corners are
    // zero.
    const btVector3 zero(0, 0, 0);
    for (const btDbvt& set : broadphase.m_sets)
        set.rayTestInternal(set.m_root, ray.from, ray.to, inverse, signs, lambda, zero, zero, stack, leaf);
    if (!ray.hasHit()) return false;
    hit = ray.best;
    return true;
}

} // namespace

JobHandle PhysicsWorld::ScheduleRaycastBatch(JobSystem& jobs, std::span<const RaycastCommand> commands,
                                             std::span<RaycastHit> hits, int minCommandsPerJob,
                                             const JobHandle& dependsOn) const {
    // Done on the calling thread before anything is scheduled, because the workers only read the
    // world.
    _native->PrepareForQuery();
    // The shorter of the two spans decides, so surplus commands are not cast and surplus hits not
    // written.
    const int n = static_cast<int>(std::min(commands.size(), hits.size()));
    const btDbvtBroadphase* broadphase = &_native->broadphase;
    // The settings are copied, but the broadphase is held by pointer and the commands and hits by
    // span. Those must stay alive, and the world unchanged, until the job is done.
    const PhysicsSettings settings = _settings;
    return jobs.ScheduleParallelFor(
        n, std::max(1, minCommandsPerJob),
        [broadphase, settings, commands, hits](int i) {
            const auto at = static_cast<std::size_t>(i);
            // Each index writes only its own entry in hits, so the workers need no lock.
            RaycastOnWorker(*broadphase, commands[at], SeesTriggers(commands[at].triggers, settings), hits[at]);
        },
        dependsOn);
}

int PhysicsWorld::RaycastBatch(std::span<const RaycastCommand> commands, std::span<RaycastHit> hits) const {
    // Bullet's ray walk shares one stack per world, so the batch runs here, one ray after another.
    int count = 0;
    const std::size_t n = std::min(commands.size(), hits.size());
    for (std::size_t i = 0; i < n; ++i) {
        const RaycastCommand& c = commands[i];
        hits[i] = RaycastHit{};
        // The return value counts the rays that hit something, and the hit for command i is at
        // index i either way.
        if (Raycast(c.origin, c.direction, hits[i], c.maxDistance, c.layerMask, c.triggers)) ++count;
        else hits[i] = RaycastHit{};
    }
    return count;
}

Vector3 PhysicsWorld::ClosestPoint(const Collider& collider, const Vector3& point) const {
    // The collider answers from its own data, so pending changes to its shape or pose have to be
    // applied first.
    _native->PrepareForQuery();
    return collider.ClosestPoint(point);
}

} // namespace Engine
