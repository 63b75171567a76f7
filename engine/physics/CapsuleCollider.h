/*
 * Describes a capsule by radius, full height and axis; each setter stores its value and then calls
 * ShapeChanged, and Shape copies the three fields into a fresh description.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

// Height is the full length, caps included; direction is the axis (0 x, 1 y, 2 z).
class CapsuleCollider : public Collider {
public:
    float Radius() const { return _radius; }
    float Height() const { return _height; }
    int Direction() const { return _direction; }
    void SetRadius(float radius) {
        _radius = radius;
        ShapeChanged();
    }
    void SetHeight(float height) {
        _height = height;
        ShapeChanged();
    }
    void SetDirection(int axis) {
        // An axis outside 0..2 falls back to y, so both -1 and 3 become 1.
        _direction = axis < 0 || axis > 2 ? 1 : axis;
        ShapeChanged();
    }
    ColliderShape Shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Capsule;
        s.radius = _radius;
        s.height = _height;
        s.direction = _direction;
        return s;
    }
    const char* TypeName() const override { return "CapsuleCollider"; }

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

} // namespace Engine
