// Contacts: materials combined as contacts are made, then after the step every touching pair
// gathered in a fixed order and its enter, stay or exit sent to the components.
#include "engine/core/Log.h"
#include "engine/physics/detail/WorldNative.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>

namespace Engine::PhysicsDetail {
namespace {

// Tells which side of a contact is made of triangles, the side btAdjustInternalEdgeContacts has to
// be given first.
bool IsConcave(int shapeType) { return shapeType == TERRAIN_SHAPE_PROXYTYPE || shapeType == TRIANGLE_MESH_SHAPE_PROXYTYPE; }

// A missing collider and one without a material of its own both use the world's default material,
// which must therefore exist.
const PhysicMaterial& MaterialOf(const Collider* c, const PhysicsWorld& world) {
    if (c && c->SharedMaterial()) return *c->SharedMaterial();
    return *world.DefaultMaterial();
}

// Plain collision objects, such as static colliders and triggers, are not rigid bodies and count
// as at rest. Otherwise the spin adds to the velocity: 2 rad/s about z at a point 3 units along x
// adds 6 along y.
Vector3 VelocityAt(const btCollisionObject* object, const btVector3& point) {
    const btRigidBody* body = btRigidBody::upcast(object);
    if (!body) return {0, 0, 0};
    return ToGlm(body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition()));
}

// A component on its way out (it or an ancestor was destroyed) receives no more callbacks.
bool Leaving(const Component& c) {
    if (c.IsDestroyRequested()) return true;
    for (const GameObject* o = &c.GetGameObject(); o; o = o->Parent())
        if (o->IsDestroyRequested()) return true;
    return false;
}

bool Usable(const Collider* c) { return c && !Leaving(*c); }

enum class Phase { Enter, Stay, Exit };

// Calls f on every live component of the collider's object and, when it rides on a body of
// another object, of that body's object too.
template <typename F>
void ForEachReceiver(Collider& collider, F&& f) {
    auto visit = [&](GameObject& object) {
        const auto& components = object.Components();
        // Walks by index and reads the size anew each time, because a callback may add components
        // and move the vector's storage, which would break iterators.
        for (std::size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            if (!c->IsActiveAndEnabled() || Leaving(*c)) continue;
            try {
                // An exception derived from std::exception is logged and ends only this
                // component's call, so the others still hear of the contact.
                f(*c);
            } catch (const std::exception& e) {
                Log::Error("[Physics] Contact callback on '{}' failed: {}", object.Name(), e.what());
            }
            // Once a callback has ended the collider, the components after it are not told about
            // its contact.
            if (Leaving(collider)) return;
        }
    };
    visit(collider.GetGameObject());
    // The body's object is visited only if it is a different one; otherwise its components would
    // get the same event twice.
    if (Rigidbody* body = collider.AttachedRigidbody(); body && &body->GetGameObject() != &collider.GetGameObject())
        if (!Leaving(collider)) visit(body->GetGameObject());
}

void SendTrigger(Phase phase, Collider& self, Collider& other) {
    ForEachReceiver(self, [&](Component& c) {
        // Tested before each receiver and not once at the start, since the callback just before
        // may have destroyed the other collider.
        if (Leaving(other)) return;
        if (phase == Phase::Enter) c.OnTriggerEnter(other);
        else if (phase == Phase::Stay) c.OnTriggerStay(other);
        else c.OnTriggerExit(other);
    });
}

// `partnerMayLeave`: the touch happened even if the other side ended itself over it, so self still hears it.
void SendCollision(Phase phase, Collider& self, Collider& other, std::span<const ContactPoint> contacts, const Vector3& impulse,
                   const Vector3& relativeVelocity, bool partnerMayLeave = false) {
    Collision collision;
    collision.collider = &other;
    collision.rigidbody = other.AttachedRigidbody();
    collision.gameObject = &other.GetGameObject();
    collision.thisCollider = &self;
    collision.contacts = contacts;
    collision.impulse = impulse;
    collision.relativeVelocity = relativeVelocity;
    ForEachReceiver(self, [&](Component& c) {
        if (!partnerMayLeave && Leaving(other)) return;
        if (phase == Phase::Enter) c.OnCollisionEnter(collision);
        else if (phase == Phase::Stay) c.OnCollisionStay(collision);
        else c.OnCollisionExit(collision);
    });
}

} // namespace

