#pragma once
// A heightmap terrain placed with its corner at the object's position (terrains are not rotated
// or scaled). Sampling works in world space; the renderer draws terrains that draw themselves.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/terrain/TerrainData.h"

#include <array>
#include <memory>
#include <vector>

namespace Engine {

class Terrain : public Component {
public:
    Terrain();
    ~Terrain() override;

    const std::shared_ptr<TerrainData>& Data() const { return _data; }
    void SetTerrainData(std::shared_ptr<TerrainData> data);
    Vector3 Position() const;

    // Height of the surface under a world point, relative to the terrain's position.
    float SampleHeight(const Vector3& worldPosition) const;
    Vector3 SampleNormal(const Vector3& worldPosition) const;
    // Weights of the four splat layers under a world point.
    std::array<float, TerrainData::SplatLayers> SampleAlphamap(const Vector3& worldPosition) const;
    // Whether a world point lies over the terrain (its x and z inside the grid).
    bool Contains(const Vector3& worldPosition) const;

    bool DrawsItself() const { return _drawsItself; }
    void SetDrawsItself(bool draws) { _drawsItself = draws; }

    // Terrains that are active and enabled, in the order they came alive.
    static const std::vector<Terrain*>& ActiveTerrains();

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "Terrain"; }

private:
    Vector3 Normalised(const Vector3& worldPosition) const;

    std::shared_ptr<TerrainData> _data;
    bool _drawsItself = true;
};

} // namespace Engine
