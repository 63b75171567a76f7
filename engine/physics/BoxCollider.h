/*
 * Describes an axis-aligned box in local space and reports each resize through ShapeChanged.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

class BoxCollider : public Collider {
public:
    const Vector3& Size() const { return _size; }
    void SetSize(const Vector3& size) {
        _size = size;
        ShapeChanged();
    }
    ColliderShape Shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Box;
        // Size is the full edge length, so the default 1 gives half extents of 0.5.
        s.halfExtents = _size * 0.5f;
        return s;
    }
    const char* TypeName() const override { return "BoxCollider"; }

private:
    Vector3 _size{1, 1, 1};
};

} // namespace Engine
