/*
 * Maps a world position to an alphamap texel through the terrain's origin and size and returns one
 * layer's weight there, without blending between texels.
 */
#include "game/shell/utility/TerrainExtensions.h"

#include <algorithm>
#include <cmath>

namespace Frostmere {

float TerrainExtensions::GetTextureFactor(const ITerrainSplatSource& terrain, const Engine::Vector3& position, int layerIndex) {
    if (layerIndex < 0 || layerIndex > 3) return 0;
    const int width = terrain.AlphamapWidth();
    const int height = terrain.AlphamapHeight();
    const Engine::Vector3 origin = terrain.TerrainPosition();
    const Engine::Vector3 size = terrain.TerrainSize();
    if (width <= 0 || height <= 0 || size.x <= 0 || size.z <= 0) return 0;
    // With origin 0, size 100 and width 512, x = 25 gives 0.25 * 512 = texel 128.
    const float fx = std::floor((position.x - origin.x) / size.x * static_cast<float>(width));
    const float fz = std::floor((position.z - origin.z) / size.z * static_cast<float>(height));
    // A NaN would pass through the clamp, and casting it to int is undefined.
    if (!std::isfinite(fx) || !std::isfinite(fz)) return 0;
    // Clamped before the cast, since a far-off position may not fit an int; the far edge itself,
    // 512, becomes 511.
    const int x = static_cast<int>(std::clamp(fx, 0.0f, static_cast<float>(width - 1)));
    const int z = static_cast<int>(std::clamp(fz, 0.0f, static_cast<float>(height - 1)));
    return terrain.AlphamapTexel(x, z)[static_cast<std::size_t>(layerIndex)];
}

} // namespace Frostmere
