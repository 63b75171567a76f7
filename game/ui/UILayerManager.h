#pragma once
// Counted hiding of the four UI layers: a layer's root goes away with the first Hide and comes
// back with the Restore that brings its counter back to 0, so nested windows can each hide it.
#include "engine/core/GameObject.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ui/UILayer.h"

#include <array>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Frostmere::UI {

class UILayerManager final : public Engine::Component {
public:
    const char* TypeName() const override { return "UILayerManager"; }

    void SetLayerRoot(UILayer layer, Engine::GameObject* root);
    // Both do nothing while no instance exists.
    static void Hide(const std::vector<UILayer>& layers);
    static void Restore(const std::vector<UILayer>& layers);
    static UILayerManager* Instance() { return _instance; }
    int HideCount(UILayer layer) const;

    void Awake() override;
    void OnDestroy() override;

private:
    static int Index(UILayer layer);
    void HideLayer(UILayer layer);
    void RestoreLayer(UILayer layer);

    static inline UILayerManager* _instance = nullptr;
    std::array<Engine::Ref<Engine::GameObject>, 4> _roots{};
    std::array<int, 4> _hideCount{};
};

} // namespace Frostmere::UI
