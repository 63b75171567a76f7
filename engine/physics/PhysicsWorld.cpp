#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Joint.h"
#include "engine/physics/detail/PhysicsNative.h"
#include "engine/physics/detail/ShapeBuilder.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

namespace Engine {
using namespace PhysicsDetail;

namespace PhysicsDetail {

std::uint64_t KeyOf(const Object& o) { return (std::uint64_t(o.InstanceSlot()) << 32) | o.Generation(); }

bool IsConcave(int shapeType) {
    return shapeType == TERRAIN_SHAPE_PROXYTYPE || shapeType == TRIANGLE_MESH_SHAPE_PROXYTYPE;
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

struct Filter : btOverlapFilterCallback {
    const WorldNative* native = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct WorldNative {
    explicit WorldNative(PhysicsWorld& w)
        : owner(w), dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
        filter.native = this;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setForceUpdateAllAabbs(false);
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
    static bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                               const btCollisionObjectWrapper* w1, int part1, int index1);

    bool Allowed(const Proxy& a, const Proxy& b) const {
        if (!a.moving && !b.moving) return false;
        if (a.body && a.body == b.body) return false;
        if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic) return false;
        if (a.kind == ProxyKind::Body && a.body->_native->children.empty()) return false;
        if (b.kind == ProxyKind::Body && b.body->_native->children.empty()) return false;
        if (!((owner._layerMasks[static_cast<std::size_t>(a.layer)] >> b.layer) & 1u)) return false;
        if (!ignored.empty() && AllIgnored(a, b)) return false;
        return true;
    }

    template <typename F>
    static void ForEachCollider(const Proxy& p, F&& f) {
        if (p.kind == ProxyKind::Body)
            for (Collider* c : p.body->_native->children) f(c);
        else if (p.collider)
            f(p.collider);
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

    void Forget(btCollisionObject* object) {
        if (object && object->getBroadphaseHandle())
            world.getPairCache()->cleanProxyFromPairs(object->getBroadphaseHandle(), &dispatcher);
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
    std::vector<Rigidbody*> bodies;
    std::vector<Rigidbody*> writeOrder; // bodies in the world, shallowest first
    std::vector<Joint*> joints;
    bool dirty = false;
    std::uint64_t serials = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ignored; // sorted

    std::vector<RawContact> raw;
    std::vector<PairRecord> pairs;
    std::vector<PairRecord> previous;
    std::vector<ContactPoint> points;
};

bool Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const Proxy* a = ProxyOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const Proxy* b = ProxyOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;
    return native->Allowed(*a, *b);
}

namespace {

const PhysicMaterial& MaterialOf(const Collider* c, const PhysicsWorld& world) {
    if (c && c->SharedMaterial()) return *c->SharedMaterial();
    return *world.DefaultMaterial();
}

Vector3 VelocityAt(const btCollisionObject* object, const btVector3& point) {
    const btRigidBody* body = btRigidBody::upcast(object);
    if (!body) return {0, 0, 0};
    return ToGlm(body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition()));
}

} // namespace

// Combines the two materials of a fresh contact, smooths terrain seams and lets the game adjust it.
bool WorldNative::OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                    const btCollisionObjectWrapper* w1, int part1, int index1) {
    if (IsConcave(w0->getCollisionObject()->getCollisionShape()->getShapeType()))
        btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
    else if (IsConcave(w1->getCollisionObject()->getCollisionShape()->getShapeType()))
        btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);

    const Proxy* p0 = ProxyOf(w0->getCollisionObject());
    const Proxy* p1 = ProxyOf(w1->getCollisionObject());
    if (!p0 || !p1) return true;
    Collider* c0 = ColliderAt(p0, p0->kind == ProxyKind::Body ? index0 : -1);
    Collider* c1 = ColliderAt(p1, p1->kind == ProxyKind::Body ? index1 : -1);
    PhysicsWorld* world = c0 && c0->_world ? c0->_world : (c1 ? c1->_world : nullptr);
    if (!world) return true;
    const PhysicMaterial& m0 = MaterialOf(c0, *world);
    const PhysicMaterial& m1 = MaterialOf(c1, *world);

    const Vector3 n = ToGlm(cp.m_normalWorldOnB);
    const Vector3 rel = VelocityAt(w0->getCollisionObject(), cp.getPositionWorldOnA()) -
                        VelocityAt(w1->getCollisionObject(), cp.getPositionWorldOnB());
    const Vector3 tangential = rel - n * glm::dot(rel, n);
    const bool sliding = glm::length(tangential) > world->Settings().staticFrictionSpeed;
    const auto frictionMode = PhysicMaterial::PairMode(m0.FrictionCombine(), m1.FrictionCombine());
    const auto bounceMode = PhysicMaterial::PairMode(m0.BounceCombine(), m1.BounceCombine());
    float friction = sliding ? PhysicMaterial::Combine(m0.DynamicFriction(), m1.DynamicFriction(), frictionMode)
                             : PhysicMaterial::Combine(m0.StaticFriction(), m1.StaticFriction(), frictionMode);
    float bounce = PhysicMaterial::Combine(m0.Bounciness(), m1.Bounciness(), bounceMode);

    if (world->_modifier || !world->_modifiers.empty()) {
        ContactModification mod;
        mod.colliderA = c0;
        mod.colliderB = c1;
        mod.point = ToGlm(cp.getPositionWorldOnB());
        mod.normal = n;
        mod.friction = friction;
        mod.bounciness = bounce;
        mod.separation = cp.getDistance();
        mod.modifiable = (c0 && c0->ModifiableContacts()) || (c1 && c1->ModifiableContacts());
        if (world->_modifier) world->_modifier(mod);
        for (const auto& [id, modifier] : world->_modifiers) modifier(mod);
        friction = std::isfinite(mod.friction) ? std::max(0.0f, mod.friction) : friction;
        bounce = std::isfinite(mod.bounciness) ? std::clamp(mod.bounciness, 0.0f, 1.0f) : bounce;
        if (mod.ignore) cp.m_distance1 = 1e30f; // beyond the processing threshold: the solver skips it
    }
    if (c0 && c1 && world->_native->IsIgnored(*c0, *c1)) cp.m_distance1 = 1e30f;
    cp.m_combinedFriction = friction;
    cp.m_combinedRestitution = bounce;
    cp.m_combinedRollingFriction = 0;
    cp.m_combinedSpinningFriction = 0;
    return true;
}

