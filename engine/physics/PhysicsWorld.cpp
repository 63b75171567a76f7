// The world's lifetime, settings and the components' registration. Building the Bullet objects,
// stepping, contacts and queries each have a file of their own over detail/WorldNative.h.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Joint.h"
#include "engine/physics/detail/WorldNative.h"

#include <algorithm>

namespace Engine {
using namespace PhysicsDetail;

namespace PhysicsDetail {

// An object without a Proxy is let through against anything; for the rest Allowed decides. Bullet
// asks when two bounding boxes start to overlap and then keeps the pair, so a later change of
// rules has to go through Forget to take effect.
bool Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const Proxy* a = ProxyOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const Proxy* b = ProxyOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;
    return native->Allowed(*a, *b);
}

// Bullet's world holds the constraint by raw pointer, so it is taken out before the reset frees
// it. Does nothing when none is built. The dirty flag is left to the caller, who knows whether the
// joint should be built again.
void WorldNative::DropConstraint(Joint& joint) {
    if (joint._native->constraint) world.removeConstraint(joint._native->constraint.get());
    joint._native->constraint.reset();
}

// Covers both ends: joints on the body's own object and joints connected to it. They stay
// registered and are marked dirty, so only the Bullet constraint goes, which would otherwise refer
// to a body that has left the world.
void WorldNative::DetachJoints(const Rigidbody& body) {
    for (Joint* j : joints) {
        if (j->_native->constraint && (&j->GetGameObject() == &body.GetGameObject() || j->ConnectedBody() == &body)) {
            DropConstraint(*j);
            j->_native->dirty = true;
        }
    }
}

} // namespace PhysicsDetail

PhysicsWorld::PhysicsWorld(PhysicsSettings settings)
    : _settings(settings), _defaultMaterial(std::make_shared<PhysicMaterial>()), _native(std::make_unique<WorldNative>(*this)) {
    _layerMasks.fill(Layers::Everything);
    // This is a single global in Bullet, shared by all worlds in the process, so the callback
    // cannot rely on which world set it last.
    gContactAddedCallback = &PhysicsDetail::WorldNative::OnContactAdded;
    _native->world.setGravity(ToBt(_settings.gravity));
    // Zero or negative settings still give one iteration.
    _native->world.getSolverInfo().m_numIterations = std::max(1, _settings.solverIterations);
    // Split impulses keep deep contacts from adding energy at 60 m/s.
    _native->world.getSolverInfo().m_splitImpulse = 1;
}

// Components can outlive the world, so each is cut loose here: with _world null, their own
// destructors no longer call back. Constraints go first because they refer to bodies. The Remove
// methods are not used, since they erase from the lists being walked.
PhysicsWorld::~PhysicsWorld() {
    auto& n = *_native;
    for (Joint* j : n.joints) {
        n.DropConstraint(*j);
        j->_world = nullptr;
    }
    for (Collider* c : n.colliders) {
        if (c->_native->inWorld) n.world.removeCollisionObject(c->_native->object.get());
        c->_native->inWorld = false;
        c->_native->attached = nullptr;
        c->_world = nullptr;
    }
    for (Rigidbody* b : n.bodies) {
        if (b->_native->inWorld) n.world.removeRigidBody(b->_native->body.get());
        b->_native->inWorld = false;
        b->_native->children.clear();
        b->_native->triggers.clear();
        b->_world = nullptr;
    }
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    if (!Math::IsFinite(gravity)) {
        Log::Warning("[Physics] Gravity must be finite; ignored");
        return;
    }
    // Kept in both places: Gravity() answers from the settings, while Bullet has its own copy.
    _settings.gravity = gravity;
    _native->world.setGravity(ToBt(gravity));
}

