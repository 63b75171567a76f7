/*
 * Turns a window class given as a template argument into a type_index key, then hands it to the
 * non-template Find and Switch. Register and Unregister edit the same registry for windows the
 * scan did not cover.
 */
#pragma once
// Finds the game's windows by their class: every WindowBase on this object and below,
// inactive ones included, keyed by the window's own class at the first use.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ui/WindowBase.h"

#include <string>
#include <typeindex>
#include <unordered_map>

namespace Frostmere::UI {

class WindowManager final : public Engine::Component {
public:
    const char* TypeName() const override { return "WindowManager"; }

    void SetInitialWindow(WindowBase* window) { _initialWindow = window; }
    void Start() override;

    template <typename T>
    T* Get() {
        // Keys match exactly: asking for a base class does not find a window stored under its
        // derived class.
        return dynamic_cast<T*>(Find(typeid(T)));
    }
    template <typename T>
    bool IsShowing() {
        auto* window = Find(typeid(T));
        return window && window->IsActive();
    }
    template <typename T>
    void Show(float delay = 0, bool immediately = false) {
        Switch(typeid(T), true, delay, immediately);
    }
    template <typename T>
    void Hide(float delay = 0, bool immediately = false) {
        Switch(typeid(T), false, delay, immediately);
    }
    template <typename T>
    void Register(T& window) {
        // The scan must come first, or a later one could overwrite this entry.
        Build();
        _registry[typeid(T)] = Engine::Ref<WindowBase>(&window);
    }
    template <typename T>
    void Unregister() {
        // Scanning first also keeps a later lookup from bringing the erased window back.
        Build();
        _registry.erase(typeid(T));
    }

private:
    void Build();
    WindowBase* Find(std::type_index type);
    void Switch(std::type_index type, bool value, float delay, bool immediately);

    Engine::Ref<WindowBase> _initialWindow;
    std::unordered_map<std::type_index, Engine::Ref<WindowBase>> _registry;
    bool _built = false;
};

} // namespace Frostmere::UI