// Combines the two materials of a fresh contact, smooths terrain seams and lets the game adjust it.
bool WorldNative::OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                                 const btCollisionObjectWrapper* w1, int part1, int index1) {
    // Comes before the materials because the adjustment may turn the contact normal, which the
    // sliding test below depends on. The part and index passed are those of the triangle side.
    if (IsConcave(w0->getCollisionObject()->getCollisionShape()->getShapeType()))
        btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
    else if (IsConcave(w1->getCollisionObject()->getCollisionShape()->getShapeType()))
        btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);

    const Proxy* p0 = ProxyOf(w0->getCollisionObject());
    const Proxy* p1 = ProxyOf(w1->getCollisionObject());
    if (!p0 || !p1) return true;
    // A body's proxy stands for a whole compound, so the index selects the child collider. Other
    // proxies hold a single collider and get -1.
    Collider* c0 = ColliderAt(p0, p0->kind == ProxyKind::Body ? index0 : -1);
    Collider* c1 = ColliderAt(p1, p1->kind == ProxyKind::Body ? index1 : -1);
    PhysicsWorld* physics = c0 && c0->_world ? c0->_world : (c1 ? c1->_world : nullptr);
    if (!physics) return true;
    const bool hooked = physics->_modifier || !physics->_modifiers.empty();
    // A trigger's contacts never reach the solver: with no hook to show them to, their
    // materials are left alone.
    if (!hooked && (!w0->getCollisionObject()->hasContactResponse() || !w1->getCollisionObject()->hasContactResponse())) {
        // The huge distance lies beyond what counts as touching, so an ignored pair is marked even
        // when there is no material work to do.
        if (c0 && c1 && physics->_native->IsIgnored(*c0, *c1)) cp.m_distance1 = 1e30f;
        return true;
    }
    const PhysicMaterial& m0 = MaterialOf(c0, *physics);
    const PhysicMaterial& m1 = MaterialOf(c1, *physics);

    const Vector3 n = ToGlm(cp.m_normalWorldOnB);
    const Vector3 rel = VelocityAt(w0->getCollisionObject(), cp.getPositionWorldOnA()) -
                        VelocityAt(w1->getCollisionObject(), cp.getPositionWorldOnB());
    // Takes the part along the normal away and leaves the motion across the surface. With rel (3,
    // -4, 0) and n (0, 1, 0) the dot product is -4 and (3, 0, 0) remains.
    const Vector3 tangential = rel - n * glm::dot(rel, n);
    // Bullet has one friction value per contact, so the choice between static and dynamic friction
    // is made here from the sliding speed.
    const bool sliding = glm::length(tangential) > physics->Settings().staticFrictionSpeed;
    // If one material asks for Average and the other for Maximum, the pair uses Maximum. Friction
    // and bounce are decided separately.
    const auto frictionMode = PhysicMaterial::PairMode(m0.FrictionCombine(), m1.FrictionCombine());
    const auto bounceMode = PhysicMaterial::PairMode(m0.BounceCombine(), m1.BounceCombine());
    float friction = sliding ? PhysicMaterial::Combine(m0.DynamicFriction(), m1.DynamicFriction(), frictionMode)
                             : PhysicMaterial::Combine(m0.StaticFriction(), m1.StaticFriction(), frictionMode);
    float bounce = PhysicMaterial::Combine(m0.Bounciness(), m1.Bounciness(), bounceMode);

    if (hooked) {
        ContactModification mod;
        mod.colliderA = c0;
        mod.colliderB = c1;
        mod.point = ToGlm(cp.getPositionWorldOnB());
        mod.normal = n;
        mod.friction = friction;
        mod.bounciness = bounce;
        mod.separation = cp.getDistance();
        mod.modifiable = (c0 && c0->ModifiableContacts()) || (c1 && c1->ModifiableContacts());
        // The single modifier runs first and the registered ones follow, all on the same record,
        // so each sees what the earlier ones changed.
        if (physics->_modifier) physics->_modifier(mod);
        for (const auto& [id, modifier] : physics->_modifiers) modifier(mod);
        // A hook's result is checked before the solver sees it: a friction of -2 becomes 0, a
        // bounciness of 1.7 becomes 1, and NaN or infinity brings back the combined value.
        friction = std::isfinite(mod.friction) ? std::max(0.0f, mod.friction) : friction;
        bounce = std::isfinite(mod.bounciness) ? std::clamp(mod.bounciness, 0.0f, 1.0f) : bounce;
        if (mod.ignore) cp.m_distance1 = 1e30f; // beyond the processing threshold: the solver skips it
    }
    // Applied after the hooks, so a modifier cannot bring an ignored pair back.
    if (c0 && c1 && physics->_native->IsIgnored(*c0, *c1)) cp.m_distance1 = 1e30f;
    cp.m_combinedFriction = friction;
    cp.m_combinedRestitution = bounce;
    cp.m_combinedRollingFriction = 0;
    cp.m_combinedSpinningFriction = 0;
    return true;
}

