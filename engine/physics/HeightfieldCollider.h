#pragma once
// A grid of heights with its corner at the object's origin, spanning size.x × size.z, heights
// 0..1 scaled by size.y. Internal triangle edges are smoothed so bodies slide across seams.
#include "engine/physics/Collider.h"

namespace Engine {

class HeightfieldCollider : public Collider {
public:
    // Heights: resolution × resolution values, row by row along z. Kept alive while in use.
    void SetHeights(std::shared_ptr<const std::vector<float>> heights, int resolution, const Vector3& size) {
        _heights = std::move(heights);
        _resolution = resolution;
        _size = size;
        ShapeChanged();
    }
    ColliderShape Shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Heightfield;
        s.heights = _heights;
        s.resolution = _resolution;
        s.size = _size;
        return s;
    }
    const char* TypeName() const override { return "HeightfieldCollider"; }

private:
    std::shared_ptr<const std::vector<float>> _heights;
    int _resolution = 0;
    Vector3 _size{0, 0, 0};
};

} // namespace Engine
