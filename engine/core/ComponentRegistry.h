#pragma once
// Type name → factory and field reader. Scene and prefab files can only create registered types,
// so a downloaded scene cannot make the game run anything else.
#include "engine/core/Component.h"
#include "engine/core/Fwd.h"
#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Handed to field readers while a scene or prefab file is read.
class SceneReadContext {
public:
    // An object of the file being read, by its "id" or by its path from the file's roots.
    GameObject* FindObject(std::string_view idOrPath) const;
    // Runs after every object of the file exists, before any of them wakes up; references
    // between objects are resolved here.
    void AfterLoad(std::function<void()> fixup) { _fixups.push_back(std::move(fixup)); }

private:
    friend class SceneFile;
    std::map<std::string, GameObject*, std::less<>> _ids;
    std::vector<GameObject*> _roots;
    std::vector<std::function<void()>> _fixups;
};

class ComponentRegistry {
public:
    template <typename T>
    using Reader = std::function<void(T&, const nlohmann::json& fields, SceneReadContext&)>;

    template <typename T>
    void Register(std::string typeName, Reader<T> reader = {}) {
        Entry entry;
        entry.tickMask = TickMaskOf<T>();
        entry.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        if (reader)
            entry.read = [reader = std::move(reader)](Component& c, const nlohmann::json& j, SceneReadContext& ctx) {
                reader(static_cast<T&>(c), j, ctx);
            };
        _entries[std::move(typeName)] = std::move(entry);
    }

    bool Contains(std::string_view typeName) const { return _entries.find(typeName) != _entries.end(); }

    // Adds the named component to the object and reads its fields; false when the type is unknown.
    // A field that does not read is logged and left at its default.
    bool Create(std::string_view typeName, GameObject& object, const nlohmann::json& fields, SceneReadContext& context) const;

private:
    struct Entry {
        std::uint8_t tickMask = 0;
        std::function<std::unique_ptr<Component>()> create;
        std::function<void(Component&, const nlohmann::json&, SceneReadContext&)> read;
    };
    std::map<std::string, Entry, std::less<>> _entries;
};

// Reading helpers for field readers: a missing or mistyped field keeps the default.
namespace Fields {
float Float(const nlohmann::json& j, std::string_view key, float fallback);
int Int(const nlohmann::json& j, std::string_view key, int fallback);
bool Bool(const nlohmann::json& j, std::string_view key, bool fallback);
std::string String(const nlohmann::json& j, std::string_view key, std::string fallback = {});
Vector3 Vec3(const nlohmann::json& j, std::string_view key, Vector3 fallback);
Color ColorValue(const nlohmann::json& j, std::string_view key, Color fallback);
} // namespace Fields

} // namespace Engine
