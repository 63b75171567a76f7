/*
 * Holds the root objects of one scene and passes their ownership in and out. Objects enter through
 * CreateObject or AdoptRoot and leave through ReleaseRoot, and Find resolves a path starting at
 * the roots.
 */
#include "engine/core/Scene.h"

#include "engine/core/SceneManager.h"

#include <algorithm>

namespace Engine {

Scene::Scene(SceneManager& manager, std::string name, int handle) : _manager(&manager), _name(std::move(name)), _handle(handle) {}

Scene::~Scene() = default;

Runtime& Scene::GetRuntime() const { return _manager->GetRuntime(); }

GameObject& Scene::CreateObject(std::string name) {
    std::unique_ptr<GameObject> object(new GameObject(*this, std::move(name)));
    GameObject& ref = *object;
    _roots.push_back(std::move(object));
    // Runs once the scene owns the object. The reference survives growth of _roots, which moves
    // only the owning pointers.
    ref.RefreshHierarchy();
    return ref;
}

GameObject* Scene::Find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (auto& root : _roots) {
        if (root->Name() != head) continue;
        if (slash == std::string_view::npos) return root.get();
        // "A/B/C" looks for root "A" and asks it for "B/C". Roots may share a name, so a miss goes
        // on to the next one.
        if (GameObject* found = root->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void Scene::AdoptRoot(std::unique_ptr<GameObject> object) {
    object->MoveToScene(*this);
    _roots.push_back(std::move(object));
}

std::unique_ptr<GameObject> Scene::ReleaseRoot(GameObject& object) {
    auto it = std::find_if(_roots.begin(), _roots.end(), [&](auto& r) { return r.get() == &object; });
    // Null tells the caller that the object is not a root here. Otherwise the caller becomes its
    // owner, and dropping the result destroys it.
    if (it == _roots.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    _roots.erase(it);
    return owned;
}

} // namespace Engine
