// Building: brings the Bullet objects up to date with the components before a step or query.
#include "engine/core/Log.h"
#include "engine/physics/detail/JointBuilder.h"
#include "engine/physics/detail/ShapeBuilder.h"
#include "engine/physics/detail/WorldNative.h"

#include <algorithm>

namespace Engine::PhysicsDetail {
namespace {

// Walks up from the collider's own object and returns the nearest Rigidbody that belongs to this
// world. A body of another world is passed over and the search goes on above it. Null means the
// collider stands alone and becomes static.
Rigidbody* BodyFor(const Collider& c, const PhysicsWorld& world) {
    for (const GameObject* o = &c.GetGameObject(); o; o = o->Parent())
        if (auto* body = o->GetComponent<Rigidbody>(); body && body->World() == &world) return body;
    return nullptr;
}

// Pose of a collider's shape frame relative to its body's object frame.
btTransform RelativeToBody(const Collider& c, const ColliderNative& cn, const Rigidbody& body) {
    // Only position and rotation enter the frame, because scale is handed to BuildShape and ends
    // up in the shape itself. With no rotation, a body at x = 10 and a collider frame at x = 12
    // give x = 2.
    const Transform& bt = body.GetTransform();
    return ToBt(bt.Position(), bt.Rotation()).inverse() * ColliderFrame(c, cn);
}

// A rough weight for the centroid in BuildBody: the volume of the shape's bounding box in its own
// frame, not of the solid. A sphere of radius 1 counts as 2 * 2 * 2 = 8.
float ShapeVolume(const btCollisionShape& shape) {
    btVector3 lo, hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 e = hi - lo;
    // The floor gives a flat shape a little weight, so a body with only such children still has a
    // positive total to divide by.
    return std::max(1e-9f, e.x() * e.y() * e.z());
}

} // namespace

// The order matters: BuildColliders fills the child lists and marks bodies dirty, BuildBody puts
// those bodies in the world, BuildJoints needs both ends there, and parking looks at the
// constraints just made.
void WorldNative::Rebuild() {
    if (!dirty) return;
    // Cleared before the work starts, so that the checks below can raise it again for whatever
    // could not be finished.
    dirty = false;
    BuildColliders();
    for (Rigidbody* body : bodies)
        if (body->_native->dirty) BuildBody(*body);
    BuildJoints();
    ParkIdleBodies();
    // Colliders with a pose that is not finite were put back in pending; staying dirty makes the
    // next Rebuild try them again.
    if (!pending.empty()) dirty = true;
    // BuildBody leaves its flag set when it gives up on a pose, so such a body also keeps the
    // world dirty.
    for (Rigidbody* body : bodies)
        if (body->_native->dirty) dirty = true;
    OrderWrites();
}

// Colliders whose shape or attachment may have changed: a compound child of their body, or an
// object of their own (static, or a trigger riding on a body).
void WorldNative::BuildColliders() {
    // The two lists trade buffers, so a collider changing mid-ride allocates nothing.
    std::vector<Collider*>& changed = changing;
    // Pending is empty after the swap, since changed is cleared at the end of each run. The loop
    // below can therefore push waiting colliders into pending without touching the list it walks.
    changed.swap(pending);
    // New colliders (a level's terrain tiles) get their shapes first, so that the slow part,
    // their edge data, is made for all of them at once across threads.
    std::vector<EdgeJob> edges;
    for (Collider* c : changed) {
        ColliderNative& cn = *c->_native;
        const Transform& ct = c->GetTransform();
        if (cn.inWorld || cn.attached || cn.shapeBuilt) continue;
        // Skipped without a word here; the second loop meets the same collider again, warns and
        // queues it for later.
        if (!Math::IsFinite(ct.Position()) || !Math::IsFinite(ct.Rotation()) || !Math::IsFinite(ct.LossyScale())) continue;
        BuildShape(*c, cn, ct.LossyScale(), owner._settings, &edges);
    }
    // Has to come before the second loop, which puts these shapes to use in the world or in a
    // body.
    if (!edges.empty()) GenerateEdgeInfo(std::move(edges), owner._settings.edgeDataFolders, owner._settings.edgeCacheFolder);
    // Every collider is first taken out of wherever it was and then placed afresh, so a change of
    // parent, scale or trigger state needs no case of its own.
    for (Collider* c : changed) {
        ColliderNative& cn = *c->_native;
        // Removed before its shape may be replaced, because Bullet's cached pairs and algorithms
        // were made for the old shape.
        if (cn.inWorld) world.removeCollisionObject(cn.object.get());
        cn.inWorld = false;
        // The collider may have been a solid child or a trigger, and its trigger state may have
        // changed since, so both lists are searched. The dirty flag makes the old body rebuild its
        // compound without it.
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
            pending.push_back(c);
            continue;
        }
        const Vector3 scale = ct.LossyScale();
        // Scale is baked into the shape, so going from (1, 1, 1) to (2, 1, 1) needs a new one,
        // while a mere change of parent or layer keeps it.
        if (!cn.shapeBuilt || cn.builtScale != scale) BuildShape(*c, cn, scale, owner._settings);
        // Without a valid shape the collider stays out of the world. It is not queued again here,
        // so it waits until something else puts it in pending.
        if (!cn.shapeValid) continue;
        Rigidbody* body = BodyFor(*c, owner);
        // A solid collider on a body gets no collision object of its own: it only joins the child
        // list, and BuildBody adds its shape to the compound. Triggers on a body go on below.
        if (body && !c->IsTrigger()) {
            if (!c->IsConvex() && !body->IsKinematic())
                Log::WarningOnce("physics.concave",
                                 "[Physics] Concave {} on '{}' cannot move with a dynamic body; "
                                 "it will only collide while the body is kinematic",
                                 c->TypeName(), c->GetGameObject().Name());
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
        // Bullet calls its contact-added callback only when one of the two objects carries this
        // flag, and the materials are combined in that callback.
        int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (c->IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // A trigger riding on a body is moved from outside and not by the solver, which is what
        // Bullet calls kinematic; without a body it is static.
        flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        cn.object->setCollisionFlags(flags);
        cn.proxy.kind = c->IsTrigger() ? ProxyKind::Trigger : ProxyKind::Static;
        cn.proxy.collider = c;
        cn.proxy.body = body;
        // The clamp keeps the shift on the next line within range. Layer 5 gives the bit 32, and a
        // negative layer counts as layer 0.
        cn.proxy.layer = std::clamp(c->GetGameObject().Layer(), 0, Layers::Count - 1);
        cn.proxy.layerBits = 1u << cn.proxy.layer;
        cn.proxy.trigger = c->IsTrigger();
        cn.proxy.triggerLayers = c->IsTrigger() ? c->TriggerLayers() : Layers::Everything;
        cn.proxy.moving = body != nullptr;
        cn.proxy.dynamic = body && !body->IsKinematic();
        if (body) {
            cn.attached = body;
            // Kept so that the trigger can be placed from the body's pose alone, as the
            // multiplication below does.
            cn.localToBody = RelativeToBody(*c, cn, *body);
            body->_native->triggers.push_back(c);
            const Transform& bt = body->GetTransform();
            cn.object->setWorldTransform(ToBt(bt.Position(), bt.Rotation()) * cn.localToBody);
        } else {
            cn.object->setWorldTransform(ColliderFrame(*c, cn));
        }
        cn.seenVersion = c->GetTransform().Version();
        world.addCollisionObject(cn.object.get());
        // Static geometry sleeps: Bullet then skips its bounds every step until we move it.
        if (body) cn.object->setActivationState(DISABLE_DEACTIVATION);
        else cn.object->forceActivationState(ISLAND_SLEEPING);
        cn.inWorld = true;
    }
    changed.clear();
}

// A body as a compound of its children around their centre of mass, back in the world.
void WorldNative::BuildBody(Rigidbody& body) {
    BodyNative& bn = *body._native;
    Unpark(bn, body.IsKinematic());
    // Returning before the dirty flag is cleared is what lets Rebuild notice the body and try
    // again.
    if (!Math::IsFinite(body.GetTransform().Position()) || !Math::IsFinite(body.GetTransform().Rotation())) {
        Log::WarningOnce("physics.pose", "[Physics] '{}' has a pose that is not finite; it waits outside the world",
                         body.GetGameObject().Name());
        if (bn.inWorld) world.removeRigidBody(bn.body.get());
        bn.inWorld = false;
        return;
    }
    bn.dirty = false;
    // A Bullet constraint stores its frames relative to the centre of mass, which may move below,
    // so the joints let go first. BuildJoints runs once all bodies are done.
    DetachJoints(body);
    // addRigidBody picks the collision group from the kinematic and static flags, so a change of
    // those flags only takes effect by removing and adding the body.
    if (bn.inWorld) world.removeRigidBody(bn.body.get());
    bn.inWorld = false;

    // Children relative to the body's object frame, then the centre of mass.
    std::vector<btTransform>& frames = childFrames;
    frames.clear();
    Vector3 centroid{0, 0, 0};
    float volume = 0;
    // The union of the body's own layer and those of its children. Layer 0 with a child on layer 3
    // gives 1 | 8 = 9, so a query for either layer gets as far as the child test.
    std::uint32_t layerBits = 1u << std::clamp(body.GetGameObject().Layer(), 0, Layers::Count - 1);
    for (Collider* c : bn.children) {
        frames.push_back(RelativeToBody(*c, *c->_native, body));
        const float v = ShapeVolume(*c->_native->shape);
        // The child's frame origin weighted by its box volume. Volumes 1 at x = 0 and 3 at x = 4
        // give 12 / 4 = 3.
        centroid += ToGlm(frames.back().getOrigin()) * v;
        volume += v;
        layerBits |= 1u << std::clamp(c->GetGameObject().Layer(), 0, Layers::Count - 1);
    }
    // A custom centre wins over the computed one, and a body without children falls back on its
    // object's origin.
    bn.centerOfMass = body._hasCustomCenterOfMass ? body._customCenterOfMass : volume > 0 ? centroid / volume : Vector3(0, 0, 0);
    bn.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(bn.children.size()));
    // Bullet turns a body about the origin of its shape, so the children are shifted to put the
    // centre of mass there. With the centre at y = 1, a child at y = 3 lands at y = 2.
    const btTransform toCentre(btQuaternion::getIdentity(), ToBt(-bn.centerOfMass));
    for (std::size_t i = 0; i < bn.children.size(); ++i) {
        bn.children[i]->_native->localToBody = frames[i];
        // Children are added in the order of bn.children, so index i in the compound and in the
        // list mean the same collider. Changing one order without the other would report hits on
        // the wrong collider.
        bn.compound->addChildShape(toCentre * frames[i], bn.children[i]->_native->shape.get());
    }
    btRigidBody& rb = *bn.body;
    // Bullet does not add a rigid body that has no shape, so one without colliders gets the empty
    // shape.
    rb.setCollisionShape(bn.children.empty() ? static_cast<btCollisionShape*>(&bn.empty) : bn.compound.get());

    int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (body.IsKinematic()) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        // With no shape to compute it from, the inertia stays at 1 on each axis, so the body can
        // still turn.
        btVector3 inertia(1, 1, 1);
        if (!bn.children.empty()) bn.compound->calculateLocalInertia(body.Mass(), inertia);
        rb.setMassProps(body.Mass(), inertia);
    }
    // Written after setMassProps, which marks a body of zero mass as static; a kinematic body
    // would otherwise keep that flag too.
    rb.setCollisionFlags(flags);
    rb.updateInertiaTensor();
    body.SetConstraints(body.Constraints());

