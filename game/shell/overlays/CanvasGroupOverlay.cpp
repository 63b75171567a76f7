/*
 * Forwards the overlay calls to a canvas group held by a reference that is checked each time: once
 * it is empty, reads give alpha 0 and inactive, and writes do nothing.
 */
#include "game/shell/overlays/CanvasGroupOverlay.h"

#include "engine/core/GameObject.h"

namespace Frostmere {

float CanvasGroupOverlay::Alpha() const { return _group ? _group->Alpha() : 0.0f; }

void CanvasGroupOverlay::SetAlpha(float alpha) {
    if (auto* g = _group.Get()) g->SetAlpha(alpha);
}

bool CanvasGroupOverlay::IsActive() const { return _group && _group->GetGameObject().ActiveSelf(); }

void CanvasGroupOverlay::SetActive(bool active) {
    if (auto* g = _group.Get()) g->GetGameObject().SetActive(active);
}

} // namespace Frostmere