// Both directions are written, which keeps the matrix symmetric. Turning off layers 2 and 5 clears
// bit 5 in mask 2 (0xffffffdf) and bit 2 in mask 5 (0xfffffffb).
void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || b < 0 || a >= Layers::Count || b >= Layers::Count) {
        Log::Warning("[Physics] Layer pair ({}, {}) is outside 0..31; ignored", a, b);
        return;
    }
    // Spares the walk over all objects when nothing changes. The range check has to come first,
    // because an invalid pair also reads as false here.
    if (GetLayerCollision(a, b) == collide) return;
    auto set = [&](int x, int y) {
        if (collide) _layerMasks[std::size_t(x)] |= 1u << y;
        else _layerMasks[std::size_t(x)] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    // Existing pairs were admitted under the old matrix.
    auto& n = *_native;
    btCollisionObjectArray& objects = n.world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const Proxy* p = ProxyOf(objects[i]);
        if (p && (p->layer == a || p->layer == b)) n.Forget(objects[i]);
    }
}

// A layer out of range collides with nothing, in line with the empty mask LayerCollisionMask gives
// for it.
bool PhysicsWorld::GetLayerCollision(int a, int b) const {
    if (a < 0 || b < 0 || a >= Layers::Count || b >= Layers::Count) return false;
    return (_layerMasks[std::size_t(a)] >> b) & 1u;
}

std::uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
    return layer >= 0 && layer < Layers::Count ? _layerMasks[std::size_t(layer)] : 0u;
}

void PhysicsWorld::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
    auto& n = *_native;
    std::uint64_t ka = KeyOf(a), kb = KeyOf(b);
    // The smaller key goes first, so (a, b) and (b, a) share one entry: keys 9 and 4 are stored as
    // (4, 9).
    if (ka > kb) std::swap(ka, kb);
    const auto key = std::make_pair(ka, kb);
    auto it = std::lower_bound(n.ignored.begin(), n.ignored.end(), key);
    const bool present = it != n.ignored.end() && *it == key;
    // Inserting at the lower bound keeps the list sorted, which the binary search depends on. A
    // call that changes nothing returns before any pairs are dropped.
    if (ignore && !present) n.ignored.insert(it, key);
    else if (!ignore && present) n.ignored.erase(it);
    else return;
    // A collider may be in the world as its own object or through the body it is attached to, so
    // pairs of both are forgotten.
    for (const Collider* c : {&a, &b}) {
        if (c->_native->object && c->_native->inWorld) n.Forget(c->_native->object.get());
        if (Rigidbody* body = c->_native->attached; body && body->_native->inWorld) n.Forget(body->_native->body.get());
    }
}

bool PhysicsWorld::IsCollisionIgnored(const Collider& a, const Collider& b) const { return _native->IsIgnored(a, b); }

std::span<Rigidbody* const> PhysicsWorld::Bodies() const { return _native->bodies; }

// Counts bodies that are in Bullet's world now. One that was just added waits for the next build,
// so this can be less than Bodies().size().
int PhysicsWorld::BodyCount() const {
    int count = 0;
    for (Rigidbody* b : _native->bodies) count += b->_native->inWorld ? 1 : 0;
    return count;
}

int PhysicsWorld::CollisionObjectCount() const { return _native->world.getNumCollisionObjects(); }

// ---- registration -------------------------------------------------------------------------

void PhysicsWorld::Reserve(std::size_t moreColliders, std::size_t moreBodies) {
    auto& n = *_native;
    // Counted from the current size: with 40 registered, asking for 10 more makes room for 50, and
    // asking again before any are added changes nothing.
    const std::size_t colliders = n.colliders.size() + moreColliders;
    // pending and its working copy can each hold every collider at once.
    n.colliders.reserve(colliders);
    n.pending.reserve(colliders);
    n.changing.reserve(colliders);
    const std::size_t bodies = n.bodies.size() + moreBodies;
    n.bodies.reserve(bodies);
    n.writeOrder.reserve(bodies);
    n.writeDepths.reserve(bodies);
}

// Only registers and queues; the Bullet object is made later, when the dirty flag is acted on. A
// second call for the same world is ignored, so the lists hold no duplicates.
void PhysicsWorld::AddCollider(Collider& collider) {
    if (collider._world == this) return;
    collider._world = this;
    // Contacts are ordered by these numbers, so the dispatch order depends only on the scene.
    collider._native->serial = ++_native->serials;
    _native->colliders.push_back(&collider);
    _native->pending.push_back(&collider);
    _native->dirty = true;
}

