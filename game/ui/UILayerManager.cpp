#include "game/ui/UILayerManager.h"

#include "engine/core/GameObject.h"

#include <stdexcept>

namespace Frostmere::UI {

void UILayerManager::Awake() {
    if (_instance && _instance != this) throw std::logic_error("UILayerManager already exists");
    _instance = this;
}

// A destroyed manager must not stay reachable: the next scene makes its own.
void UILayerManager::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

int UILayerManager::Index(UILayer layer) {
    const int i = static_cast<int>(layer) - 1;
    return (i >= 0 && i < 4) ? i : -1;
}

void UILayerManager::SetLayerRoot(UILayer layer, Engine::GameObject* root) {
    if (int i = Index(layer); i >= 0) _roots[static_cast<std::size_t>(i)] = root;
}

int UILayerManager::HideCount(UILayer layer) const {
    const int i = Index(layer);
    return i >= 0 ? _hideCount[static_cast<std::size_t>(i)] : 0;
}

void UILayerManager::Hide(const std::vector<UILayer>& layers) {
    if (!_instance) return;
    for (UILayer layer : layers) _instance->HideLayer(layer);
}

void UILayerManager::Restore(const std::vector<UILayer>& layers) {
    if (!_instance) return;
    for (UILayer layer : layers) _instance->RestoreLayer(layer);
}

void UILayerManager::HideLayer(UILayer layer) {
    const int i = Index(layer);
    if (i < 0) return;
    auto slot = static_cast<std::size_t>(i);
    if (_hideCount[slot]++ == 0)
        if (auto* root = _roots[slot].Get()) root->SetActive(false);
}

void UILayerManager::RestoreLayer(UILayer layer) {
    const int i = Index(layer);
    if (i < 0) return;
    auto slot = static_cast<std::size_t>(i);
    if (_hideCount[slot] <= 0) return;
    if (--_hideCount[slot] == 0)
        if (auto* root = _roots[slot].Get()) root->SetActive(true);
}

} // namespace Frostmere::UI
