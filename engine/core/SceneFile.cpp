#include "engine/core/SceneFile.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace Engine {
namespace {

struct Pending {
    GameObject* object;
    const nlohmann::json* node;
};

// Creates the object and its subtree; components are added later, once every object exists,
// so that readers can look up any object of the file by id or path.
GameObject& BuildObject(const nlohmann::json& node, Scene& scene, GameObject* parent, SceneReadContext& ctx,
                        std::vector<Pending>& pending) {
    const std::string name = Fields::String(node, "name", "GameObject");
    GameObject& object = parent ? parent->CreateChild(name) : scene.CreateObject(name);
    object.SetTag(Fields::String(node, "tag"));
    const int layer = Fields::Int(node, "layer", 0);
    object.SetLayer(layer >= 0 && layer <= 31 ? layer : 0);
    Transform& t = object.GetTransform();
    t.SetLocalPosition(Fields::Vec3(node, "position", {0, 0, 0}));
    t.SetLocalRotation(Math::EulerDegrees(Fields::Vec3(node, "rotation", {0, 0, 0})));
    t.SetLocalScale(Fields::Vec3(node, "scale", {1, 1, 1}));
    if (!Fields::Bool(node, "active", true)) object.SetActive(false);
    pending.push_back({&object, &node});
    if (auto it = node.find("children"); it != node.end() && it->is_array())
        for (auto& child : *it)
            if (child.is_object()) BuildObject(child, scene, &object, ctx, pending);
    return object;
}

} // namespace

std::vector<GameObject*> SceneFile::Instantiate(const nlohmann::json& document, Scene& scene, GameObject* parent) {
    std::vector<GameObject*> roots;
    const nlohmann::json* objects = nullptr;
    if (document.is_object()) {
        auto it = document.find("objects");
        if (it != document.end() && it->is_array()) objects = &*it;
    }
    if (!objects) {
        Log::Error("[SceneFile] '{}': the document has no \"objects\" list", scene.Name());
        return roots;
    }

    SceneReadContext ctx;
    std::vector<Pending> pending;
    std::vector<bool> rootActive;
    for (auto& node : *objects) {
        if (!node.is_object()) continue;
        GameObject& root = BuildObject(node, scene, parent, ctx, pending);
        // Roots stay inactive until the whole file is built, so nothing wakes up half-made.
        rootActive.push_back(root.ActiveSelf());
        root.SetActive(false);
        roots.push_back(&root);
    }
    ctx._roots = roots;
    for (auto& p : pending) {
        const std::string id = Fields::String(*p.node, "id");
        if (!id.empty()) ctx._ids[id] = p.object;
    }

    const ComponentRegistry& registry = scene.GetRuntime().Components();
    for (auto& p : pending) {
        auto it = p.node->find("components");
        if (it == p.node->end() || !it->is_array()) continue;
        for (auto& component : *it) {
            const std::string type = Fields::String(component, "type");
            if (!registry.Create(type, *p.object, component, ctx))
                Log::WarningOnce("scene-type:" + type, "[SceneFile] Unknown component type '{}' in '{}'; skipped",
                                 type, scene.Name());
        }
    }
    for (auto& fixup : ctx._fixups) {
        try {
            fixup();
        } catch (const std::exception& e) {
            Log::Warning("[SceneFile] A reference in '{}' did not resolve: {}", scene.Name(), e.what());
        }
    }
    for (std::size_t i = 0; i < roots.size(); ++i) roots[i]->SetActive(rootActive[i]);
    return roots;
}

std::optional<nlohmann::json> SceneFile::Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("[SceneFile] Cannot open {}", path.string());
        return std::nullopt;
    }
    nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (document.is_discarded()) {
        Log::Error("[SceneFile] {} is not valid JSON", path.string());
        return std::nullopt;
    }
    return document;
}

} // namespace Engine
