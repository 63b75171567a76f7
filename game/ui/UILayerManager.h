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
    void Hide(const std::vector<UILayer>& layers);
    void Restore(const std::vector<UILayer>& layers);
    int HideCount(UILayer layer) const;

private:
    static int Index(UILayer layer);
    void HideLayer(UILayer layer);
    void RestoreLayer(UILayer layer);

    std::array<Engine::Ref<Engine::GameObject>, 4> _roots{};
    std::array<int, 4> _hideCount{};
};

} // namespace Frostmere::UI
