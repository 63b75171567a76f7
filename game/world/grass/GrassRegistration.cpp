/*
 * Maps scene-file names to the grass and distance-detail components and fills each new component
 * from its JSON entry. Most fields are read with their present value as the fallback, so a key
 * left out keeps the component's default, and some values are then limited to a range before
 * anything is built from them. Materials are created here from colours in the level. References to
 * other scene objects are collected as paths and looked up in an AfterLoad callback, once the
 * objects they name can be found.
 */
#include "game/world/grass/GrassRegistration.h"

#include "game/world/grass/DistanceBasedDetail.h"
#include "game/world/grass/GrassPatchRenderer.h"
#include "game/world/grass/GrassRenderers.h"
#include "game/world/grass/GrassRendering.h"

#include "engine/core/ComponentRegistry.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Frostmere {
namespace {

using Engine::Fields::Float;
using Engine::Fields::Int;
using nlohmann::json;

// Accepts only an array of exactly two numbers. Anything else gives the whole fallback, never a
// mix: [1] or [1, "x"] leaves both components as they were.
Engine::Vector2 Vec2(const json& j, const char* key, Engine::Vector2 fallback) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) return fallback;
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

// A level names its grass by colours; the material is made here.
Engine::MaterialPtr ReadGrassMaterial(const json& j) {
    // The three literal colours stand in for the keys a level leaves out. Each component read
    // makes its own call, so no two of them are handed a material from the same one.
    return GrassRendering::MakeMaterial(Engine::Fields::ColorValue(j, "color", {0.36f, 0.55f, 0.22f, 1}),
                                        Engine::Fields::ColorValue(j, "tipColor", {0.75f, 0.85f, 0.45f, 1}),
                                        Engine::Fields::ColorValue(j, "layer2Color", {0.62f, 0.60f, 0.38f, 1}));
}

// A ground material for the splat binder: the terrain's shader with the level's four layer
// colours, which reads the splat map the binder hands it.
Engine::MaterialPtr ReadGroundMaterial(const json& j) {
    auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Terrain);
    material->SetColor({1, 1, 1, 1});
    // A missing or malformed layerColors is not an error: the loop still runs for all four layers
    // and sets them white.
    const auto it = j.find("layerColors");
    for (int i = 0; i < 4; ++i) {
        Engine::Color colour{1, 1, 1, 1};
        // The size test comes before the index, so a list of two colours fills layers 0 and 1 and
        // leaves 2 and 3 white.
        if (it != j.end() && it->is_array() && static_cast<int>(it->size()) > i &&
            (*it)[static_cast<std::size_t>(i)].is_array()) {
            // ColorValue looks a colour up by key in an object, while the layer colours are bare
            // array elements. Wrapping the element as {"c": [...]} lets the same reader serve
            // both.
            json holder{{"c", (*it)[static_cast<std::size_t>(i)]}};
            colour = Engine::Fields::ColorValue(holder, "c", colour);
        }
        const std::string index = std::to_string(i);
        // The index becomes part of the property name, giving _Layer0Color to _Layer3Color. The
        // tiling beside it is 0.125 for every layer and is not read from the level.
        material->Values().SetColor("_Layer" + index + "Color", colour);
        material->Values().SetFloat("_Layer" + index + "Tiling", 1.0f / 8.0f);
    }
    return material;
}

// Overwrites the settings in place, so s must already hold its defaults when it is passed in: they
// are the fallback of every read below.
void ReadPatchSettings(GrassPatchSettings& s, const json& j) {
    // Only read here. The upper limit is applied by the last statement of the function, so 100 in
    // a level ends up as 64.
    s._density = Float(j, "density", s._density);
    // A negative distance is read as 0, because once squared for a distance test it would turn
    // into a positive reach: -20 would act like 20.
    s._maxDrawDistance = std::max(Float(j, "maxDrawDistance", s._maxDrawDistance), 0.0f);
    s._chunkSize = Float(j, "chunkSize", s._chunkSize);
    s._patchHeight = Float(j, "patchHeight", s._patchHeight);
    s._patchWidth = Float(j, "patchWidth", s._patchWidth);
    s._layer2PatchHeight = Float(j, "layer2PatchHeight", s._layer2PatchHeight);
    s._layer2PatchWidth = Float(j, "layer2PatchWidth", s._layer2PatchWidth);
    s._sizeVariation = std::clamp(Float(j, "sizeVariation", s._sizeVariation), 0.0f, 2.0f);
    s._minPatchHeight = Float(j, "minPatchHeight", s._minPatchHeight);
    s._windDirection = Vec2(j, "windDirection", s._windDirection);
    s._windSpeed = Float(j, "windSpeed", s._windSpeed);
    s._windStrength = Float(j, "windStrength", s._windStrength);
    s._minNormalY = Float(j, "minNormalY", s._minNormalY);
    s._suppressedLayerIndex = Int(j, "suppressedLayerIndex", s._suppressedLayerIndex);
    s._layer2FadeStart = Float(j, "layer2FadeStart", s._layer2FadeStart);
    s._layer2FadeEnd = Float(j, "layer2FadeEnd", s._layer2FadeEnd);
    s._buildDelay = Float(j, "buildDelay", s._buildDelay);
    s._buildBudgetMs = Float(j, "buildBudgetMs", s._buildBudgetMs);
    s._streamMargin = Float(j, "streamMargin", s._streamMargin);
    // A downloaded level cannot ask for a storm of builds.
    s._maxConcurrentBuilds = std::clamp(Int(j, "maxConcurrentBuilds", s._maxConcurrentBuilds), 0, 16);
    // Nor for more patches than a chunk can sensibly hold.
    s._density = std::min(s._density, 64.0f);
}

} // namespace