namespace {

// A component on its way out (it or an ancestor was destroyed) receives no more callbacks.
bool Leaving(const Component& c) {
    if (c.IsDestroyRequested()) return true;
    for (const GameObject* o = &c.GetGameObject(); o; o = o->Parent())
        if (o->IsDestroyRequested()) return true;
    return false;
}

bool Usable(const Collider* c) { return c && !Leaving(*c); }

// World pose of a collider's shape frame from its own Transform.
btTransform ColliderFrame(const Collider& c, const ColliderNative& n) {
    const Transform& t = c.GetTransform();
    return ToBt(t.Position(), t.Rotation()) * n.shapeOffset;
}

float ShapeVolume(const btCollisionShape& shape) {
    btVector3 lo, hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 e = hi - lo;
    return std::max(1e-9f, e.x() * e.y() * e.z());
}

} // namespace
} // namespace PhysicsDetail

PhysicsWorld::PhysicsWorld(PhysicsSettings settings)
    : _settings(settings), _defaultMaterial(std::make_shared<PhysicMaterial>()),
      _native(std::make_unique<WorldNative>(*this)) {
    _layerMasks.fill(Layers::Everything);
    gContactAddedCallback = &PhysicsDetail::WorldNative::OnContactAdded;
    _native->world.setGravity(ToBt(_settings.gravity));
    _native->world.getSolverInfo().m_numIterations = std::max(1, _settings.solverIterations);
    // Split impulses keep deep contacts from adding energy at 60 m/s.
    _native->world.getSolverInfo().m_splitImpulse = 1;
}

PhysicsWorld::~PhysicsWorld() {
    auto& n = *_native;
    for (Joint* j : n.joints) {
        if (j->_native->constraint) n.world.removeConstraint(j->_native->constraint.get());
        j->_native->constraint.reset();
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
    _settings.gravity = gravity;
    _native->world.setGravity(ToBt(gravity));
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || b < 0 || a >= Layers::Count || b >= Layers::Count) {
        Log::Warning("[Physics] Layer pair ({}, {}) is outside 0..31; ignored", a, b);
        return;
    }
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
    if (ka > kb) std::swap(ka, kb);
    const auto key = std::make_pair(ka, kb);
    auto it = std::lower_bound(n.ignored.begin(), n.ignored.end(), key);
    const bool present = it != n.ignored.end() && *it == key;
    if (ignore && !present) n.ignored.insert(it, key);
    else if (!ignore && present) n.ignored.erase(it);
    else return;
    for (const Collider* c : {&a, &b}) {
        if (c->_native->object && c->_native->inWorld) n.Forget(c->_native->object.get());
        if (Rigidbody* body = c->_native->attached; body && body->_native->inWorld) n.Forget(body->_native->body.get());
    }
}

bool PhysicsWorld::IsCollisionIgnored(const Collider& a, const Collider& b) const { return _native->IsIgnored(a, b); }

int PhysicsWorld::BodyCount() const {
    int count = 0;
    for (Rigidbody* b : _native->bodies) count += b->_native->inWorld ? 1 : 0;
    return count;
}

int PhysicsWorld::CollisionObjectCount() const { return _native->world.getNumCollisionObjects(); }

// ---- registration -------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& collider) {
    if (collider._world == this) return;
    collider._world = this;
    // Contacts are ordered by these numbers, so the dispatch order depends only on the scene.
    collider._native->serial = ++_native->serials;
    _native->colliders.push_back(&collider);
    _native->pending.push_back(&collider);
    _native->dirty = true;
}

namespace {
void EraseValue(auto& vector, auto value) {
    auto it = std::find(vector.begin(), vector.end(), value);
    if (it != vector.end()) vector.erase(it);
}
} // namespace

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
    collider._world = nullptr;
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
    if (collider._world != this) return;
    auto& n = *_native;
    if (std::find(n.pending.begin(), n.pending.end(), &collider) == n.pending.end()) n.pending.push_back(&collider);
    n.dirty = true;
}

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

void PhysicsWorld::RemoveBody(Rigidbody& body) {
    if (body._world != this) return;
    auto& n = *_native;
    BodyNative& bn = *body._native;
    for (Joint* j : n.joints) {
        if (j->_native->constraint && (&j->GetGameObject() == &body.GetGameObject() || j->ConnectedBody() == &body)) {
            n.world.removeConstraint(j->_native->constraint.get());
            j->_native->constraint.reset();
            j->_native->dirty = true;
        }
    }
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
    EraseValue(n.bodies, &body);
    EraseValue(n.writeOrder, &body);
    n.dirty = true;
}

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

void PhysicsWorld::RemoveJoint(Joint& joint) {
    if (joint._world != this) return;
    if (joint._native->constraint) _native->world.removeConstraint(joint._native->constraint.get());
    joint._native->constraint.reset();
    EraseValue(_native->joints, &joint);
    joint._world = nullptr;
}

void PhysicsWorld::JointChanged(Joint& joint) {
    if (joint._world != this) return;
    if (joint._native->constraint) _native->world.removeConstraint(joint._native->constraint.get());
    joint._native->constraint.reset();
    joint._native->dirty = true;
    _native->dirty = true;
}

// ---- building -----------------------------------------------------------------------------

namespace {

Rigidbody* BodyFor(const Collider& c, const PhysicsWorld& world) {
    for (const GameObject* o = &c.GetGameObject(); o; o = o->Parent())
        if (auto* body = o->GetComponent<Rigidbody>(); body && body->World() == &world) return body;
    return nullptr;
}

// Pose of a collider's shape frame relative to its body's object frame.
btTransform RelativeToBody(const Collider& c, const ColliderNative& cn, const Rigidbody& body) {
    const Transform& bt = body.GetTransform();
    return ToBt(bt.Position(), bt.Rotation()).inverse() * ColliderFrame(c, cn);
}

} // namespace