// Works in three stages: the contacts of all manifolds are collected with each pair in a fixed
// order, sorted so that equal pairs lie together, and folded into one record per pair.
// DispatchContacts then compares these records with those of the step before.
void WorldNative::GatherContacts() {
    // Velocity of a body at a point as it was before this step's solver stopped it.
    auto VelocityBefore = [](const Proxy* p, const btVector3& point) {
        // Anything other than a body's own proxy counts as at rest here, riding triggers included.
        if (!p || !p->body || p->kind != ProxyKind::Body) return Vector3(0, 0, 0);
        const BodyNative& bn = *p->body->_native;
        return ToGlm(bn.velocityBefore + bn.angularVelocityBefore.cross(point - bn.body->getCenterOfMassPosition()));
    };
    raw.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const Proxy* pa = ProxyOf(m->getBody0());
        const Proxy* pb = ProxyOf(m->getBody1());
        if (!pa || !pb) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& cp = m->getContactPoint(j);
            // A manifold can hold points whose surfaces are already slightly apart; beyond
            // contactOffset they do not count as touching.
            if (cp.getDistance() > owner._settings.contactOffset) continue;
            Collider* ca = ColliderAt(pa, cp.m_index0);
            Collider* cb = ColliderAt(pb, cp.m_index1);
            if (!ca || !cb || ca == cb) continue;
            RawContact r;
            r.a = ca;
            r.b = cb;
            // Serials serve as keys instead of addresses, so the order of events does not depend
            // on where the colliders lie in memory.
            r.keyA = ca->_native->serial;
            r.keyB = cb->_native->serial;
            r.point = ToGlm((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f);
            r.normal = ToGlm(cp.m_normalWorldOnB);
            r.separation = cp.getDistance();
            r.impulse = cp.getAppliedImpulse();
            // The velocity of b as seen from a, taken before the solver, so a crash still shows
            // its speed after the bodies have been stopped.
            r.relativeVelocity = VelocityBefore(pb, cp.getPositionWorldOnB()) - VelocityBefore(pa, cp.getPositionWorldOnA());
            // Bullet may list the same two objects either way round. Putting the lower serial
            // first, so that 9 and 4 become 4 and 9, gives a pair one key in every step; the
            // normal and velocity turn with it, while the impulse is a plain amount and stays.
            if (r.keyA > r.keyB) {
                std::swap(r.a, r.b);
                std::swap(r.keyA, r.keyB);
                r.normal = -r.normal;
                r.relativeVelocity = -r.relativeVelocity;
            }
            r.order = static_cast<std::uint32_t>(raw.size());
            raw.push_back(r);
        }
    }
    // Sorted by pair, then by discovery order, without the buffer a stable sort would allocate.
    std::sort(raw.begin(), raw.end(), [](const RawContact& x, const RawContact& y) {
        if (x.keyA != y.keyA) return x.keyA < y.keyA;
        if (x.keyB != y.keyB) return x.keyB < y.keyB;
        return x.order < y.order;
    });
    pairs.clear();
    points.clear();
    for (std::size_t i = 0; i < raw.size();) {
        std::size_t end = i;
        while (end < raw.size() && raw[end].keyA == raw[i].keyA && raw[end].keyB == raw[i].keyB) ++end;
        PairRecord pair;
        pair.keyA = raw[i].keyA;
        pair.keyB = raw[i].keyB;
        pair.a = raw[i].a;
        pair.b = raw[i].b;
        pair.trigger = raw[i].a->IsTrigger() || raw[i].b->IsTrigger();
        // Each pair owns 2 * count entries in points: first the view of a, then that of b. With
        // first = 10 and count = 3, a has 10 to 12 and b has 13 to 15.
        pair.first = static_cast<std::uint32_t>(points.size());
        pair.count = static_cast<std::uint32_t>(end - i);
        // The first contact in discovery order speaks for the whole pair, while the impulse is
        // summed over all of its contacts.
        pair.relativeVelocity = raw[i].relativeVelocity;
        for (std::size_t k = i; k < end; ++k) {
            const RawContact& r = raw[k];
            points.push_back({r.point, r.normal, r.separation, r.a, r.b});
            pair.impulse += r.normal * r.impulse;
        }
        // The same contacts as b sees them, with the normal turned and the colliders exchanged.
        // This has to follow the whole first run, because DispatchContacts finds it at first +
        // count.
        for (std::size_t k = i; k < end; ++k) {
            const RawContact& r = raw[k];
            points.push_back({r.point, -r.normal, r.separation, r.b, r.a});
        }
        pairs.push_back(pair);
        i = end;
    }
}

