#pragma once
// Private to engine/physics: the Bullet world behind a PhysicsWorld and the steps of its frame.
// Each group of members is defined in the file named above it.
#include "engine/core/GameObject.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsNative.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace Engine::PhysicsDetail {

inline std::uint64_t KeyOf(const Object& o) { return (std::uint64_t(o.InstanceSlot()) << 32) | o.Generation(); }

inline void EraseValue(auto& vector, auto value) {
    auto it = std::find(vector.begin(), vector.end(), value);
    if (it != vector.end()) vector.erase(it);
}

// World pose of a collider's shape frame from its own Transform.
inline btTransform ColliderFrame(const Collider& c, const ColliderNative& n) {
    const Transform& t = c.GetTransform();
    return ToBt(t.Position(), t.Rotation()) * n.shapeOffset;
}

// One side's view of a contact point gathered after the step.
struct RawContact {
    std::uint64_t keyA, keyB;
    Collider* a;
    Collider* b;
    Vector3 point;
    Vector3 normal; // from b towards a
    float separation;
    float impulse;
    Vector3 relativeVelocity; // b's minus a's
    std::uint32_t order;
};

struct PairRecord {
    std::uint64_t keyA, keyB;
    Ref<Collider> a, b;
    bool trigger = false;
    std::uint32_t first = 0, count = 0; // a-view points; the b-view follows
    Vector3 impulse{0, 0, 0};           // on a
    Vector3 relativeVelocity{0, 0, 0};  // b's minus a's
    bool operator<(const PairRecord& o) const { return keyA != o.keyA ? keyA < o.keyA : keyB < o.keyB; }
};

struct WorldNative;

struct Filter : btOverlapFilterCallback {
    const WorldNative* native = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct WorldNative {
    explicit WorldNative(PhysicsWorld& w)
        : owner(w), config(PoolSizes()), dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
        filter.native = this;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setForceUpdateAllAabbs(false);
        // Room for a busy scene's contacts up front: a pile-up mid-ride then grows nothing.
        raw.reserve(256);
        pairs.reserve(64);
        previous.reserve(64);
        points.reserve(512);
    }

    // The collider behind one side of a contact or query hit.
    static Collider* ColliderAt(const Proxy* proxy, int childIndex) {
        if (!proxy) return nullptr;
        if (proxy->kind != ProxyKind::Body) return proxy->collider;
        const auto& children = proxy->body->_native->children;
        if (children.empty()) return nullptr;
        if (childIndex < 0 || childIndex >= static_cast<int>(children.size())) return children.front();
        return children[static_cast<std::size_t>(childIndex)];
    }

    bool Allowed(const Proxy& a, const Proxy& b) const {
        if (!a.moving && !b.moving) return false;
        if (a.body && a.body == b.body) return false;
        if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic) return false;
        if (a.kind == ProxyKind::Body && a.body->_native->children.empty()) return false;
        if (b.kind == ProxyKind::Body && b.body->_native->children.empty()) return false;
        if (!((owner._layerMasks[static_cast<std::size_t>(a.layer)] >> b.layer) & 1u)) return false;
        if (a.trigger && !(a.triggerLayers & b.layerBits)) return false;
        if (b.trigger && !(b.triggerLayers & a.layerBits)) return false;
        if (!ignored.empty() && AllIgnored(a, b)) return false;
        return true;
    }

    template <typename F>
    static void ForEachCollider(const Proxy& p, F&& f) {
        if (p.kind == ProxyKind::Body)
            for (Collider* c : p.body->_native->children) f(c);
        else if (p.collider) f(p.collider);
    }

    bool IsIgnored(const Collider& a, const Collider& b) const {
        std::uint64_t ka = KeyOf(a), kb = KeyOf(b);
        if (ka > kb) std::swap(ka, kb);
        return std::binary_search(ignored.begin(), ignored.end(), std::make_pair(ka, kb));
    }

    bool AllIgnored(const Proxy& a, const Proxy& b) const {
        bool all = true, any = false;
        ForEachCollider(a, [&](Collider* ca) {
            ForEachCollider(b, [&](Collider* cb) {
                any = true;
                if (!IsIgnored(*ca, *cb)) all = false;
            });
        });
        return any && all;
    }

    // Drops the pairs an object is in, so they are admitted again under the current rules.
    void Forget(btCollisionObject* object) {
        if (object && object->getBroadphaseHandle())
            world.getPairCache()->cleanProxyFromPairs(object->getBroadphaseHandle(), &dispatcher);
    }

    // PhysicsWorld.cpp
    void DropConstraint(Joint& joint);
    // Constraints hold their bodies: take out those on this body while it changes.
    void DetachJoints(const Rigidbody& body);

    // PhysicsBuild.cpp: brings the Bullet objects up to date with the components.
    void Rebuild();
    void BuildColliders();
    void BuildBody(Rigidbody& body);
    void BuildJoints();
    void ParkIdleBodies();
    void OrderWrites();

    // PhysicsStep.cpp
    // Rebuild, noting that the standalone colliders may have changed.
    void Refresh() {
        if (dirty) standaloneStale = true;
        Rebuild();
    }
    void SyncIn(float dt);
    void SyncColliders();
    // The colliders with an object of their own in the world, in registration order, with what
    // SyncColliders compares: walked before every query, so kept flat.
    struct Standalone {
        Collider* collider;
        ColliderNative* native;
        const GameObject* object;
        int layer;
    };
    std::vector<Standalone> standalone;
    bool standaloneStale = true;
    std::uint64_t syncedChanges = 0; // Transform::Changes() at the last SyncColliders
    void GatherStandalone();
    void SweepFastBodies();
    void KeepAboveGround();
    // The heightfields KeepAboveGround looks at, kept between steps so that a step allocates nothing.
    struct GroundTile {
        const Collider* collider;
        const ColliderNative* native;
        btTransform frame; // the grid's corner at height 0
        Vector3 size;
        int resolution;
        std::uint32_t frameVersion; // of the Transform the frame was taken from
    };
    std::vector<GroundTile> grounds;
    void SyncOut();
    void PrepareForQuery();

    // PhysicsContacts.cpp
    static bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                               const btCollisionObjectWrapper* w1, int part1, int index1);
    void GatherContacts();
    void DispatchContacts();

    // Bullet's pools are made and threaded through up front; its 4,096 contact manifolds alone
    // are 3.6 MB. A busy ride has about 50 manifolds and 70 pair algorithms at once: these
    // leave room for ten times that before Bullet falls back to the heap.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
        return info;
    }

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    Filter filter;

    std::vector<Collider*> colliders;
    std::vector<Collider*> pending;
    std::vector<Collider*> changing; // BuildColliders' working copy of pending
    std::vector<Rigidbody*> bodies;
    std::vector<Rigidbody*> writeOrder; // bodies in the world, shallowest first
    std::vector<int> writeDepths;       // their depths in the hierarchy, beside them
    std::vector<btTransform> childFrames; // BuildBody's scratch, kept for its capacity
    std::vector<Joint*> joints;
    bool dirty = false;
    std::uint64_t serials = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ignored; // sorted

    std::vector<RawContact> raw;
    std::vector<PairRecord> pairs;
    std::vector<PairRecord> previous;
    std::vector<ContactPoint> points;
};

} // namespace Engine::PhysicsDetail
