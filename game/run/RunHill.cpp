#include "game/run/RunHill.h"

#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainCollider.h"
#include "engine/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>

namespace Frostmere {

HillDescription RunHill::Describe(int overallIndex) {
    HillDescription hill;
    const int i = std::max(overallIndex, 0) % 3;
    hill.length = 420.0f + 120.0f * static_cast<float>(i);
    hill.finishZ = hill.length - 60.0f;
    hill.startGrade = 0.72f - 0.04f * static_cast<float>(i);
    hill.endGrade = 0.14f;
    for (float z = 70.0f + 10.0f * static_cast<float>(i); z < hill.finishZ - 20.0f; z += 90.0f) hill.kickers.push_back(z);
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
        else if (t > 1.0f && t < 1.0f + 4.0f / hill.kickerLength) h += hill.kickerHeight * (1.0f - (t - 1.0f) * hill.kickerLength / 4.0f);
    }
    return h;
}

Engine::GameObject& RunHill::Build(Engine::Scene& scene, HillDescription& hill) {
    Engine::GameObject& root = scene.CreateObject("Hill");
    Engine::GameObject& object = root.CreateChild("Terrain");
    const float length = hill.length;
    const int resolution = std::clamp(static_cast<int>(length / 2.0f) + 1, 33, 1025);
    const int xResolution = resolution; // the terrain grid is square
    const float bottom = HeightAt(hill, length + StartZ) - 20.0f;
    const float top = hill.startHeight + hill.kickerHeight + 5.0f;
    const float sizeY = top - bottom;
    auto data = std::make_shared<Engine::TerrainData>();
    data->SetSize({hill.width, sizeY, length});
    std::vector<float> heights(static_cast<std::size_t>(resolution) * xResolution);
    for (int zi = 0; zi < resolution; ++zi) {
        const float z = StartZ + length * static_cast<float>(zi) / static_cast<float>(resolution - 1);
        const float h = (HeightAt(hill, z) - bottom) / sizeY;
        for (int xi = 0; xi < xResolution; ++xi) {
            // Raised banks keep a rider who drifts to the side on the hill.
            const float x = hill.width * (static_cast<float>(xi) / static_cast<float>(xResolution - 1) - 0.5f);
            const float bank = std::max(0.0f, std::abs(x) - hill.width * 0.38f);
            heights[static_cast<std::size_t>(zi) * xResolution + xi] = std::min(1.0f, h + 0.08f * bank * bank / sizeY);
        }
    }
    data->SetHeights(resolution, std::move(heights));
    object.GetTransform().SetPosition({-hill.width * 0.5f, bottom, StartZ});
    object.AddComponent<Engine::Terrain>().SetTerrainData(data);
    object.AddComponent<Engine::TerrainCollider>();
    hill.slingshotPosition.y = HeightAt(hill, hill.slingshotPosition.z);
    return root;
}

} // namespace Frostmere