// Also takes the collider out of the pending queue, since it may be destroyed right after this. An
// attached body is marked dirty because its shape was built with this collider in it.
void PhysicsWorld::RemoveCollider(Collider& collider) {
    if (collider._world != this) return;
    auto& n = *_native;
    ColliderNative& cn = *collider._native;
    if (cn.inWorld) n.world.removeCollisionObject(cn.object.get());
    cn.inWorld = false;
    if (Rigidbody* body = cn.attached) {
        EraseValue(body->_native->children, &collider);
        EraseValue(body->_native->triggers, &collider);
        body->_native->dirty = true;
        n.dirty = true;
    }
    cn.attached = nullptr;
    EraseValue(n.colliders, &collider);
    EraseValue(n.pending, &collider);
    n.standaloneStale = true;
    collider._world = nullptr;
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
    if (collider._world != this) return;
    auto& n = *_native;
    // The search keeps each collider in the queue at most once, which is what makes the room set
    // aside in Reserve enough.
    if (std::find(n.pending.begin(), n.pending.end(), &collider) == n.pending.end()) n.pending.push_back(&collider);
    n.dirty = true;
}

// The Bullet body is not put into the world here; inWorld stays false until the build that the
// dirty flag asks for.
void PhysicsWorld::AddBody(Rigidbody& body) {
    if (body._world == this) return;
    auto& n = *_native;
    body._world = this;
    body._native->dirty = true;
    n.bodies.push_back(&body);
    // Colliders below it may now belong to it.
    for (Collider* c : n.colliders)
        if (&c->GetGameObject() == &body.GetGameObject() || c->GetGameObject().IsChildOf(body.GetGameObject()))
            ColliderChanged(*c);
    n.dirty = true;
}

// The order matters: joints let go while the body is still whole, then it leaves Bullet's world,
// then its colliders are queued to find a new owner. ColliderChanged does not touch the two lists
// being walked, so they are cleared afterwards.
void PhysicsWorld::RemoveBody(Rigidbody& body) {
    if (body._world != this) return;
    auto& n = *_native;
    BodyNative& bn = *body._native;
    n.DetachJoints(body);
    if (bn.inWorld) n.world.removeRigidBody(bn.body.get());
    bn.inWorld = false;
    body._world = nullptr; // before re-resolving, so the colliders do not find it again
    for (Collider* c : bn.children) {
        c->_native->attached = nullptr;
        ColliderChanged(*c);
    }
    for (Collider* c : bn.triggers) {
        c->_native->attached = nullptr;
        ColliderChanged(*c);
    }
    bn.children.clear();
    bn.triggers.clear();
    n.standaloneStale = true; // its triggers stand alone until rebuilt
    EraseValue(n.bodies, &body);
    // This also runs from the Rigidbody destructor, so the write order must not keep the pointer
    // either.
    EraseValue(n.writeOrder, &body);
    n.dirty = true;
}

// The body's flag says which one to rebuild, the world's flag that there is anything to do; both
// are needed.
void PhysicsWorld::BodyChanged(Rigidbody& body) {
    if (body._world != this) return;
    body._native->dirty = true;
    _native->dirty = true;
}

void PhysicsWorld::AddJoint(Joint& joint) {
    if (joint._world == this) return;
    joint._world = this;
    joint._native->dirty = true;
    _native->joints.push_back(&joint);
    _native->dirty = true;
}

// The world is not marked dirty: once the constraint is gone, nothing is left to build.
void PhysicsWorld::RemoveJoint(Joint& joint) {
    if (joint._world != this) return;
    _native->DropConstraint(joint);
    EraseValue(_native->joints, &joint);
    joint._world = nullptr;
}

// The old constraint goes at once, so the joint holds nothing until it is rebuilt.
void PhysicsWorld::JointChanged(Joint& joint) {
    if (joint._world != this) return;
    _native->DropConstraint(joint);
    joint._native->dirty = true;
    _native->dirty = true;
}

} // namespace Engine