void PhysicsWorld::Rebuild() {
    auto& n = *_native;
    if (!n.dirty) return;
    n.dirty = false;

    // Colliders whose shape or attachment may have changed.
    std::vector<Collider*> pending;
    pending.swap(n.pending);
    for (Collider* c : pending) {
        ColliderNative& cn = *c->_native;
        if (cn.inWorld) n.world.removeCollisionObject(cn.object.get());
        cn.inWorld = false;
        if (Rigidbody* old = cn.attached) {
            EraseValue(old->_native->children, c);
            EraseValue(old->_native->triggers, c);
            old->_native->dirty = true;
        }
        cn.attached = nullptr;
        const Transform& ct = c->GetTransform();
        if (!Math::IsFinite(ct.Position()) || !Math::IsFinite(ct.Rotation()) || !Math::IsFinite(ct.LossyScale())) {
            Log::WarningOnce("physics.pose", "[Physics] '{}' has a pose that is not finite; it waits outside the world",
                             c->GetGameObject().Name());
            n.pending.push_back(c);
            continue;
        }
        const Vector3 scale = ct.LossyScale();
        if (!cn.shapeBuilt || cn.builtScale != scale) BuildShape(*c, cn, scale);
        if (!cn.shapeValid) continue;
        Rigidbody* body = BodyFor(*c, *this);
        if (body && !c->IsTrigger()) {
            if (!c->IsConvex() && !body->IsKinematic())
                Log::WarningOnce("physics.concave", "[Physics] Concave {} on '{}' cannot move with a dynamic body; "
                                 "it will only collide while the body is kinematic", c->TypeName(),
                                 c->GetGameObject().Name());
            cn.attached = body;
            body->_native->children.push_back(c);
            body->_native->dirty = true;
            continue;
        }
        if (!cn.object) {
            cn.object = std::make_unique<btCollisionObject>();
            cn.object->setUserPointer(&cn.proxy);
        }
        cn.object->setCollisionShape(cn.shape.get());
        int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (c->IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        cn.object->setCollisionFlags(flags);
        cn.proxy.kind = c->IsTrigger() ? ProxyKind::Trigger : ProxyKind::Static;
        cn.proxy.collider = c;
        cn.proxy.body = body;
        cn.proxy.layer = std::clamp(c->GetGameObject().Layer(), 0, Layers::Count - 1);
        cn.proxy.layerBits = 1u << cn.proxy.layer;
        cn.proxy.trigger = c->IsTrigger();
        cn.proxy.moving = body != nullptr;
        cn.proxy.dynamic = body && !body->IsKinematic();
        if (body) {
            cn.attached = body;
            cn.localToBody = RelativeToBody(*c, cn, *body);
            body->_native->triggers.push_back(c);
            const Transform& bt = body->GetTransform();
            cn.object->setWorldTransform(ToBt(bt.Position(), bt.Rotation()) * cn.localToBody);
        } else {
            cn.object->setWorldTransform(ColliderFrame(*c, cn));
        }
        cn.seenVersion = c->GetTransform().Version();
        n.world.addCollisionObject(cn.object.get());
        // Static geometry sleeps: Bullet then skips its bounds every step until we move it.
        if (body) cn.object->setActivationState(DISABLE_DEACTIVATION);
        else cn.object->forceActivationState(ISLAND_SLEEPING);
        cn.inWorld = true;
    }

    for (Rigidbody* body : n.bodies) {
        BodyNative& bn = *body->_native;
        if (!bn.dirty) continue;
        if (!Math::IsFinite(body->GetTransform().Position()) || !Math::IsFinite(body->GetTransform().Rotation())) {
            Log::WarningOnce("physics.pose", "[Physics] '{}' has a pose that is not finite; it waits outside the world",
                             body->GetGameObject().Name());
            if (bn.inWorld) n.world.removeRigidBody(bn.body.get());
            bn.inWorld = false;
            continue;
        }
        bn.dirty = false;
        // Constraints hold the body; take them out while it is rebuilt.
        for (Joint* j : n.joints)
            if (j->_native->constraint && (&j->GetGameObject() == &body->GetGameObject() || j->ConnectedBody() == body)) {
                n.world.removeConstraint(j->_native->constraint.get());
                j->_native->constraint.reset();
                j->_native->dirty = true;
            }
        if (bn.inWorld) n.world.removeRigidBody(bn.body.get());
        bn.inWorld = false;

        // Children relative to the body's object frame, then the centre of mass.
        std::vector<btTransform> frames;
        frames.reserve(bn.children.size());
        Vector3 centroid{0, 0, 0};
        float volume = 0;
        std::uint32_t layerBits = 1u << std::clamp(body->GetGameObject().Layer(), 0, Layers::Count - 1);
        for (Collider* c : bn.children) {
            frames.push_back(RelativeToBody(*c, *c->_native, *body));
            const float v = ShapeVolume(*c->_native->shape);
            centroid += ToGlm(frames.back().getOrigin()) * v;
            volume += v;
            layerBits |= 1u << std::clamp(c->GetGameObject().Layer(), 0, Layers::Count - 1);
        }
        bn.centerOfMass = body->_hasCustomCenterOfMass ? body->_customCenterOfMass
                          : volume > 0                 ? centroid / volume
                                                       : Vector3(0, 0, 0);
        bn.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(bn.children.size()));
        const btTransform toCentre(btQuaternion::getIdentity(), ToBt(-bn.centerOfMass));
        for (std::size_t i = 0; i < bn.children.size(); ++i) {
            bn.children[i]->_native->localToBody = frames[i];
            bn.compound->addChildShape(toCentre * frames[i], bn.children[i]->_native->shape.get());
        }
        btRigidBody& rb = *bn.body;
        rb.setCollisionShape(bn.children.empty() ? static_cast<btCollisionShape*>(&bn.empty) : bn.compound.get());

        int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (body->IsKinematic()) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            rb.setMassProps(0, btVector3(0, 0, 0));
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            btVector3 inertia(1, 1, 1);
            if (!bn.children.empty()) bn.compound->calculateLocalInertia(body->Mass(), inertia);
            rb.setMassProps(body->Mass(), inertia);
        }
        rb.setCollisionFlags(flags);
        rb.updateInertiaTensor();
        body->SetConstraints(body->Constraints());

        if (body->DetectionMode() == CollisionDetectionMode::Continuous && !bn.children.empty()) {
            btVector3 lo, hi;
            bn.compound->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 e = (hi - lo) * 0.5f;
            const float smallest = std::min({e.x(), e.y(), e.z()});
            rb.setCcdMotionThreshold(smallest * 0.5f);
            rb.setCcdSweptSphereRadius(smallest * 0.8f);
        } else {
            rb.setCcdMotionThreshold(0);
        }

        const Transform& t = body->GetTransform();
        const btTransform pose = ToBt(t.Position(), t.Rotation()) * ObjectToBody(bn);
        rb.setWorldTransform(pose);
        rb.setInterpolationWorldTransform(pose);
        bn.seenVersion = t.Version();
        body->_currentPose = body->_previousPose = {t.Position(), t.Rotation()};

        bn.proxy.layer = std::clamp(body->GetGameObject().Layer(), 0, Layers::Count - 1);
        bn.proxy.layerBits = layerBits;
        bn.proxy.moving = true;
        bn.proxy.dynamic = !body->IsKinematic();
        bn.proxy.trigger = false;
        for (Collider* c : bn.triggers) c->_native->proxy.dynamic = !body->IsKinematic();

        n.world.addRigidBody(&rb);
        rb.setGravity(body->UseGravity() && !body->IsKinematic() ? ToBt(_settings.gravity) : btVector3(0, 0, 0));
        if (body->IsKinematic() || !body->SleepingAllowed()) rb.setActivationState(DISABLE_DEACTIVATION);
        else rb.activate(true);
        bn.inWorld = true;
    }

    for (Joint* j : n.joints) {
        JointNative& jn = *j->_native;
        if (!jn.dirty || jn.constraint) continue;
        auto* own = j->GetGameObject().GetComponent<Rigidbody>();
        Rigidbody* other = j->ConnectedBody();
        if (!own || !own->_native->inWorld || (other && !other->_native->inWorld)) continue;
        jn.dirty = false;
        // The joint frame: x along the axis, y along the swing axis where there is one.
        Vector3 x = glm::length(j->Axis()) > 1e-6f ? glm::normalize(j->Axis()) : Vector3(1, 0, 0);
        Vector3 y{0, 1, 0};
        if (auto* cj = dynamic_cast<CharacterJoint*>(j)) y = cj->SwingAxis();
        y = y - x * glm::dot(x, y);
        if (glm::length(y) < 1e-4f) y = std::abs(x.y) < 0.9f ? glm::cross(Vector3(0, 1, 0), x) : glm::cross(Vector3(1, 0, 0), x);
        y = glm::normalize(y);
        const Vector3 z = glm::cross(x, y);
        btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
        const btTransform jointInObject(basis, ToBt(j->Anchor()));
        const btTransform frameA = ObjectToBody(*own->_native).inverse() * jointInObject;
        btRigidBody& rbA = *own->_native->body;
        const btTransform jointWorld = rbA.getWorldTransform() * frameA;
        if (auto* hinge = dynamic_cast<HingeJoint*>(j)) {
            // Bullet's own hinge holds its anchor far better than a six-axis joint with five locks;
            // it turns about its frame's z axis.
            const btMatrix3x3 hingeBasis(y.x, z.x, x.x, y.y, z.y, x.y, y.z, z.z, x.z);
            const btTransform hingeA = ObjectToBody(*own->_native).inverse() * btTransform(hingeBasis, ToBt(j->Anchor()));
            const btTransform hingeWorld = rbA.getWorldTransform() * hingeA;
            std::unique_ptr<btHingeConstraint> h;
            if (other) {
                btRigidBody& rbB = *other->_native->body;
                h = std::make_unique<btHingeConstraint>(rbA, rbB, hingeA, rbB.getWorldTransform().inverse() * hingeWorld);
            } else {
                h = std::make_unique<btHingeConstraint>(rbA, hingeA);
            }
            if (hinge->UseLimits()) h->setLimit(hinge->Limits().min * Math::Deg2Rad, hinge->Limits().max * Math::Deg2Rad);
            n.world.addConstraint(h.get(), !j->EnableCollision());
            jn.constraint = std::move(h);
            continue;
        }
        std::unique_ptr<btGeneric6DofSpring2Constraint> c;
        if (other) {
            btRigidBody& rbB = *other->_native->body;
            c = std::make_unique<btGeneric6DofSpring2Constraint>(rbA, rbB, frameA,
                                                                 rbB.getWorldTransform().inverse() * jointWorld);
        } else {
            c = std::make_unique<btGeneric6DofSpring2Constraint>(rbA, frameA);
        }
        c->setLinearLowerLimit(btVector3(0, 0, 0));
        c->setLinearUpperLimit(btVector3(0, 0, 0));
        const float d = Math::Deg2Rad;
        if (auto* hinge = dynamic_cast<HingeJoint*>(j)) {
            const float lo = hinge->UseLimits() ? hinge->Limits().min * d : 1.0f;
            const float hi = hinge->UseLimits() ? hinge->Limits().max * d : -1.0f; // lo > hi: free
            c->setAngularLowerLimit(btVector3(lo, 0, 0));
            c->setAngularUpperLimit(btVector3(hi, 0, 0));
        } else if (auto* cj = dynamic_cast<CharacterJoint*>(j)) {
            c->setAngularLowerLimit(btVector3(cj->LowTwistLimit() * d, -cj->Swing1Limit() * d, -cj->Swing2Limit() * d));
            c->setAngularUpperLimit(btVector3(cj->HighTwistLimit() * d, cj->Swing1Limit() * d, cj->Swing2Limit() * d));
        } else {
            c->setAngularLowerLimit(btVector3(0, 0, 0));
            c->setAngularUpperLimit(btVector3(0, 0, 0));
        }
        for (int axis = 0; axis < 6; ++axis) {
            c->setParam(BT_CONSTRAINT_STOP_ERP, 0.9f, axis);
            c->setParam(BT_CONSTRAINT_ERP, 0.9f, axis);
            c->setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, axis);
        }
        n.world.addConstraint(c.get(), !j->EnableCollision());
        jn.constraint = std::move(c);
    }
    if (!n.pending.empty()) n.dirty = true;
    for (Rigidbody* body : n.bodies)
        if (body->_native->dirty) n.dirty = true;

    n.writeOrder.clear();
    for (Rigidbody* body : n.bodies)
        if (body->_native->inWorld) n.writeOrder.push_back(body);
    auto depth = [](const Rigidbody* b) {
        int d = 0;
        for (const GameObject* o = b->GetGameObject().Parent(); o; o = o->Parent()) ++d;
        return d;
    };
    std::stable_sort(n.writeOrder.begin(), n.writeOrder.end(),
                     [&](const Rigidbody* a, const Rigidbody* b) { return depth(a) < depth(b); });
}

