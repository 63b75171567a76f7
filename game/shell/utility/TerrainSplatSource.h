#pragma once
// Texture weights read from a level's terrain.
#include "engine/core/Ref.h"
#include "engine/terrain/Terrain.h"
#include "game/shell/utility/TerrainExtensions.h"

namespace Frostmere {

class TerrainSplatSource final : public ITerrainSplatSource {
public:
    explicit TerrainSplatSource(Engine::Terrain& terrain) : _terrain(&terrain) {}

    Engine::Vector3 TerrainPosition() const override;
    Engine::Vector3 TerrainSize() const override;
    // A terrain that has gone, or has no alphamap, reads as none (0 by 0).
    int AlphamapWidth() const override;
    int AlphamapHeight() const override { return AlphamapWidth(); }
    std::array<float, 4> AlphamapTexel(int x, int z) const override;

private:
    Engine::Ref<Engine::Terrain> _terrain;
};

} // namespace Frostmere
