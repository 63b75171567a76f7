/*
 * Show and Hide both end in FadeTo, which either sets the alpha at once or records a start, a
 * target and a clock. Update then moves the alpha along that record until the duration has passed.
 */
#include "game/levels/LevelLoadingScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/tween/Ease.h"

#include <cmath>

namespace Frostmere {

void LevelLoadingScreen::Show(bool instant) { FadeTo(1.0f, instant); }
void LevelLoadingScreen::Hide(bool instant) { FadeTo(0.0f, instant); }

void LevelLoadingScreen::FadeTo(float target, bool instant) {
    // Cleared before the early returns, so an instant call or one whose target is already reached
    // also stops a running fade.
    _fading = false;
    if (std::abs(_alpha - target) < 1e-5f) return;
    if (instant || duration <= 0) {
        SetAlpha(target);
        return;
    }
    // Starting from the current alpha lets a fade be reversed midway without a jump.
    _from = _alpha;
    _target = target;
    _elapsed = 0;
    _fading = true;
}

void LevelLoadingScreen::SetAlpha(float alpha) {
    _alpha = alpha;
    for (auto& ref : renderers)
        if (auto* renderer = ref.Get()) {
            Engine::Material& material = renderer->GetMaterial();
            Engine::Color colour = material.GetColor();
            colour.a = alpha;
            material.SetColor(colour);
        }
    for (auto& ref : graphics)
        if (auto* graphic = ref.Get()) {
            Engine::Color colour = graphic->GetColor();
            colour.a = alpha;
            graphic->SetColor(colour);
            // A clear cover is not drawn at all.
            graphic->SetEnabled(alpha > 0.0f);
        }
}

void LevelLoadingScreen::Update() {
    if (!_fading) return;
    _elapsed += GetGameObject().GetScene().GetRuntime().GetTime().DeltaTime();
    const float t = std::min(_elapsed / duration, 1.0f);
    // The ease runs fast first: halfway through the time it gives 0.75, so a fade from 1 to 0 is
    // already at 0.25.
    SetAlpha(_from + (_target - _from) * Engine::EvaluateEase(Engine::Ease::OutQuad, t));
    if (t >= 1.0f) _fading = false;
}

} // namespace Frostmere
