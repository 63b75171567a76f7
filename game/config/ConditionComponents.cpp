/*
 * Teaches the component registry to build three condition components from scene JSON. Paths, types
 * and values are copied into the component at once, while the objects to show or hide are looked
 * up in an after-load step. A callback and its after-load step share one target list, which joins
 * the two stages. A malformed path or list, or an unknown comparison type, falls back to a default
 * or is skipped, so the rest of the component still loads.
 */
#include "game/config/ConditionComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/config/DatabaseConditionMono.h"
#include "game/config/DatabaseConditionSwitchMono.h"
#include "game/config/MultiDatabaseConditionMono.h"

#include <nlohmann/json.hpp>

namespace Frostmere::Runtime::Utils::Database {
namespace {

using json = nlohmann::json;
using Engine::SceneReadContext;

// All or nothing: the three parts are checked before the first is copied, so the result is either
// complete or a default path. An array of two strings gives the default.
DatabasePath ReadPath(const json& j) {
    DatabasePath path;
    const auto it = j.find("path");
    if (it == j.end() || !it->is_array() || it->size() != 3) return path;
    for (const auto& part : *it)
        if (!part.is_string()) return path;
    path._file = (*it)[0].get<std::string>();
    path._id = (*it)[1].get<std::string>();
    path._property = (*it)[2].get<std::string>();
    return path;
}

// Names are matched with their case, and anything unknown counts as Bool: "int" gives a Bool
// condition, whose value is then read as a Boolean too.
ConditionType ReadType(const json& j) {
    const std::string type = Engine::Fields::String(j, "compare", "Bool");
    if (type == "Int") return ConditionType::Int;
    if (type == "Float") return ConditionType::Float;
    if (type == "String") return ConditionType::String;
    return ConditionType::Bool;
}

// The reference "value" read as the condition's type; a mistyped one keeps the default.
template <typename Values>
void ReadValue(const json& j, ConditionType type, Values& v) {
    // Only the field for the chosen type is written, so the type must be settled before this call.
    switch (type) {
    case ConditionType::Bool: v.BoolValue(Engine::Fields::Bool(j, "value", false)); break;
    case ConditionType::Int: v.IntValue(Engine::Fields::Int(j, "value", 0)); break;
    case ConditionType::Float: v.FloatValue(Engine::Fields::Float(j, "value", 0)); break;
    case ConditionType::String: v.StringValue(Engine::Fields::String(j, "value")); break;
    }
}

// The two targets name their value fields differently; this writer and the next give them the same
// method names, so ReadValue is written once.
struct ConditionValuesWriter {
    DatabaseConditionValues& v;
    void BoolValue(bool b) { v._boolValue = b; }
    void IntValue(int i) { v._intValue = i; }
    void FloatValue(float f) { v._floatValue = f; }
    void StringValue(std::string s) { v._stringValue = std::move(s); }
};

struct SwitchCaseWriter {
    DatabaseConditionSwitchMono::SwitchCase& c;
    void BoolValue(bool b) { c.BoolValue = b; }
    void IntValue(int i) { c.IntValue = i; }
    void FloatValue(float f) { c.FloatValue = f; }
    void StringValue(std::string s) { c.StringValue = std::move(s); }
};

void ReadCondition(const json& j, DatabaseConditionValues& values) {
    values._path = ReadPath(j);
    values._type = ReadType(j);
    ConditionValuesWriter writer{values};
    ReadValue(j, values._type, writer);
}

std::vector<std::string> Paths(const json& j, const char* key) {
    std::vector<std::string> paths;
    if (auto it = j.find(key); it != j.end() && it->is_array())
        for (const auto& p : *it)
            if (p.is_string()) paths.push_back(p.get<std::string>());
    return paths;
}

// A callback that shows and hides the objects named under `key` ({"show": [...], "hide": [...]}),
// resolved once the file's objects exist.
void AddShowHide(const json& j, const char* key, SceneReadContext& ctx, std::vector<std::function<void()>>& callbacks) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_object()) return;
    // Shared by the callback and the after-load step: the callback is registered now with an empty
    // list and sees the targets once they are filled in. Called before that, it does nothing.
    auto targets = std::make_shared<std::vector<std::pair<Engine::Ref<Engine::GameObject>, bool>>>();
    callbacks.push_back([targets] {
        // Shown objects come before hidden ones, so an object named in both lists ends up
        // inactive.
        for (auto& [object, show] : *targets)
            if (auto* o = object.Get()) o->SetActive(show);
    });
    // The paths are copied out of the JSON here, as `j` may be a temporary that is gone when this
    // step runs. `ctx` is held by reference and must live until then. `callbacks` is not captured,
    // so the component's vectors may reallocate in the meantime.
    ctx.AfterLoad([targets, &ctx, shown = Paths(*it, "show"), hidden = Paths(*it, "hide")] {
        for (const auto& path : shown)
            if (auto* o = ctx.FindObject(path)) targets->emplace_back(o, true);
        for (const auto& path : hidden)
            if (auto* o = ctx.FindObject(path)) targets->emplace_back(o, false);
    });
}

} // namespace

