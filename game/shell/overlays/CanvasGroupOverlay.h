#pragma once
// The loading overlay on a UI canvas group: its alpha, and its object shown or hidden.
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "game/shell/overlays/IOverlayGroup.h"

namespace Frostmere {

class CanvasGroupOverlay final : public IOverlayGroup {
public:
    explicit CanvasGroupOverlay(Engine::CanvasGroup& group) : _group(&group) {}
    float Alpha() const override;
    void SetAlpha(float alpha) override;
    bool IsActive() const override;
    void SetActive(bool active) override;

private:
    Engine::Ref<Engine::CanvasGroup> _group;
};

} // namespace Frostmere
