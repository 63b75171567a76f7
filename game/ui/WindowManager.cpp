/*
 * Resolves a window class to its instance and switches that instance on or off. Lookups go through
 * Find, which runs the child scan on first use, so a window can be requested before Start. Start
 * activates the initial window directly, without the registry.
 */
#include "game/ui/WindowManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Frostmere::UI {

namespace {
std::string ClassName(std::type_index type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && name ? name.get() : type.name();
    const auto colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}
} // namespace

void WindowManager::Start() {
    if (auto* window = _initialWindow.Get()) window->SetActive(true);
}

void WindowManager::Build() {
    if (_built) return;
    _built = true;
    std::vector<WindowBase*> windows;
    GetGameObject().GetComponentsInChildren<WindowBase>(windows, true);
    // typeid of the dereferenced pointer gives the dynamic class. If two windows share a class,
    // the later one in the scan replaces the earlier.
    for (auto* window : windows) _registry[typeid(*window)] = Engine::Ref<WindowBase>(window);
}

WindowBase* WindowManager::Find(std::type_index type) {
    Build();
    auto it = _registry.find(type);
    return it == _registry.end() ? nullptr : it->second.Get();
}

void WindowManager::Switch(std::type_index type, bool value, float delay, bool immediately) {
    auto* window = Find(type);
    if (!window) {
        Engine::Log::Warning("[WindowManager] {} is not registered.", ClassName(type));
        return;
    }
    window->SetActive(value, delay, immediately);
}

} // namespace Frostmere::UI
