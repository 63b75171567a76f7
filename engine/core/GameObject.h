#pragma once
// A named node of a scene: owns its Transform, its components and its children.
#include "engine/core/Component.h"
#include "engine/core/Fwd.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) {
        _name = std::move(name);
        ++s_hierarchyStamp;
    }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int Layer() const { return _layer; }
    void SetLayer(int layer);

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    Scene& GetScene() const { return *_scene; }
    Runtime& GetRuntime() const;

    // Hierarchy. Children are owned; SetParent moves ownership (and scene) with the object.
    GameObject* Parent() const { return _parent; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return _children; }
    GameObject& CreateChild(std::string name = "GameObject");
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    GameObject* FindChild(std::string_view path) const; // "A/B/C" below this object
    // Changes whenever any object is renamed, created under a parent, moved, reordered or taken
    // out: what FindChild found stays found while it has not changed.
    static std::uint64_t HierarchyStamp() { return s_hierarchyStamp; }
    // Position among the parent's children (or the scene's roots); drawing and layout follow it.
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    bool IsChildOf(const GameObject& ancestor) const;

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component), TickMaskOf<T>());
        return ref;
    }
    // Adds a component made elsewhere (the scene loader's factories).
    Component& AddComponent(std::unique_ptr<Component> component, std::uint8_t tickMask);

    template <typename T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : _children)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return;
        GetComponents<T>(out);
        for (auto& child : _children) child->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->_parent)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

private:
    friend class Scene;
    friend class Runtime;
    friend class SceneManager;
    GameObject(Scene& scene, std::string name);

    void Attach(std::unique_ptr<Component> component, std::uint8_t tickMask);
    void RefreshHierarchy();
    void UpdateActiveFlags();
    void NotifyComponents();
    void MoveToScene(Scene& scene);
    std::unique_ptr<GameObject> Detach();

    std::string _name;
    std::string _tag;
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    Scene* _scene;
    GameObject* _parent = nullptr;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<std::unique_ptr<GameObject>> _children;
    static inline std::uint64_t s_hierarchyStamp = 0;
};

// Destruction happens at the end of the frame; until then the object keeps working.
void Destroy(GameObject& object);
void Destroy(Component& component);

} // namespace Engine
