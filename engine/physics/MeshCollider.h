#pragma once
// A triangle mesh. Convex meshes use their hull and may move with a body; concave meshes are
// for static geometry only.
#include "engine/physics/Collider.h"

namespace Engine {

class MeshCollider : public Collider {
public:
    const std::shared_ptr<const CollisionMesh>& Mesh() const { return _mesh; }
    void SetMesh(std::shared_ptr<const CollisionMesh> mesh) {
        _mesh = std::move(mesh);
        ShapeChanged();
    }
    bool Convex() const { return _convex; }
    void SetConvex(bool convex) {
        _convex = convex;
        ShapeChanged();
    }
    ColliderShape Shape() const override {
        ColliderShape s;
        s.kind = _convex ? ColliderShape::Kind::ConvexMesh : ColliderShape::Kind::Mesh;
        s.mesh = _mesh;
        return s;
    }
    const char* TypeName() const override { return "MeshCollider"; }

private:
    std::shared_ptr<const CollisionMesh> _mesh;
    bool _convex = false;
};

} // namespace Engine