// ---- stepping -----------------------------------------------------------------------------

namespace {
// The first solid object a fast body's sphere meets on its way, moving into it.
// The body's own shapes start most steps touching the snow they slide on: their sweeps stop only
// motion that goes into a surface at more than 30 degrees.
constexpr btScalar GrazingCosine = 0.5f;

struct SweepBack : btCollisionWorld::ClosestConvexResultCallback {
    // grazing: the cosine between the motion and the surface, below which a hit is left alone.
    SweepBack(const WorldNative& native, const btRigidBody& body, const btVector3& motion, btScalar grazing = 0)
        : ClosestConvexResultCallback(btVector3(0, 0, 0), motion), _native(native), _body(body), _motion(motion),
          _grazing(grazing) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == &_body || !other->hasContactResponse()) return false;
        const Proxy* a = ProxyOf(&_body);
        const Proxy* b = ProxyOf(other);
        return a && b && _native.Allowed(*a, *b);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (normal.dot(_motion) >= -_grazing * _motion.length()) return 1; // moving away from it, or along it

        return ClosestConvexResultCallback::addSingleResult(r, true);
    }
    const WorldNative& _native;
    const btRigidBody& _body;
    btVector3 _motion;
    btScalar _grazing;
};
} // namespace

void PhysicsWorld::SyncIn(float dt) {
    auto& n = *_native;
    const btVector3 gravity = ToBt(_settings.gravity);
    for (Rigidbody* body : n.bodies) {
        BodyNative& bn = *body->_native;
        if (!bn.inWorld) continue;
        if (bn.proxy.layer != std::clamp(body->GetGameObject().Layer(), 0, Layers::Count - 1)) {
            BodyChanged(*body); // rebuilt after this pass with its new layer
            continue;
        }
        btRigidBody& rb = *bn.body;
        Transform& t = body->GetTransform();
        const btTransform toCentre = ObjectToBody(bn);
        body->_previousPose = body->_currentPose;
        if (t.Version() != bn.seenVersion && (!Math::IsFinite(t.Position()) || !Math::IsFinite(t.Rotation()))) {
            // Game code wrote a broken pose: keep the body where it was and put the Transform back.
            Log::WarningOnce("physics.pose", "[Physics] '{}' was moved to a pose that is not finite; ignored",
                             body->GetGameObject().Name());
            const btTransform object = rb.getWorldTransform() * toCentre.inverse();
            t.SetPositionAndRotation(ToGlm(object.getOrigin()), ToGlm(object.getRotation()));
            bn.seenVersion = t.Version();
        }
        if (body->IsKinematic()) {
            Vector3 p = bn.hasMovePosition ? bn.movePosition : t.Position();
            Quaternion q = bn.hasMoveRotation ? bn.moveRotation : t.Rotation();
            rb.setWorldTransform(ToBt(p, q) * toCentre);
        } else {
            if (t.Version() != bn.seenVersion) {
                const btTransform pose = ToBt(t.Position(), t.Rotation()) * toCentre;
                rb.setWorldTransform(pose);
                rb.setInterpolationWorldTransform(pose);
                rb.activate(true);
                body->_previousPose = {t.Position(), t.Rotation()};
            }
            if (bn.hasMovePosition || bn.hasMoveRotation) {
                btTransform object = rb.getWorldTransform() * toCentre.inverse();
                if (bn.hasMovePosition) object.setOrigin(ToBt(bn.movePosition));
                if (bn.hasMoveRotation) object.setRotation(ToBt(bn.moveRotation));
                rb.setWorldTransform(object * toCentre);
                rb.setInterpolationWorldTransform(object * toCentre);
                rb.activate(true);
                bn.hasMovePosition = bn.hasMoveRotation = false;
            }
            if (rb.isActive()) {
                if (body->Drag() > 0) rb.setLinearVelocity(rb.getLinearVelocity() / (1.0f + dt * body->Drag()));
                if (body->AngularDrag() > 0)
                    rb.setAngularVelocity(rb.getAngularVelocity() / (1.0f + dt * body->AngularDrag()));
            }
            rb.setGravity(body->UseGravity() ? gravity : btVector3(0, 0, 0));
        }
        const btTransform object = rb.getWorldTransform() * toCentre.inverse();
        for (Collider* c : bn.triggers)
            if (c->_native->inWorld) c->_native->object->setWorldTransform(object * c->_native->localToBody);
    }
    SyncColliders();
}

