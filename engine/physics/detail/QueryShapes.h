#pragma once
// Private to engine/physics: a stand-in for a static heightfield in queries. It hands its
// triangles on unchanged and in their order, leaving out only those the query cannot reach or
// no longer needs, so a query through it finds exactly what it finds through the heightfield.
#include <btBulletCollisionCommon.h>

namespace Engine::PhysicsDetail {

class TriangleGate final : public btConcaveShape {
public:
    explicit TriangleGate(const btConcaveShape& inner) : _inner(inner) {
        m_shapeType = inner.getShapeType();
        m_collisionMargin = inner.getMargin();
    }

    // Triangles wholly outside the asked box grown by this much are left out; none when negative.
    btScalar reach = -1;
    // Once this is set no more triangles are handed on.
    const bool* done = nullptr;

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin, const btVector3& aabbMax) const override {
        Gate gate(*callback, *this);
        if (reach >= 0) {
            const btVector3 grow(reach, reach, reach);
            gate.lo = aabbMin - grow;
            gate.hi = aabbMax + grow;
        }
        _inner.processAllTriangles(&gate, aabbMin, aabbMax);
    }
    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override {
        _inner.getAabb(t, aabbMin, aabbMax);
    }
    void getBoundingSphere(btVector3& center, btScalar& radius) const override { _inner.getBoundingSphere(center, radius); }
    btScalar getAngularMotionDisc() const override { return _inner.getAngularMotionDisc(); }
    btScalar getContactBreakingThreshold(btScalar factor) const override { return _inner.getContactBreakingThreshold(factor); }
    void setLocalScaling(const btVector3&) override {}
    const btVector3& getLocalScaling() const override { return _inner.getLocalScaling(); }
    void calculateLocalInertia(btScalar mass, btVector3& inertia) const override { _inner.calculateLocalInertia(mass, inertia); }
    const char* getName() const override { return _inner.getName(); }
    btScalar getMargin() const override { return _inner.getMargin(); }
    void setMargin(btScalar) override {}

private:
    struct Gate final : btTriangleCallback {
        Gate(btTriangleCallback& n, const TriangleGate& o) : next(n), owner(o) {}
        btTriangleCallback& next;
        const TriangleGate& owner;
        btVector3 lo{0, 0, 0}, hi{0, 0, 0};
        void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
            if (owner.done && *owner.done) return;
            if (owner.reach >= 0) {
                btVector3 tlo = triangle[0], thi = triangle[0];
                tlo.setMin(triangle[1]);
                tlo.setMin(triangle[2]);
                thi.setMax(triangle[1]);
                thi.setMax(triangle[2]);
                if (tlo.x() > hi.x() || thi.x() < lo.x() || tlo.y() > hi.y() || thi.y() < lo.y() || tlo.z() > hi.z() ||
                    thi.z() < lo.z())
                    return;
            }
            next.processTriangle(triangle, partId, triangleIndex);
        }
    };
    const btConcaveShape& _inner;
};

// How far outside a sweep's box its shape can reach on the way: its turn (the sweep's box holds
// the shape as it ends) and the triangles' margin, with room to spare over Bullet's 1 mm contact
// tolerance, so no triangle left out could have been met.
inline btScalar SweepReach(const btConvexShape& shape, const btTransform& from, const btTransform& to, btScalar triangleMargin) {
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(from, to, 1, linear, angular);
    return angular.length() * shape.getAngularMotionDisc() + triangleMargin + btScalar(0.01);
}

// Sweeps a shape against a heightfield through the gate, as the world's sweep would have.
inline void SweepHeightfield(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                             btCollisionObject& object, btCollisionWorld::ConvexResultCallback& result,
                             btScalar allowedPenetration) {
    TriangleGate gate(*static_cast<const btConcaveShape*>(object.getCollisionShape()));
    gate.reach = SweepReach(shape, from, to, gate.getMargin());
    btCollisionWorld::objectQuerySingle(&shape, from, to, &object, &gate, object.getWorldTransform(), result, allowedPenetration);
}

} // namespace Engine::PhysicsDetail
