#pragma once
// The collider of a terrain: the same heights as the Terrain on its object (or data set
// directly), rebuilt when the data changes.
#include "engine/physics/HeightfieldCollider.h"
#include "engine/terrain/TerrainData.h"

#include <memory>

namespace Engine {

class Terrain;

class TerrainCollider : public HeightfieldCollider {
public:
    const std::shared_ptr<TerrainData>& Data() const { return _data; }
    void SetTerrainData(std::shared_ptr<TerrainData> data);

    void OnEnable() override;
    void FixedUpdate() override;
    const char* TypeName() const override { return "TerrainCollider"; }

private:
    void Refresh();

    std::shared_ptr<TerrainData> _data;
    std::uint32_t _seenVersion = 0;
};

} // namespace Engine
