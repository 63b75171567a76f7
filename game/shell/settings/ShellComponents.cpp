/*
 * Ties the component names used in scene data to C++ types, with a reader function for those that
 * take settings from JSON. Readers pass the component's present value as the fallback, so a field
 * left out of the file keeps its default. References to other objects are resolved after loading.
 */
#include "game/shell/settings/ShellComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/shell/audio/AdaptiveSound.h"
#include "game/shell/audio/AudioCullingProvider.h"
#include "game/shell/audio/MusicManager.h"
#include "game/shell/overlays/IconsMakerHelper.h"
#include "game/shell/overlays/ImagePoolable.h"
#include "game/shell/overlays/LevelTerrainController.h"
#include "game/shell/overlays/Pin.h"
#include "game/shell/overlays/ShowOnPlatform.h"

#include <nlohmann/json.hpp>

namespace Frostmere {

void RegisterShellComponents(Engine::ComponentRegistry& registry) {
    using Engine::Fields::Float;
    registry.Register<AdaptiveSound>("AdaptiveSound", [](AdaptiveSound& s, const nlohmann::json& j, Engine::SceneReadContext&) {
        s.InitialValue = Float(j, "initialValue", s.InitialValue);
        // Both ends are read before the range is assigned, so a file with only pitchMin still
        // falls back to the previous maximum.
        s.PitchRange = {Float(j, "pitchMin", s.PitchRange.min()), Float(j, "pitchMax", s.PitchRange.max())};
        s.VolumeRange = {Float(j, "volumeMin", s.VolumeRange.min()), Float(j, "volumeMax", s.VolumeRange.max())};
    });
    registry.Register<Runtime::Core::Audio::AudioCullingProvider>("AudioCullingProvider");
    registry.Register<Audio::MusicManager>("MusicManager",
                                           [](Audio::MusicManager& m, const nlohmann::json& j, Engine::SceneReadContext&) {
                                               // This goes through the accessors, with the current
                                               // duration as the fallback.
                                               m.SetCrossfadeDuration(Float(j, "crossfadeDuration", m.CrossfadeDuration()));
                                           });
    registry.Register<Pin>("Pin", [](Pin& pin, const nlohmann::json& j, Engine::SceneReadContext& context) {
        pin.offset = Engine::Fields::Vec3(j, "offset", pin.offset);
        const std::string target = Engine::Fields::String(j, "target");
        // The target may come later in the file than the pin, so the lookup waits until loading is
        // done. The callback copies the name, a local string, but refers to pin and context, which
        // must both still exist when it runs.
        if (!target.empty()) context.AfterLoad([&pin, &context, target] { pin.target = context.FindObject(target); });
    });
    registry.Register<ShowOnPlatform>("ShowOnPlatform",
                                      [](ShowOnPlatform& s, const nlohmann::json& j, Engine::SceneReadContext&) {
                                          auto it = j.find("platforms");
                                          // A missing or non-array value keeps the component's own
                                          // list. An empty array does clear it, and entries that
                                          // are not strings are skipped.
                                          if (it == j.end() || !it->is_array()) return;
                                          s.platforms.clear();
                                          for (const auto& p : *it)
                                              if (p.is_string()) s.platforms.push_back(p.get<std::string>());
                                      });
    registry.Register<ImagePoolable>("ImagePoolable");
    registry.Register<IconsMakerHelper>("IconsMakerHelper");
    registry.Register<LevelTerrainController>("LevelTerrainController");
}

} // namespace Frostmere