// The strings are the names that scene files use, so changing one breaks the levels that contain
// it. The C++ class name can differ from the string without harm.
void RegisterGrassComponents(Engine::ComponentRegistry& registry) {
    registry.Register<GrassPatchRenderer>("GrassPatchRenderer",
                                          [](GrassPatchRenderer& r, const json& j, Engine::SceneReadContext&) {
                                              // The renderer is passed as its own
                                              // GrassPatchSettings, so the reader writes straight
                                              // into the component.
                                              ReadPatchSettings(r, j);
                                              r._grassMaterial = ReadGrassMaterial(j);
                                          });

    registry.Register<GrassBladeRenderer>("GrassBladeRenderer",
                                          [](GrassBladeRenderer& r, const json& j, Engine::SceneReadContext&) {
                                              // 64 blades per square metre means a grid spacing of
                                              // 1 / sqrt(64) = 0.125 m. The lower end is dealt
                                              // with in BuildGrassBuffer, which counts anything
                                              // below 0.01 as 0.01.
                                              r._density = std::min(Float(j, "density", r._density), 64.0f);
                                              r._maxDrawDistance = Float(j, "maxDrawDistance", r._maxDrawDistance);
                                              // Counts rows of vertices, not quads. A blade has 2n
                                              // + 1 vertices and 6(n - 1) + 3 indices, so the
                                              // limit of 16 means 33 vertices and 93 indices for
                                              // every blade drawn.
                                              r._segmentCount = std::clamp(Int(j, "segmentCount", r._segmentCount), 2, 16);
                                              r._heightVariation = Float(j, "heightVariation", r._heightVariation);
                                              r._bladeHeight = Float(j, "bladeHeight", r._bladeHeight);
                                              r._bladeWidth = Float(j, "bladeWidth", r._bladeWidth);
                                              r._layer2BladeHeight = Float(j, "layer2BladeHeight", r._layer2BladeHeight);
                                              r._layer2BladeWidth = Float(j, "layer2BladeWidth", r._layer2BladeWidth);
                                              r._minBladeHeight = Float(j, "minBladeHeight", r._minBladeHeight);
                                              r._windDirection = Vec2(j, "windDirection", r._windDirection);
                                              r._windSpeed = Float(j, "windSpeed", r._windSpeed);
                                              r._windStrength = Float(j, "windStrength", r._windStrength);
                                              r._minNormalY = Float(j, "minNormalY", r._minNormalY);
                                              r._suppressedLayerIndex = Int(j, "suppressedLayerIndex", r._suppressedLayerIndex);
                                              r._layer2FadeStart = Float(j, "layer2FadeStart", r._layer2FadeStart);
                                              r._layer2FadeEnd = Float(j, "layer2FadeEnd", r._layer2FadeEnd);
                                              r._grassMaterial = ReadGrassMaterial(j);
                                          });
    registry.Register<GrassShellsRenderer>(
        "GrassShellsRenderer", [](GrassShellsRenderer& r, const json& j, Engine::SceneReadContext&) {
            // Vertices per side of the grid. Fewer than 2 would leave no cell, and 512 already
            // gives 262144 vertices, which are drawn again for each shell.
            r._meshResolution = std::clamp(Int(j, "meshResolution", r._meshResolution), 2, 512);
            r._shellCount = std::clamp(Int(j, "shellCount", r._shellCount), 0, 64);
            r._shellHeight = Float(j, "shellHeight", r._shellHeight);
            r._windDirection = Vec2(j, "windDirection", r._windDirection);
            r._windSpeed = Float(j, "windSpeed", r._windSpeed);
            r._windStrength = Float(j, "windStrength", r._windStrength);
            r._grassMaterial = ReadGrassMaterial(j);
        });
    registry.Register<GrassFurRenderer>("GrassFurRenderer", [](GrassFurRenderer& r, const json& j, Engine::SceneReadContext&) {
        // Each fur shell becomes a child object with its own material copy, so this limit also
        // bounds how many objects one component creates.
        r._shellCount = std::clamp(Int(j, "shellCount", r._shellCount), 0, 64);
        r._grassMaterial = ReadGrassMaterial(j);
    });
    registry.Register<GrassTerrainSplatmapBinder>("GrassTerrainSplatmapBinder",
                                                  [](GrassTerrainSplatmapBinder& b, const json& j, Engine::SceneReadContext&) {
                                                      // The binder copies this material when it binds, so
                                                      // a later change to it reaches the terrain only
                                                      // through another Bind.
                                                      b._sourceMaterial = ReadGroundMaterial(j);
                                                  });
    registry.Register<DistanceBasedLOD>(
        "DistanceBasedLOD", [](DistanceBasedLOD& lod, const json& j, Engine::SceneReadContext& ctx) {
            // Negative extents are raised to 0 axis by axis: (2, -1, 3) becomes (2, 0, 3).
            lod._fallbackExtents = glm::max(Engine::Fields::Vec3(j, "extents", lod._fallbackExtents), Engine::Vector3(0));
            if (!j.contains("lods") || !j["lods"].is_array()) return;
            std::vector<std::string> paths;
            for (const auto& entry : j["lods"]) {
                // A skipped entry is added to neither list. That keeps paths[i] and _lods[i] about
                // the same level, which also relies on _lods being empty when reading starts.
                if (!entry.is_object()) continue;
                // The object stays null for now, since it may come later in the scene than this
                // component. The distance is known already and is stored at once.
                lod._lods.push_back({nullptr, Float(entry, "fromDistance", 0)});
                paths.push_back(Engine::Fields::String(entry, "object"));
            }
            // The paths are captured by value because the local vector is gone when the callback
            // runs. The component and the context are captured by reference, so both must still
            // exist then.
            ctx.AfterLoad([&lod, &ctx, paths] {
                // An empty or unknown path leaves its level in the list with a null object, so the
                // distances keep their positions. The second bound guards against a list that has
                // become shorter since reading.
                for (std::size_t i = 0; i < paths.size() && i < lod._lods.size(); ++i)
                    if (auto* o = paths[i].empty() ? nullptr : ctx.FindObject(paths[i])) lod._lods[i].gameObject = o;
            });
        });
    registry.Register<Billboard>("Billboard", [](Billboard& b, const json& j, Engine::SceneReadContext&) {
        b._invert = Engine::Fields::Bool(j, "invert", b._invert);
    });
    registry.Register<DistanceBasedScale>("DistanceBasedScale",
                                          [](DistanceBasedScale& d, const json& j, Engine::SceneReadContext&) {
                                              d._scalePerUnit = Float(j, "scalePerUnit", d._scalePerUnit);
                                          });
    registry.Register<SpeedBoneChain>("SpeedBoneChain", [](SpeedBoneChain& c, const json& j, Engine::SceneReadContext& ctx) {
        c._minSpeed = Float(j, "minSpeed", c._minSpeed);
        c._maxSpeed = Float(j, "maxSpeed", c._maxSpeed);
        c._minAnglePerBone = Float(j, "minAnglePerBone", c._minAnglePerBone);
        c._maxAnglePerBone = Float(j, "maxAnglePerBone", c._maxAnglePerBone);
        c._parentInfluence = std::clamp(Float(j, "parentInfluence", c._parentInfluence), 0.0f, 1.0f);
        c._follow = Float(j, "follow", c._follow);
        c._lagPerBone = std::max(Float(j, "lagPerBone", c._lagPerBone), 0.0f);
        c._wobbleAngle = Float(j, "wobbleAngle", c._wobbleAngle);
        c._wobbleFrequency = Float(j, "wobbleFrequency", c._wobbleFrequency);
        // Stays above -1, so that 1 plus the growth is at least 0.01 and can reach neither zero
        // nor a negative value.
        c._wobbleGrowthPerBone = std::max(Float(j, "wobbleGrowthPerBone", c._wobbleGrowthPerBone), -0.99f);
        c._minSideWobbleAngle = Float(j, "minSideWobbleAngle", c._minSideWobbleAngle);
        c._maxSideWobbleAngle = Float(j, "maxSideWobbleAngle", c._maxSideWobbleAngle);
        c._sideWobbleFrequency = Float(j, "sideWobbleFrequency", c._sideWobbleFrequency);
        // Elements that are not strings are dropped, and a missing list simply gives a chain
        // without bones.
        std::vector<std::string> bones;
        if (j.contains("bones") && j["bones"].is_array())
            for (const auto& b : j["bones"])
                if (b.is_string()) bones.push_back(b.get<std::string>());
        ctx.AfterLoad([&c, &ctx, bones] {
            // File order is kept, but a path that is not found adds nothing, so later bones move
            // up: "a", "missing", "b" gives a at 0 and b at 1. This differs from the LOD list
            // above, which keeps the empty place.
            for (const auto& path : bones)
                if (auto* o = ctx.FindObject(path)) c._bones.emplace_back(o);
        });
    });
}

} // namespace Frostmere
