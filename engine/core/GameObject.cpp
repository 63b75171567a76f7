/*
 * Keeps the scene tree consistent while objects are created, moved, reordered and switched on or
 * off. A linked object is owned by one list, its parent's children or its scene's roots, and
 * SetParent passes the unique_ptr from one to the other through Detach. Creating, re-parenting and
 * activating end in RefreshHierarchy, which updates the subtree's flags and then notifies its
 * components. The structural edits also raise s_hierarchyStamp, which tells holders of a FindChild
 * result to search again.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <stdexcept>

namespace Engine {

GameObject::GameObject(Scene& scene, std::string name) : _name(std::move(name)), _scene(&scene), _transform(*this) {}

GameObject::~GameObject() = default;

Runtime& GameObject::GetRuntime() const { return _scene->GetRuntime(); }

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) throw std::invalid_argument("GameObject::SetLayer: layers are 0 to 31");
    _layer = layer;
    Transform::s_changes.fetch_add(1, std::memory_order_relaxed);
}

GameObject& GameObject::CreateChild(std::string name) {
    std::unique_ptr<GameObject> child(new GameObject(*_scene, std::move(name)));
    GameObject& ref = *child;
    child->_parent = this;
    _children.push_back(std::move(child));
    ++s_hierarchyStamp;
    ref._transform.MarkDirty();
    // _activeInHierarchy starts false, so the child turns active only here, from the parent linked
    // above.
    ref.RefreshHierarchy();
    return ref;
}

bool GameObject::IsChildOf(const GameObject& ancestor) const {
    for (const GameObject* o = _parent; o; o = o->_parent)
        if (o == &ancestor) return true;
    return false;
}

// The caller takes ownership: dropping the result destroys the object and its subtree. _scene is
// left as it was.
std::unique_ptr<GameObject> GameObject::Detach() {
    ++s_hierarchyStamp;
    if (_parent) {
        auto& siblings = _parent->_children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; });
        std::unique_ptr<GameObject> owned = std::move(*it);
        siblings.erase(it);
        _parent = nullptr;
        return owned;
    }
    return _scene->ReleaseRoot(*this);
}

void GameObject::MoveToScene(Scene& scene) {
    _scene = &scene;
    for (auto& child : _children) child->MoveToScene(scene);
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    // Without this check a subtree could own itself and be cut off from its scene.
    if (parent == this || (parent && parent->IsChildOf(*this)))
        throw std::invalid_argument("GameObject::SetParent: an object cannot become its own descendant");

    // Read before Detach, while the old parent still defines the world pose. Scale is not saved.
    const Vector3 position = _transform.Position();
    const Quaternion rotation = _transform.Rotation();
    std::unique_ptr<GameObject> self = Detach();
    if (parent) {
        // Comes after Detach, which takes a root out of its old scene.
        MoveToScene(*parent->_scene);
        _parent = parent;
        parent->_children.push_back(std::move(self));
    } else {
        _scene->_roots.push_back(std::move(self));
    }
    _transform.MarkDirty();
    if (worldPositionStays) _transform.SetPositionAndRotation(position, rotation);
    RefreshHierarchy();
}

// Same-named siblings are tried in turn: if only the second of two children "A" has a "B", "A/B"
// still finds it.
GameObject* GameObject::FindChild(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (auto& child : _children) {
        if (child->_name != head) continue;
        if (slash == std::string_view::npos) return child.get();
        if (GameObject* found = child->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

int GameObject::SiblingIndex() const {
    const auto& list = _parent ? _parent->_children : _scene->_roots;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    auto& list = _parent ? _parent->_children : _scene->_roots;
    const int from = SiblingIndex();
    if (from < 0) return;
    // The target is the final index, and clamping lets SetAsLastSibling pass a huge number. Moving
    // a from 0 to 2 in a, b, c, d erases it to leave b, c, d, then inserts it to give b, c, a, d.
    const int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (to == from) return;
    ++s_hierarchyStamp;
    std::unique_ptr<GameObject> self = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(self));
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    RefreshHierarchy();
}

void GameObject::RefreshHierarchy() {
    // The whole subtree knows its new state before any callback runs, so an Awake or OnEnable
    // sees its children as they are.
    UpdateActiveFlags();
    NotifyComponents();
}

void GameObject::UpdateActiveFlags() {
    const bool parentActive = _parent ? _parent->_activeInHierarchy : true;
    // Needs the parent's flag to be current, hence parent before children. A pending destroy
    // counts as inactive, whatever _activeSelf says.
    _activeInHierarchy = _activeSelf && parentActive && !IsDestroyRequested();
    for (auto& child : _children) child->UpdateActiveFlags();
}

void GameObject::NotifyComponents() {
    // Index loops: callbacks may add components or children while we walk.
    for (std::size_t i = 0; i < _components.size(); ++i) _components[i]->RefreshActivity();
    for (std::size_t i = 0; i < _children.size(); ++i) _children[i]->NotifyComponents();
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component, std::uint8_t tickMask) {
    Component& ref = *component;
    Attach(std::move(component), tickMask);
    return ref;
}

void GameObject::Attach(std::unique_ptr<Component> component, std::uint8_t tickMask) {
    Component* raw = component.get();
    raw->_gameObject = this;
    raw->_tickMask = tickMask;
    _components.push_back(std::move(component));
    // Last, since callbacks it starts may look up the owner or this component in the list.
    raw->RefreshActivity();
}

void Destroy(GameObject& object) { object.GetRuntime().Destroy(object); }
void Destroy(Component& component) { component.GetRuntime().Destroy(component); }

} // namespace Engine