void RegisterConditionComponents(Engine::ComponentRegistry& registry) {
    registry.Register<DatabaseConditionMono>("DatabaseConditionMono",
                                             [](DatabaseConditionMono& c, const json& j, SceneReadContext& ctx) {
                                                 ReadCondition(j, c._condition);
                                                 AddShowHide(j, "onTrue", ctx, c.OnConditionTrue);
                                                 AddShowHide(j, "onFalse", ctx, c.OnConditionFalse);
                                             });
    registry.Register<DatabaseConditionSwitchMono>("DatabaseConditionSwitchMono",
                                                   [](DatabaseConditionSwitchMono& s, const json& j, SceneReadContext& ctx) {
                                                       s._path = ReadPath(j);
                                                       // Read before the cases, which all take this one
                                                       // type; a "compare" inside a case is not looked at.
                                                       s._type = ReadType(j);
                                                       AddShowHide(j, "always", ctx, s._onAlways);
                                                       if (auto it = j.find("cases"); it != j.end() && it->is_array())
                                                           for (const auto& entry : *it) {
                                                               // Skipped entries do not count towards the limit: it
                                                               // is 32 accepted cases, and further ones are
                                                               // ignored.
                                                               if (!entry.is_object() || s._cases.size() >= 32) continue;
                                                               // This reference holds only until the next case is
                                                               // added, which is enough because the after-load step
                                                               // does not keep it.
                                                               auto& c = s._cases.emplace_back();
                                                               SwitchCaseWriter writer{c};
                                                               ReadValue(entry, s._type, writer);
                    // The case's own show and hide lists.
                                                               AddShowHide(json{{"match", entry}}, "match", ctx, c.OnMatch);
                                                           }
                                                       AddShowHide(j, "noMatch", ctx, s._onNoMatch);
                                                   });
    registry.Register<MultiDatabaseConditionMono>(
        "MultiDatabaseConditionMono", [](MultiDatabaseConditionMono& m, const json& j, SceneReadContext& ctx) {
            // Only the exact text "Or" selects Or; a missing or different connector gives And.
            m._connector = Engine::Fields::String(j, "connector", "And") == "Or" ? MultiDatabaseConditionMono::Connector::Or
                                                                                 : MultiDatabaseConditionMono::Connector::And;
            // Each condition has its own path and type, so an Int and a String test can be mixed.
            if (auto it = j.find("conditions"); it != j.end() && it->is_array())
                for (const auto& entry : *it)
                    if (entry.is_object() && m._conditions.size() < 32) ReadCondition(entry, m._conditions.emplace_back());
            AddShowHide(j, "onTrue", ctx, m.OnConditionTrue);
            AddShowHide(j, "onFalse", ctx, m.OnConditionFalse);
        });
}

} // namespace Frostmere::Runtime::Utils::Database