void PhysicsWorld::SyncColliders() {
    auto& n = *_native;
    for (Collider* c : n.colliders) {
        ColliderNative& cn = *c->_native;
        // A layer change alters which pairs may exist: re-enter the world.
        const int layer = std::clamp(c->GetGameObject().Layer(), 0, Layers::Count - 1);
        if (cn.inWorld && !cn.attached && cn.proxy.layer != layer) {
            ColliderChanged(*c);
            continue;
        }
        if (!cn.inWorld || cn.attached) continue;
        const std::uint32_t version = c->GetTransform().Version();
        if (version == cn.seenVersion) continue;
        cn.seenVersion = version;
        if (!Math::IsFinite(c->GetTransform().Position()) || !Math::IsFinite(c->GetTransform().Rotation())) {
            Log::WarningOnce("physics.pose", "[Physics] '{}' was moved to a pose that is not finite; ignored",
                             c->GetGameObject().Name());
            continue;
        }
        if (c->GetTransform().LossyScale() != cn.builtScale) {
            ColliderChanged(*c);
            continue;
        }
        cn.object->setWorldTransform(ColliderFrame(*c, cn));
        n.world.updateSingleAabb(cn.object.get());
    }
}

void PhysicsWorld::SyncOut() {
    auto& n = *_native;
    // Parents first: writing a parent moves its children's Transforms, so nested bodies (a
    // ragdoll's bones) write their own pose after their ancestors have written theirs.
    for (Rigidbody* body : n.writeOrder) {
        BodyNative& bn = *body->_native;
        if (!bn.inWorld) continue;
        Transform& t = body->GetTransform();
        if (body->IsKinematic()) {
            if (bn.hasMovePosition || bn.hasMoveRotation) {
                t.SetPositionAndRotation(bn.hasMovePosition ? bn.movePosition : t.Position(),
                                         bn.hasMoveRotation ? bn.moveRotation : t.Rotation());
                bn.hasMovePosition = bn.hasMoveRotation = false;
            }
            body->_currentPose = {t.Position(), t.Rotation()};
        } else if (bn.body->isActive() || t.Version() != bn.seenVersion) {
            const btTransform object = bn.body->getWorldTransform() * ObjectToBody(bn).inverse();
            body->_currentPose = {ToGlm(object.getOrigin()), glm::normalize(ToGlm(object.getRotation()))};
            t.SetPositionAndRotation(body->_currentPose.position, body->_currentPose.rotation);
        }
    }
    for (Rigidbody* body : n.writeOrder) body->_native->seenVersion = body->GetTransform().Version();
}

void PhysicsWorld::PrepareForQuery() const {
    // Queries see colliders added or moved since the last step.
    auto* self = const_cast<PhysicsWorld*>(this);
    self->Rebuild();
    self->SyncColliders();
    self->Rebuild();
}

