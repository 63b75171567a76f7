/*
 * Builds components from scene JSON by type name and finds the objects that scene fields refer to.
 * Create attaches the component, runs its reader, then applies the shared enabled flag. The Fields
 * helpers return the fallback for a missing or wrongly typed value, so such a field doesn't stop
 * the load.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

namespace Engine {

// An id wins over a path. For Hill/Ramp/Flag the root must be named Hill, and Ramp/Flag goes to
// its FindChild; if roots share a name, the next is tried when one lacks the child.
GameObject* SceneReadContext::FindObject(std::string_view idOrPath) const {
    if (auto it = _ids.find(idOrPath); it != _ids.end()) return it->second;
    const auto slash = idOrPath.find('/');
    const std::string_view head = idOrPath.substr(0, slash);
    for (GameObject* root : _roots) {
        if (root->Name() != head) continue;
        if (slash == std::string_view::npos) return root;
        if (GameObject* found = root->FindChild(idOrPath.substr(slash + 1))) return found;
    }
    return nullptr;
}

bool ComponentRegistry::Create(std::string_view typeName, GameObject& object, const nlohmann::json& fields,
                               SceneReadContext& context) const {
    auto it = _entries.find(typeName);
    // An unknown type returns before anything is added to the object.
    if (it == _entries.end()) return false;
    Component& component = object.AddComponent(it->second.create(), it->second.tickMask);
    if (it->second.read) {
        // A reader that throws doesn't fail the load: the component stays on the object, along
        // with values set before the throw.
        try {
            it->second.read(component, fields, context);
        } catch (const std::exception& e) {
            Log::Warning("[SceneFile] {} on '{}': {}; keeping its defaults", typeName, object.Name(), e.what());
        }
    }
    // The contains check must come first, as operator[] on const JSON requires the key to exist.
    if (fields.is_object() && fields.contains("enabled") && fields["enabled"].is_boolean())
        component.SetEnabled(fields["enabled"].get<bool>());
    return true;
}

namespace Fields {
namespace {
const nlohmann::json* Get(const nlohmann::json& j, std::string_view key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}
} // namespace

float Float(const nlohmann::json& j, std::string_view key, float fallback) {
    const auto* v = Get(j, key);
    return v && v->is_number() ? v->get<float>() : fallback;
}
int Int(const nlohmann::json& j, std::string_view key, int fallback) {
    const auto* v = Get(j, key);
    // A number written as 3.0 is parsed as floating point, so it gives the fallback, not 3.
    return v && v->is_number_integer() ? v->get<int>() : fallback;
}
bool Bool(const nlohmann::json& j, std::string_view key, bool fallback) {
    const auto* v = Get(j, key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}
std::string String(const nlohmann::json& j, std::string_view key, std::string fallback) {
    const auto* v = Get(j, key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}
Vector3 Vec3(const nlohmann::json& j, std::string_view key, Vector3 fallback) {
    const auto* v = Get(j, key);
    // All or nothing: [1, 2] or an array with one non-number gives the whole fallback, never a
    // mix.
    if (!v || !v->is_array() || v->size() != 3) return fallback;
    for (auto& e : *v)
        if (!e.is_number()) return fallback;
    return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
}
Color ColorValue(const nlohmann::json& j, std::string_view key, Color fallback) {
    const auto* v = Get(j, key);
    if (!v || !v->is_array() || (v->size() != 3 && v->size() != 4)) return fallback;
    for (auto& e : *v)
        if (!e.is_number()) return fallback;
    // With three numbers the fourth component is 1, whatever the fallback holds there.
    return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), v->size() == 4 ? (*v)[3].get<float>() : 1.0f};
}
} // namespace Fields

} // namespace Engine
