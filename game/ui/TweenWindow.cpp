/*
 * Shows and hides a window by fading its canvas group and scaling its pivot, and hides chosen
 * interface layers while it is open. SetActive runs the hooks, updates the layers and then either
 * switches at once or builds a sequence of delay, activation, fade and closing callback. Activate
 * and Deactivate do the actual switching on both routes. The stored _isActive flag is the
 * requested state, which IsActive replaces with what is really visible.
 */
#include "game/ui/TweenWindow.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ui/UILayerManager.h"
#include "game/ui/UiTweens.h"

#include <cmath>

namespace Frostmere {

using Engine::Vector3;
using UI::UILayerManager;

Engine::CanvasGroup& TweenWindow::CanvasGroup() {
    if (!_canvasGroup) {
        // A group already on the object is reused; one is added only when there is none, so
        // callers can rely on getting a reference.
        auto* group = GetGameObject().GetComponent<Engine::CanvasGroup>();
        if (!group) group = &GetGameObject().AddComponent<Engine::CanvasGroup>();
        _canvasGroup = group;
    }
    return *_canvasGroup;
}

Engine::GameObject& TweenWindow::Pivot() { return _scalePivot ? *_scalePivot : GetGameObject(); }

bool TweenWindow::IsActive() {
    // This query also writes the flag that SetActive and OnDestroy read. An active object whose
    // alpha is still 0 counts as not active.
    _isActive = CanvasGroup().Alpha() > 0 && GetGameObject().ActiveSelf();
    return _isActive;
}

void TweenWindow::SetBlocksRaycasts(bool value) { CanvasGroup().SetBlocksRaycasts(value); }

void TweenWindow::ApplyTargets(float alpha, Vector3 scale) {
    CanvasGroup().SetAlpha(alpha);
    Pivot().GetTransform().SetLocalScale(scale);
}

void TweenWindow::Activate() {
    SetBlocksRaycasts(true);
    // The hidden pose is set before the object is switched on, so it cannot appear at full size
    // for a moment. A window that is already on keeps its alpha and scale, so a show that
    // interrupts a hide continues from there.
    if (!GetGameObject().ActiveSelf()) {
        ApplyTargets(0, Vector3(_scale.x, _scale.y, 1));
        GetGameObject().SetActive(true);
    }
}

void TweenWindow::Deactivate() {
    SetBlocksRaycasts(false);
    // The test keeps the hide hooks from running for a window that is already off; when they do
    // run, the object is already inactive.
    if (GetGameObject().ActiveSelf()) {
        GetGameObject().SetActive(false);
        OnHided();
        OnHideComplete();
    }
}

void TweenWindow::BeginFade(bool value) { SetBlocksRaycasts(value); }

void TweenWindow::SetActive(bool value, float delay, bool immediately) {
    // Flag and object must both match. During a delayed show the object is still off, so another
    // show request gets through and restarts the wait.
    if (value == _isActive && GetGameObject().ActiveSelf() == value) return;
    _isActive = value;
    if (value) {
        OnBeginShow();
    } else {
        OnBeginHide();
        OnHideBegan();
    }
    if (value) {
        // A delayed show leaves the layers visible while it waits; they are hidden when the window
        // appears.
        if (delay == 0) HideOwnLayers();
        OnShow();
    } else {
        RestoreOwnLayers();
        OnHide();
    }
    _sequence.Kill();

    const float targetAlpha = value ? 1.0f : 0.0f;
    const Vector3 targetScale = value ? Vector3(1) : Vector3(_scale.x, _scale.y, 1);
    auto* tweens = UI::Tweens::Of(*this);

    if (immediately || !tweens) {
        // Without a tween manager the window still switches, as an immediate change would.
        if (value && delay > 0 && !immediately) HideOwnLayers();
        value ? Activate() : Deactivate();
        ApplyTargets(targetAlpha, targetScale);
        return;
    }

    _sequence = tweens->MakeSequence();
    _sequence.SetClock(_useUnscaledTime ? Engine::TweenClock::Real : Engine::TweenClock::Game);
    _sequence.SetEase(Engine::Ease::Linear);
    _sequence.SetTarget(Engine::Ref<Engine::Object>(this));

    bool forced = false;
    if (delay > 0) {
        _sequence.AppendInterval(delay);
        if (value) {
            // A delayed window gets its hidden pose only when the callback runs, so the values
            // read below are out of date. If its alpha were still 1 now, the fade would be skipped
            // and Activate would then leave it at 0.
            forced = !GetGameObject().ActiveSelf();
            _sequence.AppendCallback([this] {
                HideOwnLayers();
                Activate();
            });
        }
    } else if (value) {
        Activate();
    }

    if (_duration > 0) {
        _sequence.AppendCallback([this, value] { BeginFade(value); });
        bool joined = false;
        auto add = [&](const Engine::Tween& tween) {
            // The first tween is appended and the second joined to it. Either may be skipped, so
            // the scale has to be able to come first.
            if (joined) {
                _sequence.Join(tween);
            } else {
                _sequence.Append(tween);
                joined = true;
            }
        };
        if (forced || std::fabs(CanvasGroup().Alpha() - targetAlpha) > 0.01f)
            add(UI::Tweens::Alpha(*tweens, CanvasGroup(), targetAlpha, _duration).SetEase(Engine::Ease::OutQuad));
        if (forced || glm::distance(Pivot().GetTransform().LocalScale(), targetScale) > 0.01f)
            add(UI::Tweens::Scale(*tweens, Pivot(), targetScale, _duration).SetEase(_scaleEase));
    } else {
        // Even with no duration the change goes through the sequence, so the delay is still kept.
        _sequence.AppendCallback([this, value, targetAlpha, targetScale] {
            BeginFade(value);
            ApplyTargets(targetAlpha, targetScale);
        });
    }

    if (value) {
        _sequence.AppendCallback([this] {
            OnShown();
            OnShowed();
        });
    } else {
        // Comes last, so the object stays on until the fade has finished.
        _sequence.AppendCallback([this] { Deactivate(); });
    }
}

void TweenWindow::SetHideLayers(UILayerManager& manager, std::vector<UILayer> layers) {
    _layers = Engine::Ref<Engine::Component>(&manager);
    _hideLayers = std::move(layers);
}

void TweenWindow::HideOwnLayers() {
    // The cast holds because SetHideLayers stores a UILayerManager in this ref.
    if (auto* layers = _layers.Get()) static_cast<UILayerManager*>(layers)->Hide(_hideLayers);
}

void TweenWindow::RestoreOwnLayers() {
    if (auto* layers = _layers.Get()) static_cast<UILayerManager*>(layers)->Restore(_hideLayers);
}

void TweenWindow::OnDestroy() {
    // The queued callbacks use this, so the sequence must not outlive the window. A hide has
    // already restored the layers, hence the check for a window that is still open.
    _sequence.Kill();
    if (_isActive) RestoreOwnLayers();
}

} // namespace Frostmere
