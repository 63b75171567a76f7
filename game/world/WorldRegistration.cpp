#include "game/world/WorldRegistration.h"

#include "game/world/ActionCamera.h"
#include "game/world/FinishFX.h"
#include "game/world/ParallaxCamera.h"
#include "game/world/TrailCleaner.h"

#include "engine/core/ComponentRegistry.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Frostmere {
namespace {

WorldSoundAsset ReadSound(const nlohmann::json& j, std::string_view key, WorldSoundAsset fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (it->is_string()) return {it->get<std::string>(), fallback.maxDistance};
    if (!it->is_object()) return fallback;
    return {Engine::Fields::String(*it, "clip", fallback.clip),
            std::max(Engine::Fields::Float(*it, "maxDistance", fallback.maxDistance), 0.0f)};
}

void ReadFinishFX(FinishFX& fx, const nlohmann::json& j) { fx._sound = ReadSound(j, "sound", fx._sound); }

} // namespace

void RegisterWorldComponents(Engine::ComponentRegistry& registry) {
    registry.Register<FinishFX>("FinishFX", [](FinishFX& fx, const nlohmann::json& j, Engine::SceneReadContext&) {
        ReadFinishFX(fx, j);
    });
    registry.Register<FinishFirework>("FinishFirework",
                                      [](FinishFirework& fx, const nlohmann::json& j, Engine::SceneReadContext&) {
                                          ReadFinishFX(fx, j);
                                          fx._explosionDelay =
                                              std::max(Engine::Fields::Float(j, "explosionDelay", fx._explosionDelay), 0.0f);
                                          fx._explosionSound = ReadSound(j, "explosionSound", fx._explosionSound);
                                      });
    registry.Register<TrailCleaner>("TrailCleaner");
    registry.Register<ParallaxCamera>("ParallaxCamera",
                                      [](ParallaxCamera& p, const nlohmann::json& j, Engine::SceneReadContext& ctx) {
                                          p._parallax = Engine::Fields::Vec3(j, "parallax", p._parallax);
                                          const std::string reference = Engine::Fields::String(j, "referenceCamera");
                                          ctx.AfterLoad([&p, &ctx, reference] {
                                              if (auto* o = reference.empty() ? nullptr : ctx.FindObject(reference))
                                                  p._referenceCamera = o->GetComponent<Engine::Camera>();
                                          });
                                      });
    registry.Register<ActionCamera>("ActionCamera",
                                    [](ActionCamera& a, const nlohmann::json& j, Engine::SceneReadContext& ctx) {
                                        const std::string camera = Engine::Fields::String(j, "camera");
                                        ctx.AfterLoad([&a, &ctx, camera] {
                                            if (!camera.empty()) a._camera = ctx.FindObject(camera);
                                        });
                                    });
}

} // namespace Frostmere