// Walks both sorted lists side by side. With previous (1,2), (1,5) and current (1,5), (2,3), the
// calls are an exit for (1,2), a stay for (1,5) and an enter for (2,3).
void WorldNative::DispatchContacts() {
    // Compare with the previous step's pairs: both lists are sorted by key.
    std::size_t p = 0;
    auto dispatch = [&](Phase phase, const PairRecord& pair, bool hasPoints) {
        Collider* a = pair.a.Get();
        Collider* b = pair.b.Get();
        // A pair kept from the step before may name a collider that has gone since, so null is
        // expected here as well as one about to be destroyed.
        if (!Usable(a) || !Usable(b)) return;
        if (pair.trigger) {
            SendTrigger(phase, *a, *b);
            // Asked again because the first side's callbacks may have ended either collider.
            if (Usable(a) && Usable(b)) SendTrigger(phase, *b, *a);
            return;
        }
        std::span<const ContactPoint> aView, bView;
        // An exit carries no points: the offsets in an old record refer to a buffer that
        // GatherContacts has since filled anew.
        if (hasPoints) {
            aView = std::span<const ContactPoint>(points.data() + pair.first, pair.count);
            bView = std::span<const ContactPoint>(points.data() + pair.first + pair.count, pair.count);
        }
        SendCollision(phase, *a, *b, aView, pair.impulse, pair.relativeVelocity);
        // A new touch reaches both sides, or which one hears it would follow the pair's order: a
        // rider crashing into a tree ends its collider in its own callback, yet the tree still shakes.
        // Destruction is deferred, so `a` is still whole here.
        const bool entering = phase == Phase::Enter;
        if (entering ? Usable(b) : Usable(a) && Usable(b))
            SendCollision(phase, *b, *a, bView, -pair.impulse, -pair.relativeVelocity, entering);
    };
    for (const PairRecord& pair : pairs) {
        while (p < previous.size() && previous[p] < pair) {
            dispatch(Phase::Exit, previous[p], false);
            ++p;
        }
        // The loop above has passed everything smaller, so if the current pair is not smaller
        // either, the two keys are equal and the touch goes on.
        const bool stays = p < previous.size() && !(pair < previous[p]);
        if (stays) ++p;
        dispatch(stays ? Phase::Stay : Phase::Enter, pair, true);
    }
    // Whatever is left of the old list sorts after the last current pair, so those touches have
    // ended.
    for (; p < previous.size(); ++p) dispatch(Phase::Exit, previous[p], false);
    // Comes last because the calls above still read both lists. The swap also keeps the old buffer
    // for the next step.
    previous.swap(pairs);
}

} // namespace Engine::PhysicsDetail

namespace Engine {

// The entry is found again by its id and not by its position, which shifts when other modifiers
// are removed.
Connection PhysicsWorld::AddContactModifier(std::function<void(ContactModification&)> modifier) {
    const std::uint64_t id = ++_nextModifierId;
    _modifiers.emplace_back(id, std::move(modifier));
    return _modifierToken.Make([this, id] { std::erase_if(_modifiers, [id](const auto& entry) { return entry.first == id; }); });
}

} // namespace Engine
