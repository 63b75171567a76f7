/*
 * Registers the readers that build terrain components from scene JSON. The terrain reader fills a
 * fresh TerrainData before attaching it, leaving range and size checks to the data's own setters.
 */
#include "engine/terrain/TerrainRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainCollider.h"

#include <nlohmann/json.hpp>

namespace Engine {
namespace {

// The limit is checked before reserving, which bounds the memory a scene can request. A non-number
// becomes NAN to keep its position: SetHeights then rejects the whole grid, while SetAlphamap
// turns that entry into 0. A missing or oversized array comes back empty.
std::vector<float> Numbers(const nlohmann::json& j, std::string_view key, std::size_t limit) {
    std::vector<float> out;
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() > limit) return out;
    out.reserve(it->size());
    for (const auto& v : *it) out.push_back(v.is_number() ? v.get<float>() : NAN);
    return out;
}

} // namespace

void RegisterTerrainComponents(ComponentRegistry& registry) {
    registry.Register<Terrain>("Terrain", [](Terrain& t, const nlohmann::json& j, SceneReadContext&) {
        auto data = std::make_shared<TerrainData>();
        data->SetSize(Fields::Vec3(j, "size", data->Size()));
        constexpr std::size_t maxSamples = std::size_t(TerrainData::MaxResolution) * TerrainData::MaxResolution;
        // A resolution of 0 fails the check in SetHeights, so the flat default grid stays.
        if (j.contains("heights")) data->SetHeights(Fields::Int(j, "resolution", 0), Numbers(j, "heights", maxSamples));
        if (j.contains("alphamap"))
            data->SetAlphamap(Fields::Int(j, "alphamapResolution", 0),
                              Numbers(j, "alphamap", maxSamples * TerrainData::SplatLayers));
        t.SetTerrainData(std::move(data));
        t.SetDrawsItself(Fields::Bool(j, "drawsItself", true));
    });
    registry.Register<TerrainCollider>("TerrainCollider", [](TerrainCollider& c, const nlohmann::json& j, SceneReadContext&) {
        c.SetTrigger(Fields::Bool(j, "isTrigger", false));
        // If the Terrain is not on the object yet, OnEnable looks for it again.
        if (auto* terrain = c.GetGameObject().GetComponent<Terrain>()) c.SetTerrainData(terrain->Data());
    });
}

} // namespace Engine
