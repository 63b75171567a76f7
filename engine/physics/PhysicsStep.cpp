// Stepping: Transforms into Bullet, one fixed step, fast bodies swept, poses back out.
#include "engine/core/Log.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/detail/QueryShapes.h"
#include "engine/physics/detail/WorldNative.h"

#include <algorithm>
#include <cmath>

namespace Engine {
using namespace PhysicsDetail;

namespace {
// The body's own shapes start most steps touching the snow they slide on: their sweeps stop only
// motion that goes into a surface at more than about 20 degrees.
constexpr btScalar GrazingCosine = 0.35f;

// The first solid object a fast body's shape meets on its way, moving into it.
struct SweepBack : btCollisionWorld::ClosestConvexResultCallback {
    // grazing: the cosine between the motion and the surface, below which a hit is left alone.
    SweepBack(const WorldNative& native, const btRigidBody& body, const btVector3& motion, const btConvexShape& shape,
              const btTransform& from, const btTransform& to, btScalar grazing = 0)
        : ClosestConvexResultCallback(btVector3(0, 0, 0), motion), _native(native), _body(body), _motion(motion),
          _grazing(grazing), _shape(shape), _from(from), _to(to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (other == &_body || !other->hasContactResponse()) return false;
        const Proxy* a = ProxyOf(&_body);
        const Proxy* b = ProxyOf(other);
        if (!a || !b || !_native.Allowed(*a, *b)) return false;
        if (other->getCollisionShape()->getShapeType() != TERRAIN_SHAPE_PROXYTYPE) return true;
        // A heightfield is swept here, in its turn, past the triangles out of reach.
        SweepHeightfield(_shape, _from, _to, *other, const_cast<SweepBack&>(*this), 0);
        return false;
    }
    // The sweep itself: the world's broadphase walk, with heightfields answered above.
    void Run(const btCollisionWorld& world) { world.convexSweepTest(&_shape, _from, _to, *this, 0); }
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
    const btConvexShape& _shape;
    btTransform _from, _to;
};

// The swept point is the middle of the body's shapes: its centre of mass may sit outside them
// (a sled's is set below it), and a sphere swept from there would start inside the ground.
btVector3 Middle(const BodyNative& bn) {
    if (!bn.compound || bn.children.empty()) return bn.body->getCenterOfMassPosition();
    btVector3 lo, hi;
    bn.compound->getAabb(btTransform::getIdentity(), lo, hi);
    return bn.body->getWorldTransform() * ((lo + hi) * 0.5f);
}
} // namespace

void PhysicsWorld::FixedStep(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    auto& n = *_native;
    n.Refresh();
    n.SyncIn(dt);
    n.Refresh(); // colliders whose scale changed
    // Bullet only sweeps convex bodies; ours are compounds, so fast bodies are swept here.
    for (Rigidbody* body : n.bodies) {
        BodyNative& bn = *body->_native;
        bn.sweepStart = Middle(bn);
        bn.sweepStartPose = bn.body->getWorldTransform();
        bn.velocityBefore = bn.body->getLinearVelocity();
        bn.angularVelocityBefore = bn.body->getAngularVelocity();
    }
    n.world.stepSimulation(dt, 0, dt);
    ++_stepCount;
    n.SweepFastBodies();
    n.KeepAboveGround();
    n.SyncOut();
    n.GatherContacts();
    n.DispatchContacts();
}

namespace PhysicsDetail {

void WorldNative::SyncIn(float dt) {
    const btVector3 gravity = ToBt(owner._settings.gravity);
    for (Rigidbody* body : bodies) {
        BodyNative& bn = *body->_native;
        if (!bn.inWorld) continue;
        if (bn.proxy.layer != std::clamp(body->GetGameObject().Layer(), 0, Layers::Count - 1)) {
            owner.BodyChanged(*body); // rebuilt after this pass with its new layer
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
            if (bn.parked) {
                // Where the step would have left it: its velocity is worked out from these two.
                rb.setInterpolationWorldTransform(rb.getWorldTransform());
                bn.parkedMoved = true;
                bn.parkedStep = dt;
            }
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
                if (body->AngularDrag() > 0) rb.setAngularVelocity(rb.getAngularVelocity() / (1.0f + dt * body->AngularDrag()));
            }
            rb.setGravity(body->UseGravity() ? gravity : btVector3(0, 0, 0));
        }
        const btTransform object = rb.getWorldTransform() * toCentre.inverse();
        for (Collider* c : bn.triggers)
            if (c->_native->inWorld) c->_native->object->setWorldTransform(object * c->_native->localToBody);
    }
    SyncColliders();
}

void WorldNative::GatherStandalone() {
    standalone.clear();
    grounds.clear();
    for (Collider* c : colliders) {
        ColliderNative& cn = *c->_native;
        if (!cn.inWorld || cn.attached) continue;
        standalone.push_back({c, &cn, &c->GetGameObject(), cn.proxy.layer});
        if (!cn.shapeValid || !cn.heights) continue;
        const ColliderShape shape = c->Shape();
        if (shape.kind != ColliderShape::Kind::Heightfield) continue;
        grounds.push_back(
            {c, &cn, btTransform::getIdentity(), shape.size * cn.builtScale, shape.resolution, c->GetTransform().Version() + 1});
    }
    standaloneStale = false;
}

void WorldNative::SyncColliders() {
    // Queries come in runs with nothing moved between them.
    const std::uint64_t changes = Transform::Changes();
    if (standaloneStale) GatherStandalone();
    else if (changes == syncedChanges) return;
    syncedChanges = changes;
    for (const Standalone& s : standalone) {
        Collider* c = s.collider;
        ColliderNative& cn = *s.native;
        // A layer change alters which pairs may exist: re-enter the world.
        if (std::clamp(s.object->Layer(), 0, Layers::Count - 1) != s.layer) {
            owner.ColliderChanged(*c);
            continue;
        }
        const std::uint32_t version = s.object->GetTransform().Version();
        if (version == cn.seenVersion) continue;
        cn.seenVersion = version;
        if (!Math::IsFinite(c->GetTransform().Position()) || !Math::IsFinite(c->GetTransform().Rotation())) {
            Log::WarningOnce("physics.pose", "[Physics] '{}' was moved to a pose that is not finite; ignored",
                             c->GetGameObject().Name());
            continue;
        }
        if (c->GetTransform().LossyScale() != cn.builtScale) {
            owner.ColliderChanged(*c);
            continue;
        }
        cn.object->setWorldTransform(ColliderFrame(*c, cn));
        world.updateSingleAabb(cn.object.get());
    }
}

// Continuous bodies that moved further than their threshold stop where their shapes, or the
// sphere in their middle, first met something on the way into it.
void WorldNative::SweepFastBodies() {
    for (Rigidbody* body : bodies) {
        BodyNative& bn = *body->_native;
        if (!bn.inWorld || body->IsKinematic() || body->DetectionMode() != CollisionDetectionMode::Continuous) continue;
        // A link of a jointed chain (a thrown rider's limbs) is not pulled back along its path: that
        // fights its joints and halts the chain; it is only kept above the ground below.
        if (std::any_of(joints.begin(), joints.end(), [&](const Joint* j) {
                return j->_native->constraint && (&j->GetGameObject() == &body->GetGameObject() || j->ConnectedBody() == body);
            }))
            continue;
        btRigidBody& rb = *bn.body;
        const btVector3 end = Middle(bn);
        const btVector3 motion = end - bn.sweepStart;
        const float threshold = rb.getCcdMotionThreshold();
        if (threshold <= 0 || motion.length2() <= threshold * threshold) continue;
        // Each of the body's own shapes is swept from where it was to where the step put it, so
        // no part of it, however low it hangs, passes through a surface.
        const btVector3 travel = rb.getCenterOfMassPosition() - bn.sweepStartPose.getOrigin();
        btScalar fraction = 1;
        btVector3 normal(0, 1, 0);
        for (int i = 0; bn.compound && i < bn.compound->getNumChildShapes(); ++i) {
            const auto* shape = bn.compound->getChildShape(i);
            if (!shape->isConvex()) continue;
            const btTransform local = bn.compound->getChildTransform(i);
            SweepBack sweep(*this, rb, travel, *static_cast<const btConvexShape*>(shape), bn.sweepStartPose * local,
                            rb.getWorldTransform() * local, GrazingCosine);
            sweep.Run(world);
            // A start already touching is the solver's to resolve; only a pass through is stopped.
            if (!sweep.hasHit() || sweep.m_closestHitFraction <= 0 || sweep.m_closestHitFraction >= fraction) continue;
            fraction = sweep.m_closestHitFraction;
            normal = sweep.m_hitNormalWorld.normalized();
        }
        {
            // A sphere inside the body's middle never starts touching, so it also stops a body
            // whose shapes rest on a thin surface from being pushed through it.
            btSphereShape sphere(rb.getCcdSweptSphereRadius());
            SweepBack sweep(*this, rb, motion, sphere, btTransform(btQuaternion::getIdentity(), bn.sweepStart),
                            btTransform(btQuaternion::getIdentity(), end));
            sweep.Run(world);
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
}

// The sweeps leave motion along a surface to the solver, and a fast, shallow landing can still
// press a body deep into a heightfield. Nothing belongs under one: a continuous body whose
// lowest point sinks further than its own sweep threshold goes back up onto the surface, and
// keeps only the part of its velocity that runs along it.
void WorldNative::KeepAboveGround() {
    using Ground = GroundTile;
    // The heightfields are gathered with the standalone colliders; a tile's frame is taken again
    // only when its Transform has moved.
    if (standaloneStale) GatherStandalone();
    if (grounds.empty()) return;
    for (Ground& g : grounds) {
        const Transform& t = g.collider->GetTransform();
        if (t.Version() == g.frameVersion) continue;
        g.frame = ToBt(t.Position(), t.Rotation());
        g.frameVersion = t.Version();
    }
    for (Rigidbody* body : bodies) {
        BodyNative& bn = *body->_native;
        if (!bn.inWorld || !bn.compound || body->IsKinematic() || body->DetectionMode() != CollisionDetectionMode::Continuous)
            continue;
        btRigidBody& rb = *bn.body;
        const btScalar tolerance = rb.getCcdMotionThreshold();
        if (tolerance <= 0) continue;
        for (const Ground& g : grounds) {
            if (g.collider->IsTrigger() || !Allowed(bn.proxy, g.native->proxy)) continue;
            const btVector3 up = g.frame.getBasis().getColumn(1);
            const auto heightAt = [&](const btVector3& local) {
                return Geometry::HeightfieldHeight(*g.native->heights, g.resolution, g.size, local.x(), local.z());
            };
            const auto inside = [&](const btVector3& local) {
                return local.x() >= 0 && local.x() <= g.size.x && local.z() >= 0 && local.z() <= g.size.z;
            };
            // The deepest of the body's shapes: each one's lowest point against the snow under it.
            btScalar depth = 0;
            btVector3 where(0, 0, 0);
            for (int i = 0; i < bn.compound->getNumChildShapes(); ++i) {
                const auto* shape = bn.compound->getChildShape(i);
                if (!shape->isConvex()) continue;
                const btTransform pose = rb.getWorldTransform() * bn.compound->getChildTransform(i);
                const btVector3 down = pose.getBasis().transpose() * -up;
                const btVector3 lowest = pose * static_cast<const btConvexShape*>(shape)->localGetSupportingVertex(down);
                const btVector3 local = g.frame.invXform(lowest);
                if (!inside(local)) continue;
                const btScalar d = heightAt(local) - local.y();
                if (d > depth) {
                    depth = d;
                    where = local;
                }
            }
            if (depth <= tolerance) continue;
            btTransform lifted = rb.getWorldTransform();
            lifted.setOrigin(lifted.getOrigin() + up * depth);
            rb.setWorldTransform(lifted);
            rb.setInterpolationWorldTransform(lifted);
            // The surface's normal where it sank, from the grid's slopes around that point.
            const btScalar step = std::max(g.size.x, g.size.z) / static_cast<btScalar>(std::max(g.resolution - 1, 1));
            const btScalar dx = heightAt(where + btVector3(step, 0, 0)) - heightAt(where - btVector3(step, 0, 0));
            const btScalar dz = heightAt(where + btVector3(0, 0, step)) - heightAt(where - btVector3(0, 0, step));
            const btVector3 normal = g.frame.getBasis() * btVector3(-dx, 2 * step, -dz).normalized();
            const btVector3 v = rb.getLinearVelocity();
            rb.setLinearVelocity(v - normal * std::min<btScalar>(0, v.dot(normal)));
            Log::WarningOnce("physics.underground", "[Physics] '{}' sank {:.2f} m into '{}' and was put back on it",
                             body->GetGameObject().Name(), depth, g.collider->GetGameObject().Name());
        }
    }
}

void WorldNative::SyncOut() {
    // Parents first: writing a parent moves its children's Transforms, so nested bodies (a
    // ragdoll's bones) write their own pose after their ancestors have written theirs.
    for (Rigidbody* body : writeOrder) {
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
    for (Rigidbody* body : writeOrder) body->_native->seenVersion = body->GetTransform().Version();
}

void WorldNative::PrepareForQuery() {
    // Queries see colliders added or moved since the last step.
    Refresh();
    SyncColliders();
    Refresh();
}

} // namespace PhysicsDetail
} // namespace Engine