std::uint64_t PhysicsWorld::AddContactModifier(std::function<void(ContactModification&)> modifier) {
    _modifiers.emplace_back(++_nextModifierId, std::move(modifier));
    return _nextModifierId;
}

void PhysicsWorld::RemoveContactModifier(std::uint64_t id) {
    std::erase_if(_modifiers, [id](const auto& entry) { return entry.first == id; });
}

void PhysicsWorld::FixedStep(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    Rebuild();
    SyncIn(dt);
    Rebuild(); // colliders whose scale changed
    auto& n = *_native;
    // Bullet only sweeps convex bodies; ours are compounds, so fast bodies are swept here.
    // The swept point is the middle of the body's shapes: its centre of mass may sit outside them
    // (a sled's is set below it), and a sphere swept from there would start inside the ground.
    auto middle = [](const BodyNative& bn) {
        if (!bn.compound || bn.children.empty()) return bn.body->getCenterOfMassPosition();
        btVector3 lo, hi;
        bn.compound->getAabb(btTransform::getIdentity(), lo, hi);
        return bn.body->getWorldTransform() * ((lo + hi) * 0.5f);
    };
    for (Rigidbody* body : n.bodies) {
        BodyNative& bn = *body->_native;
        bn.sweepStart = middle(bn);
        bn.sweepStartPose = bn.body->getWorldTransform();
        bn.velocityBefore = bn.body->getLinearVelocity();
        bn.angularVelocityBefore = bn.body->getAngularVelocity();
    }
    n.world.stepSimulation(dt, 0, dt);
    ++_stepCount;
    for (Rigidbody* body : n.bodies) {
        BodyNative& bn = *body->_native;
        if (!bn.inWorld || body->IsKinematic() || body->DetectionMode() != CollisionDetectionMode::Continuous) continue;
        btRigidBody& rb = *bn.body;
        const btVector3 end = middle(bn);
        const btVector3 motion = end - bn.sweepStart;
        const float threshold = rb.getCcdMotionThreshold();
        if (threshold <= 0 || motion.length2() <= threshold * threshold) continue;
        // Each of the body's own shapes is swept from where it was to where the step put it, so
        // no part of it, however low it hangs, passes through a surface.
        const btVector3 travel = rb.getCenterOfMassPosition() - bn.sweepStartPose.getOrigin();
        btScalar fraction = 1;
        btVector3 normal(0, 1, 0);
        for (int i = 0; i < bn.compound->getNumChildShapes(); ++i) {
            const auto* shape = bn.compound->getChildShape(i);
            if (!shape->isConvex()) continue;
            const btTransform local = bn.compound->getChildTransform(i);
            SweepBack sweep(n, rb, travel, GrazingCosine);
            n.world.convexSweepTest(static_cast<const btConvexShape*>(shape), bn.sweepStartPose * local,
                                    rb.getWorldTransform() * local, sweep, 0);
            // A start already touching is the solver's to resolve; only a pass through is stopped.
            if (!sweep.hasHit() || sweep.m_closestHitFraction <= 0 || sweep.m_closestHitFraction >= fraction) continue;
            fraction = sweep.m_closestHitFraction;
            normal = sweep.m_hitNormalWorld.normalized();
        }
        {
            // A sphere inside the body's middle never starts touching, so it also stops a body
            // whose shapes rest on a thin surface from being pushed through it.
            SweepBack sweep(n, rb, motion);
            btSphereShape sphere(rb.getCcdSweptSphereRadius());
            n.world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), bn.sweepStart),
                                    btTransform(btQuaternion::getIdentity(), end), sweep, 0);
            if (sweep.hasHit() && sweep.m_closestHitFraction > 0 && sweep.m_closestHitFraction < fraction) {
                fraction = sweep.m_closestHitFraction;
                normal = sweep.m_hitNormalWorld.normalized();
            }
        }
        if (fraction >= 1) continue;
        btTransform clamped = rb.getWorldTransform();
        clamped.setOrigin(clamped.getOrigin() + travel * (fraction - 1));
        rb.setWorldTransform(clamped);
        rb.setInterpolationWorldTransform(clamped);
        // What is left of the velocity runs along the surface it met.
        const btVector3 v = rb.getLinearVelocity();
        rb.setLinearVelocity(v - normal * std::min<btScalar>(0, v.dot(normal)));
    }
    SyncOut();
    GatherContacts();
    DispatchContacts();
}

// ---- contacts -----------------------------------------------------------------------------


void PhysicsWorld::GatherContacts() {
    auto& n = *_native;
    // Velocity of a body at a point as it was before this step's solver stopped it.
    auto VelocityBefore = [](const Proxy* p, const btVector3& point) {
        if (!p || !p->body || p->kind != ProxyKind::Body) return Vector3(0, 0, 0);
        const BodyNative& bn = *p->body->_native;
        return ToGlm(bn.velocityBefore + bn.angularVelocityBefore.cross(point - bn.body->getCenterOfMassPosition()));
    };
    n.raw.clear();
    const int manifolds = n.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = n.dispatcher.getManifoldByIndexInternal(i);
        const Proxy* pa = ProxyOf(m->getBody0());
        const Proxy* pb = ProxyOf(m->getBody1());
        if (!pa || !pb) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& cp = m->getContactPoint(j);
            if (cp.getDistance() > _settings.contactOffset) continue;
            Collider* ca = WorldNative::ColliderAt(pa, cp.m_index0);
            Collider* cb = WorldNative::ColliderAt(pb, cp.m_index1);
            if (!ca || !cb || ca == cb) continue;
            RawContact r;
            r.a = ca;
            r.b = cb;
            r.keyA = ca->_native->serial;
            r.keyB = cb->_native->serial;
            r.point = ToGlm((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f);
            r.normal = ToGlm(cp.m_normalWorldOnB);
            r.separation = cp.getDistance();
            r.impulse = cp.getAppliedImpulse();
            r.relativeVelocity = VelocityBefore(pb, cp.getPositionWorldOnB()) - VelocityBefore(pa, cp.getPositionWorldOnA());
            if (r.keyA > r.keyB) {
                std::swap(r.a, r.b);
                std::swap(r.keyA, r.keyB);
                r.normal = -r.normal;
                r.relativeVelocity = -r.relativeVelocity;
            }
            r.order = static_cast<std::uint32_t>(n.raw.size());
            n.raw.push_back(r);
        }
    }
    // Sorted by pair, then by discovery order, without the buffer a stable sort would allocate.
    std::sort(n.raw.begin(), n.raw.end(), [](const RawContact& x, const RawContact& y) {
        if (x.keyA != y.keyA) return x.keyA < y.keyA;
        if (x.keyB != y.keyB) return x.keyB < y.keyB;
        return x.order < y.order;
    });
    n.pairs.clear();
    n.points.clear();
    for (std::size_t i = 0; i < n.raw.size();) {
        std::size_t end = i;
        while (end < n.raw.size() && n.raw[end].keyA == n.raw[i].keyA && n.raw[end].keyB == n.raw[i].keyB) ++end;
        PairRecord pair;
        pair.keyA = n.raw[i].keyA;
        pair.keyB = n.raw[i].keyB;
        pair.a = n.raw[i].a;
        pair.b = n.raw[i].b;
        pair.trigger = n.raw[i].a->IsTrigger() || n.raw[i].b->IsTrigger();
        pair.first = static_cast<std::uint32_t>(n.points.size());
        pair.count = static_cast<std::uint32_t>(end - i);
        pair.relativeVelocity = n.raw[i].relativeVelocity;
        for (std::size_t k = i; k < end; ++k) {
            const RawContact& r = n.raw[k];
            n.points.push_back({r.point, r.normal, r.separation, r.a, r.b});
            pair.impulse += r.normal * r.impulse;
        }
        for (std::size_t k = i; k < end; ++k) {
            const RawContact& r = n.raw[k];
            n.points.push_back({r.point, -r.normal, r.separation, r.b, r.a});
        }
        n.pairs.push_back(pair);
        i = end;
    }
}

