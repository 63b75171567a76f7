/*
 * Fades one overlay through static functions that work on state copied from the component that
 * awoke last. FadeIn shows the overlay and tweens its alpha to 1. FadeOut, called directly or by
 * the level-loaded event, waits out the rest of the least visible time, then tweens the alpha to 0
 * and deactivates the object. FadeIn and FadeOut both kill the shared tween before they go on.
 */
#include "game/shell/overlays/LoadingScreenManager.h"

#include "engine/core/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/overlays/IOverlayGroup.h"

#include <algorithm>

namespace Frostmere {
namespace {

Engine::TweenManager* Tweens(Engine::Runtime* runtime) { return runtime ? runtime->GetSystem<Engine::TweenManager>() : nullptr; }

float UnscaledNow(Engine::Runtime* runtime) { return runtime ? static_cast<float>(runtime->GetTime().UnscaledSeconds()) : 0.0f; }

} // namespace

void LoadingScreenManager::Awake() {
    s_owner = this;
    s_runtime = &GetRuntime();
    s_canvasGroup = canvasGroup;
    s_duration = duration;
    s_minVisibleDuration = minVisibleDuration;
    s_isVisible = false;
    if (s_canvasGroup) {
        s_canvasGroup->SetAlpha(0);
        s_canvasGroup->SetActive(false);
    }
}

void LoadingScreenManager::OnEnable() {
    _subscriptions.push_back(EventBus<LevelLoadingEndEvent>::Register(this, &LoadingScreenManager::OnLevelLoaded));
}

void LoadingScreenManager::OnDisable() { _subscriptions.clear(); }

void LoadingScreenManager::OnDestroy() {
    // A later instance may have taken over the statics in Awake; they are then not this one's to
    // clear.
    if (s_owner != this) return;
    // The overlay goes with this component; the statics must not reach it afterwards.
    s_tween.Kill();
    s_owner = nullptr;
    s_canvasGroup = nullptr;
    s_runtime = nullptr;
    s_isVisible = false;
}

void LoadingScreenManager::OnLevelLoaded(const LevelLoadingEndEvent&) { FadeOut(); }

void LoadingScreenManager::FadeIn(std::function<void()> callback) {
    s_tween.Kill();
    s_isVisible = true;
    s_shownAtTime = UnscaledNow(s_runtime);
    auto* tweens = Tweens(s_runtime);
    if (!s_canvasGroup || !tweens) {
        // With nothing to fade, the callback runs inside this call, so a scene switch waiting for
        // it still goes on.
        if (callback) callback();
        return;
    }
    s_canvasGroup->SetActive(true);
    s_tween = tweens->To<float>([] { return s_canvasGroup->Alpha(); }, [](const float& a) { s_canvasGroup->SetAlpha(a); }, 1.0f,
                                s_duration);
    if (callback) s_tween.OnComplete(std::move(callback));
}

void LoadingScreenManager::FadeOut() {
    // The level event after an explicit FadeOut stops here, so the hiding is not scheduled twice.
    if (!s_isVisible) return;
    s_isVisible = false;
    s_tween.Kill();
    // With a least time of 0.5 s, an overlay shown at 10.0 s and faded out at 10.2 s waits 0.3 s;
    // at 11.0 s the difference is -0.5, which becomes 0, and the fade starts at once.
    const float wait = std::max(0.0f, s_minVisibleDuration - (UnscaledNow(s_runtime) - s_shownAtTime));
    auto* tweens = Tweens(s_runtime);
    if (wait > 0 && tweens) tweens->DelayedCall(wait, &LoadingScreenManager::StartFadeOut);
    else StartFadeOut();
}

void LoadingScreenManager::StartFadeOut() {
    auto* tweens = Tweens(s_runtime);
    if (!s_canvasGroup) return;
    if (!tweens) {
        s_canvasGroup->SetAlpha(0);
        s_canvasGroup->SetActive(false);
        return;
    }
    s_tween = tweens
                  ->To<float>([] { return s_canvasGroup->Alpha(); }, [](const float& a) { s_canvasGroup->SetAlpha(a); }, 0.0f,
                              s_duration)
                  .OnComplete([] {
                      if (s_canvasGroup) s_canvasGroup->SetActive(false);
                  });
}

} // namespace Frostmere