    if (body.DetectionMode() == CollisionDetectionMode::Continuous && !bn.children.empty()) {
        btVector3 lo, hi;
        bn.compound->getAabb(btTransform::getIdentity(), lo, hi);
        // Half extents of the whole compound. Bounds of 2 by 1 by 4 give a smallest half extent of
        // 0.5, hence a motion threshold of 0.25 and a swept sphere of radius 0.4 that fits inside
        // the bounds.
        const btVector3 e = (hi - lo) * 0.5f;
        const float smallest = std::min({e.x(), e.y(), e.z()});
        rb.setCcdMotionThreshold(smallest * 0.5f);
        rb.setCcdSweptSphereRadius(smallest * 0.8f);
    } else {
        // Zero switches continuous detection off in Bullet, so the swept radius is not looked at.
        rb.setCcdMotionThreshold(0);
    }

    const Transform& t = body.GetTransform();
    const btTransform pose = ToBt(t.Position(), t.Rotation()) * ObjectToBody(bn);
    rb.setWorldTransform(pose);
    // The interpolation pose is set as well, or Bullet would go on from the pose before the
    // rebuild.
    rb.setInterpolationWorldTransform(pose);
    bn.seenVersion = t.Version();
    // Both poses are made equal, so blending between them cannot show the body sliding in from its
    // former place.
    body._currentPose = body._previousPose = {t.Position(), t.Rotation()};

