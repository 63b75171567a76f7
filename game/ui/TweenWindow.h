#pragma once
// Base of every screen, panel, popup and animated button: shows and hides its object with one
// tweened fade and scale, tells subclasses and listeners when showing and hiding begin and end,
// and hides whole UI layers (counted) while it is shown.
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/shell/storage/CallbackList.h"
#include "game/ui/UILayer.h"

#include <vector>

namespace Engine {
class CanvasGroup;
class GameObject;
} // namespace Engine

namespace Frostmere::UI {
class UILayerManager;
}

namespace Frostmere {

class TweenWindow : public Engine::Component {
public:
    const char* TypeName() const override { return "TweenWindow"; }

    void SetActive(bool value) { SetActive(value, 0.0f, false); }
    void SetActive(bool value, bool immediately) { SetActive(value, 0.0f, immediately); }
    void SetActive(bool value, float delay, bool immediately);
    // The change waits one animation length.
    void SetActiveDelayed(bool value) { SetActive(value, _duration, false); }
    void Toggle() { SetActive(!_isActive, 0.0f, false); }
    void SetBlocksRaycasts(bool value);
    // Shown: alpha above 0 and the object active. Reading it also stores it as the requested state.
    bool IsActive();
    Engine::CanvasGroup& CanvasGroup();

    // Authored values.
    void SetHiddenScale(Engine::Vector2 scale) { _scale = scale; }
    void SetScalePivot(Engine::GameObject* pivot) { _scalePivot = pivot; }
    void SetScaleEase(Engine::Ease ease) { _scaleEase = ease; }
    void SetUseUnscaledTime(bool value) { _useUnscaledTime = value; }
    void SetDuration(float seconds) { _duration = seconds; }
    float Duration() const { return _duration; }
    // The layers of `manager` this window hides while it is shown.
    void SetHideLayers(UI::UILayerManager& manager, std::vector<UILayer> layers);
    const std::vector<UILayer>& HideLayers() const { return _hideLayers; }

    CallbackList<> OnBeginShow, OnShowed, OnBeginHide, OnHided;
    CallbackList<> OnHideBegan, OnHideComplete;

    // A window destroyed while shown gives its hidden layers back (popups and singleton
    // windows too: otherwise a layer would stay hidden for the rest of the session).
    void OnDestroy() override;

protected:
    virtual void OnShow() {}
    virtual void OnHide() {}
    // After a show animation has ended; never after an immediate show.
    virtual void OnShown() {}
    bool RequestedActive() const { return _isActive; }

private:
    void HideOwnLayers();
    void RestoreOwnLayers();
    Engine::GameObject& Pivot();
    void Activate();
    void Deactivate();
    void BeginFade(bool value);
    void ApplyTargets(float alpha, Engine::Vector3 scale);

    Engine::Vector2 _scale{1, 1};
    Engine::Ref<Engine::GameObject> _scalePivot;
    Engine::Ease _scaleEase = Engine::Ease::OutBack;
    bool _useUnscaledTime = true;
    float _duration = 0.15f;
    std::vector<UILayer> _hideLayers;
    Engine::Ref<Engine::Component> _layers; // the UILayerManager given with the layers
    Engine::Ref<Engine::CanvasGroup> _canvasGroup;
    Engine::Sequence _sequence;
    bool _isActive = false;
};

} // namespace Frostmere
