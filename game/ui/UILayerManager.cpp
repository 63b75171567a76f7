/*
 * Keeps one hide counter and one root object per layer, and switches the root only as the counter
 * leaves 0 or comes back to it. The calls that take a layer turn it into an array slot through
 * Index, where -1 marks a value outside the four; such a value changes nothing and counts as 0.
 */
#include "game/ui/UILayerManager.h"

#include "engine/core/GameObject.h"

namespace Frostmere::UI {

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
    for (UILayer layer : layers) HideLayer(layer);
}

void UILayerManager::Restore(const std::vector<UILayer>& layers) {
    for (UILayer layer : layers) RestoreLayer(layer);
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
    // A Restore without a matching Hide stops here; a counter of -1 would make the next Hide miss
    // the root.
    if (_hideCount[slot] <= 0) return;
    if (--_hideCount[slot] == 0)
        if (auto* root = _roots[slot].Get()) root->SetActive(true);
}

} // namespace Frostmere::UI
