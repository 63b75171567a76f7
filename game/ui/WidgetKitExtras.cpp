/*
 * Connects small widgets to a control above them in the hierarchy, found once in Awake. The toggle
 * effect turns an on or off value into its graphic's alpha, and the scroll element passes its drag
 * events to the scroll view.
 */
#include "game/ui/WidgetKitExtras.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "game/ui/UiTweens.h"

namespace Frostmere {

void ToggleEffect::Awake() {
    _graphic = GetGameObject().GetComponent<Engine::Graphic>();
    _toggle = GetGameObject().GetComponentInParent<Engine::Toggle>();
    // Set at once, so the graphic does not fade when it first appears.
    if (auto* toggle = _toggle.Get()) OnToggle(toggle->IsOn(), true);
}

void ToggleEffect::OnDestroy() { _fade.Kill(); }

void ToggleEffect::OnToggle(bool value, bool instant) {
    auto* graphic = _graphic.Get();
    if (!graphic) return;
    // Killed before either path, or a running fade would overwrite an alpha set at once.
    _fade.Kill();
    const float alpha = value ? 1.0f : 0.0f;
    auto* tweens = UI::Tweens::Of(*this);
    // The duration is 0 by default, so a fade needs one to be set.
    if (instant || _duration <= 0 || !tweens) {
        Engine::Color c = graphic->GetColor();
        c.a = alpha;
        graphic->SetColor(c);
        return;
    }
    _fade = UI::Tweens::GraphicAlpha(*tweens, *graphic, alpha, _duration);
    _fade.SetClock(Engine::TweenClock::Real);
}

} // namespace Frostmere

namespace Frostmere::Runtime::UI {

void ScrollChildElement::Awake() {
    // The search starts at the parent, so a scroll view on this object itself is not taken.
    if (auto* parent = GetGameObject().Parent()) _parentScrollRect = parent->GetComponentInParent<Engine::ScrollRect>();
}

// Outside a scroll view the three drag events do nothing.
void ScrollChildElement::OnBeginDrag(Engine::PointerEventData& data) {
    if (auto* scroll = _parentScrollRect.Get()) scroll->OnBeginDrag(data);
}

void ScrollChildElement::OnDrag(Engine::PointerEventData& data) {
    if (auto* scroll = _parentScrollRect.Get()) scroll->OnDrag(data);
}

void ScrollChildElement::OnEndDrag(Engine::PointerEventData& data) {
    if (auto* scroll = _parentScrollRect.Get()) scroll->OnEndDrag(data);
}

} // namespace Frostmere::Runtime::UI
