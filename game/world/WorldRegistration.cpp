#include "game/world/WorldRegistration.h"

#include "game/world/ActionCamera.h"
#include "game/world/FinishFX.h"
#include "game/world/ParallaxCamera.h"
#include "game/world/TrailCleaner.h"
#include "game/world/grass/GrassRegistration.h"

#include "engine/core/ComponentRegistry.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Frostmere {
namespace {

void ReadFinishFX(FinishFX& fx, const nlohmann::json& j) {
    fx._soundClip = Engine::Fields::String(j, "sound", fx._soundClip);
    fx._soundMaxDistance = std::max(Engine::Fields::Float(j, "soundMaxDistance", fx._soundMaxDistance), 0.0f);
}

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
                                          fx._explosionSoundClip =
                                              Engine::Fields::String(j, "explosionSound", fx._explosionSoundClip);
                                      });
    registry.Register<TrailCleaner>("TrailCleaner");
    RegisterGrassComponents(registry);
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
