/*
 * A collider described by a sphere kind and a radius, with radius changes passed on to its base
 * class.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

class SphereCollider : public Collider {
public:
    float Radius() const { return _radius; }
    void SetRadius(float radius) {
        // Stored before ShapeChanged() so that a Shape() call from there sees the new radius.
        _radius = radius;
        ShapeChanged();
    }
    ColliderShape Shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Sphere;
        s.radius = _radius;
        return s;
    }
    const char* TypeName() const override { return "SphereCollider"; }

private:
    float _radius = 0.5f;
};

} // namespace Engine
