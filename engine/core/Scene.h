#pragma once
// A scene owns its root objects. Scenes load additively; one of them is the active scene.
#include "engine/core/Fwd.h"
#include "engine/core/GameObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Scene {
public:
    Scene(SceneManager& manager, std::string name, int handle);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    int Handle() const { return _handle; }
    bool IsLoaded() const { return !_unloading; }
    Runtime& GetRuntime() const;
    SceneManager& Manager() const { return *_manager; }

    GameObject& CreateObject(std::string name = "GameObject");
    const std::vector<std::unique_ptr<GameObject>>& RootObjects() const { return _roots; }
    std::size_t RootCount() const { return _roots.size(); }
    // Room for this many more roots, so objects set loose later (thrown debris) allocate nothing.
    void ReserveRoots(std::size_t more) { _roots.reserve(_roots.size() + more); }
    // "Root/Child/Grandchild"; the first path segment names a root object.
    GameObject* Find(std::string_view path) const;

    template <typename T>
    T* FindComponent(bool includeInactive = false) const {
        for (auto& root : _roots)
            if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    void FindComponents(std::vector<T*>& out, bool includeInactive = false) const {
        for (auto& root : _roots) root->GetComponentsInChildren<T>(out, includeInactive);
    }

private:
    friend class GameObject;
    friend class SceneManager;
    friend class Runtime;

    void AdoptRoot(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> ReleaseRoot(GameObject& object);

    SceneManager* _manager;
    std::string _name;
    int _handle;
    bool _unloading = false;
    std::vector<std::unique_ptr<GameObject>> _roots;
};

} // namespace Engine
