/*
 * Teaches the component registry how to fill the level scene's components from the JSON of a scene
 * file. Each entry pairs a type name with, where the type has data, a reader that copies fields
 * into the fresh component. Plain values are read at once; references to other objects are stored
 * as paths and looked up through AfterLoad, since the target may come later in the file. A
 * reference that cannot be resolved logs a warning and stays unset, so the rest of the scene still
 * loads.
 */
#include "game/levels/LevelsRegistration.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/levels/Collectables.h"
#include "game/levels/LevelCollectablesService.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelFinish.h"
#include "game/levels/LevelLifetimeScope.h"
#include "game/levels/LevelRenderingOverride.h"
#include "game/levels/LevelVisuals.h"
#include "game/levels/ThemeController.h"

#include <nlohmann/json.hpp>

namespace Frostmere::Runtime::Features::Levels {
namespace {

using Engine::SceneReadContext;
using json = nlohmann::json;
namespace Fields = Engine::Fields;

// A reference to an object of the file, resolved once every object exists.
void ObjectRef(const json& j, const char* key, SceneReadContext& context, Engine::Ref<Engine::GameObject>& out) {
    // An absent or empty path means the reference is optional and was left out, so no warning is
    // logged.
    const std::string path = Fields::String(j, key);
    if (path.empty()) return;
    // The path is copied because this local is gone when the callback runs. The context and the
    // target field are captured by reference, so the component must stay at its address until
    // then.
    context.AfterLoad([&context, &out, path] {
        if (auto* o = context.FindObject(path)) out = o;
        else Engine::Log::Warning("[Levels] The scene names '{}', which it does not hold", path);
    });
}

// Resolves in two steps, first the object at the path, then the component of type T on it. A
// missing object and a missing component end in the same warning, and the reference keeps its
// former value.
template <typename T>
void ComponentRef(const std::string& path, SceneReadContext& context, Engine::Ref<T>& out) {
    if (path.empty()) return;
    context.AfterLoad([&context, &out, path] {
        auto* o = context.FindObject(path);
        auto* c = o ? o->GetComponent<T>() : nullptr;
        if (c) out = c;
        else Engine::Log::Warning("[Levels] '{}' holds no {}", path, typeid(T).name());
    });
}

// Reads the path from a field and leaves the rest to the overload above; the collectables list
// calls that one directly, because its paths are array elements and have no key.
template <typename T>
void ComponentRef(const json& j, const char* key, SceneReadContext& context, Engine::Ref<T>& out) {
    ComponentRef<T>(Fields::String(j, key), context, out);
}

} // namespace

// The quoted names are the keys under which the registry knows the types, so renaming a C++ class
// must not change them while scene files still use the old name.
void RegisterLevelComponents(Engine::ComponentRegistry& registry) {
    registry.Register<LevelLifetimeScope>("LevelLifetimeScope", [](LevelLifetimeScope& s, const json& j, SceneReadContext& c) {
        ComponentRef<LevelController>(j, "levelController", c, s._levelController);
    });
    registry.Register<LevelController>("LevelController", [](LevelController& l, const json& j, SceneReadContext& c) {
        ObjectRef(j, "slingshotPosition", c, l._slingshotPosition);
        ObjectRef(j, "miniMissions", c, l._miniMissions);
        ComponentRef<LevelFinish>(j, "levelFinishFX", c, l._levelFinishFX);
        ComponentRef<Themes::ThemeController>(j, "themeController", c, l._themeController);
        // A text that does not parse as a GUID leaves the controller's ID as it was.
        if (auto id = SerializableGuid::Parse(Fields::String(j, "id"))) l.SetID(*id);
    });
    registry.Register<LevelFinish>("LevelFinish");
    registry.Register<MiniMissionCheckpointGizmo>(
        "MiniMissionCheckpointGizmo",
        [](MiniMissionCheckpointGizmo& g, const json& j, SceneReadContext&) { g.SetLabel(Fields::String(j, "label")); });
    registry.Register<LevelCoinsRewardConfigurator>("LevelCoinsRewardConfigurator");
    registry.Register<Themes::ThemeController>(
        "ThemeController", [](Themes::ThemeController& t, const json& j, SceneReadContext&) {
            // The key is tested first because reading a missing key with [] from a const json
            // object is undefined. A file without variants gives a theme controller with an empty
            // list.
            if (!j.contains("variants") || !j["variants"].is_array()) return;
            for (const auto& v : j["variants"])
                if (v.is_object()) t._variants.push_back({Fields::String(v, "name"), Fields::String(v, "scenery")});
        });
    registry.Register<LevelCollectablesService>("LevelCollectablesService", [](LevelCollectablesService& s, const json& j,
                                                                               SceneReadContext& c) {
        // Only the exact text "Event" selects the event scope; a missing field or any other text
        // means Level.
        s._scope = Fields::String(j, "scope", "Level") == "Event" ? LevelCollectablesScope::Event : LevelCollectablesScope::Level;
        if (!j.contains("collectables") || !j["collectables"].is_array()) return;
        // Sized once before the loop, because ComponentRef keeps a reference to each slot until
        // the scene is loaded and growing the list later could move the slots. An entry that is
        // not a string leaves its slot empty, so positions still match the file.
        s._collectables.resize(j["collectables"].size());
        for (std::size_t i = 0; i < j["collectables"].size(); ++i)
            if (j["collectables"][i].is_string())
                ComponentRef<Collectable>(j["collectables"][i].get<std::string>(), c, s._collectables[i]);
    });
    registry.Register<Collectable>("Collectable", [](Collectable& p, const json& j, SceneReadContext&) {
        if (auto id = SerializableGuid::Parse(Fields::String(j, "id"))) p.id = *id;
        // The current value is passed as the fallback, so a field missing from the file keeps the
        // component's default. The readers below follow the same pattern.
        p.kind = Fields::String(j, "kind", p.kind);
        p.amount = Fields::Int(j, "amount", p.amount);
        // Held within 1 to 10: a 0 in the file becomes 1, a 25 becomes 10.
        p.level = std::clamp(Fields::Int(j, "level", p.level), 1, 10);
    });
    registry.Register<LevelRenderingOverride>(
        "LevelRenderingOverride", [](LevelRenderingOverride& o, const json& j, SceneReadContext&) {
            o._overrideFarClipPlane = Fields::Bool(j, "overrideFarClipPlane", o._overrideFarClipPlane);
            o._farClipPlane = Fields::Float(j, "farClipPlane", o._farClipPlane);
            o._overrideFogRange = Fields::Bool(j, "overrideFogRange", o._overrideFogRange);
            o._fogStartDistance = Fields::Float(j, "fogStartDistance", o._fogStartDistance);
            o._fogEndDistance = Fields::Float(j, "fogEndDistance", o._fogEndDistance);
        });
    registry.Register<LevelTerrainView>("LevelTerrainView", [](LevelTerrainView& v, const json& j, SceneReadContext&) {
        if (!j.contains("layers") || !j["layers"].is_array()) return;
        // At most four layers are read: six in the file fill the four slots, two leave the last
        // two at their defaults. The explicit size type is needed because std::min cannot deduce
        // one type from an int and a size_t.
        for (std::size_t i = 0; i < std::min<std::size_t>(4, j["layers"].size()); ++i) {
            v.layers[i].color = Fields::ColorValue(j["layers"][i], "color", v.layers[i].color);
            v.layers[i].tileSize = Fields::Float(j["layers"][i], "tileSize", v.layers[i].tileSize);
        }
    });
    registry.Register<LevelProp>("LevelProp", [](LevelProp& p, const json& j, SceneReadContext&) {
        p.shape = Fields::String(j, "shape", p.shape);
        p.size = Fields::Vec3(j, "size", p.size);
        p.color = Fields::ColorValue(j, "color", p.color);
    });
    registry.Register<LevelPropField>("LevelPropField", [](LevelPropField& f, const json& j, SceneReadContext&) {
        f.shape = Fields::String(j, "shape", f.shape);
        f.color = Fields::ColorValue(j, "color", f.color);
        if (!j.contains("instances") || !j["instances"].is_array()) return;
        for (const auto& i : j["instances"]) {
            // An instance is a bare array of exactly five numbers; one of another length is
            // skipped and the others still load.
            if (!i.is_array() || i.size() != 5) continue;
            std::array<float, 5> values{};
            bool ok = true;
            for (std::size_t k = 0; k < 5; ++k) {
                // Once one element is not a number, ok stays false and no further value is
                // converted, since get<float> throws on a text. The whole instance is then dropped
                // instead of being kept half filled.
                ok = ok && i[k].is_number();
                if (ok) values[k] = i[k].get<float>();
            }
            if (ok) f.instances.push_back(values);
        }
    });
    // Each lighting value falls back on its own, so a scene may state just the ones it changes.
    registry.Register<LevelLighting>("LevelLighting", [](LevelLighting& l, const json& j, SceneReadContext&) {
        l.sunEuler = Fields::Vec3(j, "sunEuler", l.sunEuler);
        l.sunIntensity = Fields::Float(j, "sunIntensity", l.sunIntensity);
        l.sunColor = Fields::ColorValue(j, "sunColor", l.sunColor);
        l.ambient = Fields::ColorValue(j, "ambient", l.ambient);
        l.fogColor = Fields::ColorValue(j, "fogColor", l.fogColor);
        l.fogDensity = Fields::Float(j, "fogDensity", l.fogDensity);
        l.skyColor = Fields::ColorValue(j, "skyColor", l.skyColor);
    });
}

} // namespace Frostmere::Runtime::Features::Levels
