#include "game/run/RunHill.h"

#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainCollider.h"
#include "engine/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>

namespace Frostmere {

HillDescription RunHill::Describe(int overallIndex) {
    HillDescription hill;
    const int i = std::max(overallIndex, 0) % 3;
    // Gentle grades, as on the shipped levels: the launch carries the ride.
    hill.length = 340.0f + 100.0f * static_cast<float>(i);
    hill.finishZ = hill.length - 60.0f;
    hill.startGrade = 0.11f;
    hill.endGrade = 0.17f + 0.01f * static_cast<float>(i);
    for (float z = 120.0f + 10.0f * static_cast<float>(i); z < hill.finishZ - 20.0f; z += 80.0f) hill.kickers.push_back(z);
    for (float z = 100.0f; z < hill.finishZ; z += 100.0f) hill.checkpoints.push_back(z);
    return hill;
}

float RunHill::HeightAt(const HillDescription& hill, float z) {
    // A flat pad for the slingshot, then a slope whose grade falls linearly to the bottom.
    const float padEnd = 6.0f;
    float h = hill.startHeight;
    if (z > padEnd) {
        const float span = std::max(hill.length + StartZ - padEnd, 1.0f);
        const float s = std::min(z - padEnd, span);
        const float k = (hill.startGrade - hill.endGrade) / span;
        // Round the top over the first metres so the launch does not hit an edge.
        const float ease = std::min(s / 12.0f, 1.0f);
        h -= (hill.startGrade * s - 0.5f * k * s * s) * ease;
    }
    for (float lip : hill.kickers) {
        const float t = (z - (lip - hill.kickerLength)) / hill.kickerLength;
        if (t > 0.0f && t <= 1.0f) h += hill.kickerHeight * t * t;
        else if (t > 1.0f && t < 1.0f + 4.0f / hill.kickerLength)
            h += hill.kickerHeight * (1.0f - (t - 1.0f) * hill.kickerLength / 4.0f);
    }
    return h;
}

Engine::GameObject& RunHill::Build(Engine::Scene& scene, HillDescription& hill) {
    Engine::GameObject& root = scene.CreateObject("Hill");
    // Square tiles a metre apart: terrain grids are square, and a narrow hill in one grid would
    // carry far more samples across than along it.
    const float tile = hill.width;
    const int resolution = static_cast<int>(tile) + 1;
    const int tiles = static_cast<int>(std::ceil(hill.length / tile));
    const float bottom = HeightAt(hill, StartZ + tile * static_cast<float>(tiles)) - 20.0f;
    const float top = hill.startHeight + hill.kickerHeight + 5.0f;
    const float sizeY = top - bottom;
    for (int t = 0; t < tiles; ++t) {
        const float z0 = StartZ + tile * static_cast<float>(t);
        auto data = std::make_shared<Engine::TerrainData>();
        data->SetSize({tile, sizeY, tile});
        std::vector<float> heights(static_cast<std::size_t>(resolution) * resolution);
        for (int zi = 0; zi < resolution; ++zi) {
            const float h = (HeightAt(hill, z0 + tile * static_cast<float>(zi) / static_cast<float>(resolution - 1)) - bottom) /
                            sizeY;
            for (int xi = 0; xi < resolution; ++xi) {
                // Raised banks keep a rider who drifts to the side on the hill.
                const float x = tile * (static_cast<float>(xi) / static_cast<float>(resolution - 1) - 0.5f);
                const float bank = std::max(0.0f, std::abs(x) - hill.width * 0.38f);
                heights[static_cast<std::size_t>(zi) * resolution + xi] = std::min(1.0f, h + 0.08f * bank * bank / sizeY);
            }
        }
        Engine::TerrainMeshData look;
        look.heights = heights;
        look.resolution = resolution;
        look.size = {tile, sizeY, tile};
        look.alphamapResolution = 1;
        look.alphamap = {1, 0, 0, 0};
        look.layers[0].color = {0.86f, 0.9f, 1.0f, 1};
        data->SetHeights(resolution, std::move(heights));
        Engine::GameObject& object = root.CreateChild("Terrain" + std::to_string(t));
        object.GetTransform().SetPosition({-tile * 0.5f, bottom, z0});
        object.AddComponent<Engine::Terrain>().SetTerrainData(data);
        object.AddComponent<Engine::TerrainCollider>();
        object.AddComponent<Engine::TerrainRenderer>().SetData(look);
    }
    hill.slingshotPosition.y = HeightAt(hill, hill.slingshotPosition.z);
    return root;
}

} // namespace Frostmere