    bn.proxy.layer = std::clamp(body.GetGameObject().Layer(), 0, Layers::Count - 1);
    bn.proxy.layerBits = layerBits;
    bn.proxy.moving = true;
    bn.proxy.dynamic = !body.IsKinematic();
    bn.proxy.trigger = false;
    // Triggers on the body have proxies of their own, which would otherwise keep the old value
    // when the body switches between kinematic and dynamic.
    for (Collider* c : bn.triggers) c->_native->proxy.dynamic = !body.IsKinematic();

    world.addRigidBody(&rb);
    // Set after addRigidBody, which gives a dynamic body the world's gravity and would overwrite a
    // zero set earlier.
    rb.setGravity(body.UseGravity() && !body.IsKinematic() ? ToBt(owner._settings.gravity) : btVector3(0, 0, 0));
    if (body.IsKinematic() || !body.SleepingAllowed()) rb.setActivationState(DISABLE_DEACTIVATION);
    else rb.activate(true);
    bn.inWorld = true;
}

// Joints whose bodies are both in the world get their constraint.
void WorldNative::BuildJoints() {
    for (Joint* j : joints) {
        JointNative& jn = *j->_native;
        if (!jn.dirty || jn.constraint) continue;
        auto* own = j->GetGameObject().GetComponent<Rigidbody>();
        Rigidbody* other = j->ConnectedBody();
        // A joint whose ends are not ready stays dirty, so a later Rebuild can still build it.
        // Having no connected body is allowed, and then only the joint's own body has to be in the
        // world.
        if (!own || !own->_native->inWorld || (other && !other->_native->inWorld)) continue;
        jn.dirty = false;
        JointBuilder builder(*j, *own->_native, other ? other->_native.get() : nullptr);
        j->BuildConstraint(builder);
        jn.constraint = builder.Take();
        // Bullet's second argument turns collisions between the linked bodies off, hence the
        // negation.
        world.addConstraint(jn.constraint.get(), !j->EnableCollision());
    }
}

