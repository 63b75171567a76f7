#pragma once
// Texture-layer weights of a terrain at a world position (the friction module reads the snow).
#include "engine/core/Math.h"

#include <array>

namespace Frostmere {

// What the weight lookup needs of a terrain; the terrain module supplies it.
class ITerrainSplatSource {
public:
    virtual ~ITerrainSplatSource() = default;
    virtual Engine::Vector3 TerrainPosition() const = 0;
    virtual Engine::Vector3 TerrainSize() const = 0;
    virtual int AlphamapWidth() const = 0;
    virtual int AlphamapHeight() const = 0;
    // The four layer weights of the first alphamap texture at texel (x, z).
    virtual std::array<float, 4> AlphamapTexel(int x, int z) const = 0;
};

class TerrainExtensions {
public:
    // Layers 0 to 3; another layer, or a terrain without an alphamap, reads 0. Positions off the
    // terrain read its nearest edge texel.
    static float GetTextureFactor(const ITerrainSplatSource& terrain, const Engine::Vector3& position, int layerIndex);
};

} // namespace Frostmere