namespace {

enum class Phase { Enter, Stay, Exit };

// Calls f on every live component of the collider's object and, when it rides on a body of
// another object, of that body's object too.
template <typename F>
void ForEachReceiver(Collider& collider, F&& f) {
    auto visit = [&](GameObject& object) {
        const auto& components = object.Components();
        for (std::size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            if (!c->IsActiveAndEnabled() || Leaving(*c)) continue;
            try {
                f(*c);
            } catch (const std::exception& e) {
                Log::Error("[Physics] Contact callback on '{}' failed: {}", object.Name(), e.what());
            }
            if (Leaving(collider)) return;
        }
    };
    visit(collider.GetGameObject());
    if (Rigidbody* body = collider.AttachedRigidbody(); body && &body->GetGameObject() != &collider.GetGameObject())
        if (!Leaving(collider)) visit(body->GetGameObject());
}

void SendTrigger(Phase phase, Collider& self, Collider& other) {
    ForEachReceiver(self, [&](Component& c) {
        if (Leaving(other)) return;
        if (phase == Phase::Enter) c.OnTriggerEnter(other);
        else if (phase == Phase::Stay) c.OnTriggerStay(other);
        else c.OnTriggerExit(other);
    });
}

void SendCollision(Phase phase, Collider& self, Collider& other, std::span<const ContactPoint> contacts,
                   const Vector3& impulse, const Vector3& relativeVelocity) {
    Collision collision;
    collision.collider = &other;
    collision.rigidbody = other.AttachedRigidbody();
    collision.gameObject = &other.GetGameObject();
    collision.thisCollider = &self;
    collision.contacts = contacts;
    collision.impulse = impulse;
    collision.relativeVelocity = relativeVelocity;
    ForEachReceiver(self, [&](Component& c) {
        if (Leaving(other)) return;
        if (phase == Phase::Enter) c.OnCollisionEnter(collision);
        else if (phase == Phase::Stay) c.OnCollisionStay(collision);
        else c.OnCollisionExit(collision);
    });
}

} // namespace

void PhysicsWorld::DispatchContacts() {
    auto& n = *_native;
    // Compare with the previous step's pairs: both lists are sorted by key.
    std::size_t p = 0;
    auto dispatch = [&](Phase phase, const PairRecord& pair, bool hasPoints) {
        Collider* a = pair.a.Get();
        Collider* b = pair.b.Get();
        if (!Usable(a) || !Usable(b)) return;
        if (pair.trigger) {
            SendTrigger(phase, *a, *b);
            if (Usable(a) && Usable(b)) SendTrigger(phase, *b, *a);
            return;
        }
        std::span<const ContactPoint> aView, bView;
        if (hasPoints) {
            aView = std::span<const ContactPoint>(n.points.data() + pair.first, pair.count);
            bView = std::span<const ContactPoint>(n.points.data() + pair.first + pair.count, pair.count);
        }
        SendCollision(phase, *a, *b, aView, pair.impulse, pair.relativeVelocity);
        if (Usable(a) && Usable(b)) SendCollision(phase, *b, *a, bView, -pair.impulse, -pair.relativeVelocity);
    };
    for (const PairRecord& pair : n.pairs) {
        while (p < n.previous.size() && n.previous[p] < pair) {
            dispatch(Phase::Exit, n.previous[p], false);
            ++p;
        }
        const bool stays = p < n.previous.size() && !(pair < n.previous[p]);
        if (stays) ++p;
        dispatch(stays ? Phase::Stay : Phase::Enter, pair, true);
    }
    for (; p < n.previous.size(); ++p) dispatch(Phase::Exit, n.previous[p], false);
    n.previous.swap(n.pairs);
}

} // namespace Engine

// ---- queries ------------------------------------------------------------------------------

namespace Engine {
using namespace PhysicsDetail;

namespace {

constexpr float MaxQueryDistance = 1e5f; // Bullet's trees lose precision on longer rays

bool SeesTriggers(QueryTriggerInteraction t, const PhysicsSettings& s) {
    return t == QueryTriggerInteraction::Collide || (t == QueryTriggerInteraction::UseGlobal && s.queriesHitTriggers);
}

bool ProxyPasses(const btBroadphaseProxy* handle, std::uint32_t mask, bool triggers) {
    const Proxy* p = ProxyOf(static_cast<const btCollisionObject*>(handle->m_clientObject));
    if (!p || (p->layerBits & mask) == 0) return false;
    if (p->kind == ProxyKind::Body && p->body && !p->body->IsActiveAndEnabled()) return false;
    return triggers || !p->trigger;
}

bool ColliderPasses(const Collider* c, std::uint32_t mask, bool triggers) {
    if (!c) return false;
    if ((Layers::Mask(c->GetGameObject().Layer()) & mask) == 0) return false;
    return triggers || !c->IsTrigger();
}

Collider* HitCollider(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info, int& triangle) {
    const Proxy* p = ProxyOf(object);
    if (!p) return nullptr;
    const int index = info ? info->m_triangleIndex : -1;
    triangle = p->kind == ProxyKind::Body ? -1 : (info ? index : -1);
    return WorldNative::ColliderAt(p, p->kind == ProxyKind::Body ? index : -1);
}

struct RayBase : btCollisionWorld::RayResultCallback {
    std::uint32_t mask = 0;
    bool triggers = true;
    btVector3 from, to;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(proxy, mask, triggers); }
    // Fills hit from a Bullet result; false when the collider is filtered out.
    bool Read(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace, float length, RaycastHit& hit) const {
        int triangle = -1;
        Collider* c = HitCollider(r.m_collisionObject, r.m_localShapeInfo, triangle);
        if (!ColliderPasses(c, mask, triggers)) return false;
        const btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.point = ToGlm(from.lerp(to, r.m_hitFraction));
        hit.normal = glm::normalize(ToGlm(normal));
        hit.distance = r.m_hitFraction * length;
        hit.collider = c;
        hit.rigidbody = c->AttachedRigidbody();
        hit.triangleIndex = triangle;
        return true;
    }
};

struct ClosestRay : RayBase {
    RaycastHit best;
    float length = 0;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        RaycastHit hit;
        if (!Read(r, normalInWorldSpace, length, hit)) return m_closestHitFraction;
        best = hit;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        return r.m_hitFraction;
    }
};

