/*
 * Adapts an engine terrain to the weight lookup through a Ref checked on each call, so a destroyed
 * terrain yields zeros. AlphamapWidth reports a size only when the weight array is long enough for
 * it, and AlphamapTexel relies on that to stay in bounds.
 */
#include "game/shell/utility/TerrainSplatSource.h"

namespace Frostmere {

Engine::Vector3 TerrainSplatSource::TerrainPosition() const { return _terrain ? _terrain->Position() : Engine::Vector3(0); }

Engine::Vector3 TerrainSplatSource::TerrainSize() const {
    auto* t = _terrain.Get();
    return t && t->Data() ? t->Data()->Size() : Engine::Vector3(0);
}

int TerrainSplatSource::AlphamapWidth() const {
    auto* t = _terrain.Get();
    if (!t || !t->Data()) return 0;
    const auto& data = *t->Data();
    const int resolution = data.AlphamapResolution();
    // Widened before multiplying, so the product is not computed in int.
    const auto needed = static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution) *
                        Engine::TerrainData::SplatLayers;
    return data.Alphamap().size() >= needed ? resolution : 0;
}

std::array<float, 4> TerrainSplatSource::AlphamapTexel(int x, int z) const {
    const int resolution = AlphamapWidth();
    if (resolution <= 0 || x < 0 || z < 0 || x >= resolution || z >= resolution) return {0, 0, 0, 0};
    const auto& weights = _terrain->Data()->Alphamap();
    // Rows run along z and a texel's weights lie side by side: at resolution 512, x = 3 and z = 2
    // is texel 1027, then scaled by SplatLayers.
    const std::size_t at = (static_cast<std::size_t>(z) * resolution + x) * Engine::TerrainData::SplatLayers;
    return {weights[at], weights[at + 1], weights[at + 2], weights[at + 3]};
}

} // namespace Frostmere