// A kinematic body with no shape meets nothing: unless a joint ties it to a body the solver
// moves, nothing in Bullet's step needs it awake.
void WorldNative::ParkIdleBodies() {
    // The marks are worked out afresh on each run, so a body whose last joint went away can be
    // parked again.
    for (Rigidbody* body : bodies) body->_native->held = false;
    for (Joint* j : joints) {
        const btTypedConstraint* c = j->_native->constraint.get();
        if (!c) continue;
        const btRigidBody& a = c->getRigidBodyA();
        const btRigidBody& b = c->getRigidBodyB();
        // Neither end can be moved by the solver, so the constraint gives no reason to keep them
        // awake.
        if (a.isStaticOrKinematicObject() && b.isStaticOrKinematicObject()) continue;
        for (const btRigidBody* end : {&a, &b})
            if (const Proxy* p = ProxyOf(end); p && p->body) p->body->_native->held = true;
    }
    for (Rigidbody* body : bodies) {
        BodyNative& bn = *body->_native;
        if (!bn.inWorld) continue;
        if (body->IsKinematic() && bn.children.empty() && !bn.held) Park(bn);
        else Unpark(bn, body->IsKinematic());
    }
}

// Parents before children: writing a parent moves its children's Transforms.
void WorldNative::OrderWrites() {
    // Depth is the number of ancestors: 0 for a root object, 2 for a grandchild.
    auto depth = [](const Rigidbody* b) {
        int d = 0;
        for (const GameObject* o = b->GetGameObject().Parent(); o; o = o->Parent()) ++d;
        return d;
    };
    writeOrder.clear();
    writeDepths.clear();
    // A stable insertion sort: a handful of bodies, and no buffer to allocate as stable_sort does.
    for (Rigidbody* body : bodies) {
        if (!body->_native->inWorld) continue;
        const int d = depth(body);
        std::size_t at = writeOrder.size();
        writeOrder.push_back(body);
        writeDepths.push_back(d);
        // The strict comparison keeps bodies of equal depth in their order in bodies. Depths 2, 0,
        // 1 become 0, 2 and then 0, 1, 2.
        for (; at > 0 && writeDepths[at - 1] > d; --at) {
            writeOrder[at] = writeOrder[at - 1];
            writeDepths[at] = writeDepths[at - 1];
        }
        writeOrder[at] = body;
        writeDepths[at] = d;
    }
}

} // namespace Engine::PhysicsDetail
