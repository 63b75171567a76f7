/*
 * Drives a full-screen wipe by animating float values of one material shared with the target
 * surface. FadeIn and FadeOut both go through Run and differ in the slant, in when the edge starts
 * to sharpen and in the end callback, which for FadeOut deactivates the surface. The state is
 * static and belongs to the instance that awoke last.
 */
#include "game/shell/overlays/TransitionManager.h"

#include "engine/core/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "game/shell/overlays/IWipeSurface.h"

#include <algorithm>

namespace Frostmere {

void TransitionManager::Awake() {
    s_owner = this;
    s_runtime = &GetRuntime();
    // A copy, so the animated values are not written into the authored material.
    s_material = material ? material->Copy() : std::make_shared<Engine::Material>(Engine::ShaderKind::Ui);
    s_target = target;
    if (s_target) s_target->SetMaterial(s_material);
}

void TransitionManager::OnDestroy() {
    if (s_owner != this) return;
    s_sequence.Kill();
    s_owner = nullptr;
    s_target = nullptr;
    s_runtime = nullptr;
}

void TransitionManager::FadeIn(std::function<void()> callback, float duration) {
    Run(FADE_IN_ROTATION, duration, 0.5f, std::move(callback));
}

void TransitionManager::FadeOut(float duration) {
    if (!s_target || !s_target->IsActive()) return;
    Run(FADE_OUT_ROTATION, duration, 0.75f, [] {
        if (s_target) s_target->SetActive(false);
    });
}

void TransitionManager::Run(float rotation, float duration, float widthStart, std::function<void()> onEnd) {
    // A running wipe jumps to its end first, and only then are the new initial values set.
    s_sequence.Complete();
    if (!s_target || !s_material) {
        // The callback runs even with nothing to draw, so a caller waiting for the covered screen
        // still goes on.
        if (onEnd) onEnd();
        return;
    }
    // Comes after Complete, because the end callback of a fade-out hides the surface.
    s_target->SetActive(true);
    auto& values = s_material->Values();
    values.SetFloat("_Rotation", rotation);
    values.SetFloat("_OffsetX", 1);
    values.SetFloat("_OffsetY", -1);
    values.SetFloat("_Width", 1);
    auto* tweens = s_runtime ? s_runtime->GetSystem<Engine::TweenManager>() : nullptr;
    if (!tweens) {
        values.SetFloat("_OffsetX", -1);
        values.SetFloat("_Width", 0.01f);
        if (onEnd) onEnd();
        return;
    }
    // The setters share ownership of the material, so it lives as long as they do, even if Awake
    // replaces s_material.
    Engine::MaterialPtr wipe = s_material;
    auto offset = tweens
                      ->To<float>([] { return 0.0f; }, [wipe](const float& v) { wipe->Values().SetFloat("_OffsetX", 1 - 2 * v); },
                                  1.0f, duration)
                      .SetEase(Engine::Ease::Linear);
    auto width = tweens
                     ->To<float>(
                         [] { return 0.0f; },
                         [wipe](const float& v) { wipe->Values().SetFloat("_Width", std::clamp(1 - 0.99f * v, 0.01f, 1.0f)); },
                         1.0f, duration)
                     .SetEase(Engine::Ease::Linear);
    s_sequence = tweens->MakeSequence();
    // The width tween is as long as the offset tween but starts later, so the whole outlasts the
    // duration: with 1 s, a FadeIn sharpens from 0.5 to 1.5 s and a FadeOut from 0.75 to 1.75 s.
    s_sequence.Insert(0, offset).Insert(duration * widthStart, width);
    s_sequence.SetClock(Engine::TweenClock::Real).SetEase(Engine::Ease::Linear);
    if (onEnd) s_sequence.OnComplete(std::move(onEnd));
}

} // namespace Frostmere