struct AllRay : RayBase {
    std::span<RaycastHit> out;
    int count = 0;
    float length = 0;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        RaycastHit hit;
        if (out.empty() || !Read(r, normalInWorldSpace, length, hit)) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        if (count < static_cast<int>(out.size())) {
            out[static_cast<std::size_t>(count++)] = hit;
        } else {
            auto farthest = std::max_element(out.begin(), out.end(),
                                             [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
            if (hit.distance < farthest->distance) *farthest = hit;
        }
        return m_closestHitFraction; // keep going: we want every hit
    }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    std::uint32_t mask = 0;
    bool triggers = true;
    float length = 0;
    RaycastHit best;
    bool found = false;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Colliders the sphere starts inside are not hits, as with a ray starting inside.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        int triangle = -1;
        Collider* c = HitCollider(r.m_hitCollisionObject, r.m_localShapeInfo, triangle);
        if (!ColliderPasses(c, mask, triggers)) return m_closestHitFraction;
        const btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        best.point = ToGlm(r.m_hitPointLocal);
        best.normal = glm::normalize(ToGlm(normal));
        best.distance = r.m_hitFraction * length;
        best.collider = c;
        best.rigidbody = c->AttachedRigidbody();
        best.triangleIndex = triangle;
        found = true;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

struct OverlapCollect : btCollisionWorld::ContactResultCallback {
    std::uint32_t mask = 0;
    bool triggers = true;
    std::span<Collider*> out;
    int count = 0;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(proxy, mask, triggers); }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        const bool firstIsOther = ProxyOf(w0->getCollisionObject()) != nullptr;
        const Proxy* p = ProxyOf(firstIsOther ? w0->getCollisionObject() : w1->getCollisionObject());
        if (!p) return 0;
        Collider* c = WorldNative::ColliderAt(p, p->kind == ProxyKind::Body ? (firstIsOther ? i0 : i1) : -1);
        if (!ColliderPasses(c, mask, triggers)) return 0;
        const auto used = out.first(static_cast<std::size_t>(count));
        if (std::find(used.begin(), used.end(), c) != used.end()) return 0;
        if (count < static_cast<int>(out.size())) out[static_cast<std::size_t>(count++)] = c;
        return 0;
    }
};

bool ValidRay(const Vector3& origin, const Vector3& direction, float maxDistance) {
    return Math::IsFinite(origin) && Math::IsFinite(direction) && glm::length(direction) > 1e-12f &&
           !std::isnan(maxDistance) && maxDistance > 0;
}

} // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
    if (!ValidRay(origin, direction, maxDistance)) return false;
    PrepareForQuery();
    const float length = std::min(maxDistance, MaxQueryDistance);
    ClosestRay cb;
    cb.mask = layerMask;
    cb.triggers = SeesTriggers(triggers, _settings);
    cb.length = length;
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + glm::normalize(direction) * length);
    _native->world.rayTest(cb.from, cb.to, cb);
    if (!cb.hasHit()) return false;
    hit = cb.best;
    return true;
}

int PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> hits,
                             float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
    if (hits.empty() || !ValidRay(origin, direction, maxDistance)) return 0;
    PrepareForQuery();
    const float length = std::min(maxDistance, MaxQueryDistance);
    AllRay cb;
    cb.mask = layerMask;
    cb.triggers = SeesTriggers(triggers, _settings);
    cb.out = hits;
    cb.length = length;
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + glm::normalize(direction) * length);
    _native->world.rayTest(cb.from, cb.to, cb);
    std::sort(hits.begin(), hits.begin() + cb.count,
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return cb.count;
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                              float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
    if (!ValidRay(origin, direction, maxDistance) || !std::isfinite(radius) || radius <= 0) return false;
    PrepareForQuery();
    const float length = std::min(maxDistance, MaxQueryDistance);
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + glm::normalize(direction) * length));
    ClosestSweep cb;
    cb.mask = layerMask;
    cb.triggers = SeesTriggers(triggers, _settings);
    cb.length = length;
    _native->world.convexSweepTest(&sphere, from, to, cb, 0);
    if (!cb.found) return false;
    hit = cb.best;
    return true;
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results,
                                std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
    if (results.empty() || !Math::IsFinite(center) || !std::isfinite(radius) || radius <= 0) return 0;
    PrepareForQuery();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCollect cb;
    cb.mask = layerMask;
    cb.triggers = SeesTriggers(triggers, _settings);
    cb.out = results;
    _native->world.contactTest(&probe, cb);
    return cb.count;
}

int PhysicsWorld::RaycastBatch(std::span<const RaycastCommand> commands, std::span<RaycastHit> hits) const {
    // Bullet's ray walk shares one stack per world, so the batch runs here, one ray after another.
    int count = 0;
    const std::size_t n = std::min(commands.size(), hits.size());
    for (std::size_t i = 0; i < n; ++i) {
        const RaycastCommand& c = commands[i];
        hits[i] = RaycastHit{};
        if (Raycast(c.origin, c.direction, hits[i], c.maxDistance, c.layerMask, c.triggers)) ++count;
        else hits[i] = RaycastHit{};
    }
    return count;
}

Vector3 PhysicsWorld::ClosestPoint(const Collider& collider, const Vector3& point) const {
    PrepareForQuery();
    return collider.ClosestPoint(point);
}

} // namespace Engine
