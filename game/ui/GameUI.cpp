/*
 * Drives the run HUD from bus events and turns touches on the stick into input. Speed and score
 * are followed only while the HUD is enabled, the booster and the unit from Awake to OnDestroy.
 * The stick moves its base to the finger, limits the drag to its range and sends a value of length
 * 0 to 1 to its own events and to the InputManager. Both components do without parts that were not
 * set.
 */
#include "game/ui/GameUI.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEventData.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/input/InputManager.h"
#include "game/shell/utility/MetricSystemUtility.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/UiTweens.h"

#include <utility>
#include <cmath>
#include <fmt/format.h>

namespace Frostmere::UI {

using Engine::Vector2;

void GameUI::Inject(Engine::Container& container) { Construct(&container.Resolve<IGameFlow>()); }

// The labels come in the order imperial, metric, as UpdateCountryCode picks them by index.
void GameUI::Setup(Engine::GameObject* boosterButton, FillProgressBar* speedometer, Engine::Text* speedometerText,
                   std::array<std::string, 2> speedometerLabels, Engine::Text* distanceText) {
    _boosterBtn = boosterButton;
    _speedometer = speedometer;
    _speedometerText = speedometerText;
    _speedometerLabels = std::move(speedometerLabels);
    _distanceText = distanceText;
}

// Setup has to come first, since the unit is applied to the gauge and its label here.
void GameUI::Awake() {
    // The booster button follows the booster for the HUD's whole life, shown or not.
    _boosterState = EventBus<BoosterStateChangedEvent>::Register(this, &GameUI::OnBoosterStateChanged);
    UpdateCountryCode();
    // A country code that arrives later may switch the unit, once.
    if (!Utility::MetricSystemUtility::IsInitialized())
        _unitListener = Utility::MetricSystemUtility::AddOnInitialized([this] {
            // The id is zeroed as the listener is removed, so OnDestroy doesn't remove it a second
            // time.
            Utility::MetricSystemUtility::RemoveOnInitialized(std::exchange(_unitListener, 0));
            UpdateCountryCode();
        });
}

void GameUI::OnDestroy() {
    _boosterState.Release();
    // The waiting callback captures this, so it must not outlive the component.
    if (_unitListener) Utility::MetricSystemUtility::RemoveOnInitialized(std::exchange(_unitListener, 0));
}

// Pairs with the clear in OnDisable; without it, each showing of the HUD would add another set of
// handlers.
void GameUI::OnEnable() {
    _subscriptions.push_back(EventBus<SpeedChangedEvent>::Register(this, &GameUI::UpdateSpeedometer));
    _subscriptions.push_back(EventBus<ScoreChangedEvent>::Register(this, &GameUI::OnScoreUpdate));
}

void GameUI::OnDisable() { _subscriptions.clear(); }

void GameUI::UpdateCountryCode() {
    const bool imperial = Utility::MetricSystemUtility::IsImperial();
    if (auto* text = _speedometerText.Get()) text->SetText(_speedometerLabels[imperial ? 0 : 1]);
    // The gauge reads km/h; under "mph" its numbers are miles, and a full gauge stays full.
    if (_speedometer) {
        // The metric maximum is read once and each scaling starts from it, so repeated calls don't
        // add up: 144 km/h becomes about 89.5 mph every time, not 55.6 on the second call.
        if (_metricMaxSpeed < 0) _metricMaxSpeed = _speedometer->_maxValue;
        _speedScale = imperial ? MilesPerKilometre : 1.0f;
        _speedometer->SetMaxValue(_metricMaxSpeed * _speedScale);
    }
}

void GameUI::onClickRestart() {
    if (_gameManager) _gameManager->Restart(true, true);
}

void GameUI::onClickBoost() {
    if (_gameManager) _gameManager->Boost();
}

// For example, 20 m/s shows as 72 km/h or about 44.7 mph.
void GameUI::UpdateSpeedometer(const SpeedChangedEvent& e) {
    // Speeds arrive in m/s; the gauge reads km/h, scaled to miles under "mph".
    if (_speedometer) _speedometer->SetValue(e.speed * MetresPerSecondToKmh * _speedScale);
}

// Whole metres under either unit: 123.6 is written as "124m".
void GameUI::OnScoreUpdate(const ScoreChangedEvent& e) {
    if (auto* text = _distanceText.Get()) text->SetText(fmt::format("{:.0f}m", e.score));
}

void GameUI::OnBoosterStateChanged(const BoosterStateChangedEvent& e) {
    auto* button = _boosterBtn.Get();
    if (!button) return;
    button->SetActive(e.state == BoosterState::Available);
    // Stops here when the button was just switched off, and also when the HUD itself is hidden,
    // since this handler stays registered then.
    if (!button->ActiveInHierarchy()) return;
    auto* tweens = Tweens::Of(*this);
    if (!tweens) return;
    // Ends a pop that is still running, so that two tweens don't fight over the scale.
    tweens->KillTarget(Engine::Ref<Engine::Object>(button));
    button->GetTransform().SetLocalScale(Engine::Vector3(0));
    Tweens::Scale(*tweens, *button, Engine::Vector3(1), 0.25f).SetEase(Engine::Ease::OutBack).SetClock(Engine::TweenClock::Game);
}

void OnScreenStick::Inject(Engine::Container& container) { Construct(&container.Resolve<InputManager>()); }

void OnScreenStick::Awake() {
    auto* rect = GetGameObject().GetComponent<Engine::RectTransform>();
    if (rect) _basePosition = rect->AnchoredPosition();
    // Half the base's width is the farthest the knob may go: a base 200 wide gives 100.
    if (auto* base = _base.Get()) _range = base->SizeDelta().x * 0.5f;
    SetAlpha(0);
}

// Gives the point relative to the centre of the base's parent. Without a base or a parent the
// point comes back unchanged.
Vector2 OnScreenStick::ToParentLocal(Vector2 world) const {
    auto* base = _base.Get();
    auto* parentObject = base ? base->GetGameObject().Parent() : nullptr;
    auto* parent = parentObject ? Engine::RectTransform::Of(*parentObject) : nullptr;
    if (!parent) return world;
    return parent->WorldToLocal(world) - parent->LocalRect().Center();
}

void OnScreenStick::OnPointerDown(Engine::PointerEventData& data) {
    SetAlpha(1);
    if (auto* base = _base.Get()) base->SetAnchoredPosition(ToParentLocal(data.position));
    _startPosition = data.position;
    // The press is reported before OnDrag sends the first value, which is zero because the finger
    // is still at its start.
    if (_inputManager) _inputManager->StickPress();
    OnDrag(data);
}

void OnScreenStick::OnDrag(Engine::PointerEventData& data) {
    // Both points are converted before subtracting, so the drag is in the same units as the range
    // even on a scaled canvas.
    Vector2 delta = ToParentLocal(data.position) - ToParentLocal(_startPosition);
    const float length = glm::length(delta);
    // With a range of 100, a drag of (120, 160) has length 200 and is halved to (60, 80), which
    // gives the value (0.6, 0.8). The direction is kept.
    if (length > _range && length > 0) delta *= _range / length;
    if (auto* stick = _stick.Get()) stick->SetAnchoredPosition(delta);
    // A range of zero yields no movement instead of a division by zero.
    SetValue(_range > 0 ? delta / _range : Vector2(0));
}

void OnScreenStick::OnPointerUp(Engine::PointerEventData&) {
    // The release goes out before the zero value below.
    if (_inputManager) _inputManager->StickRelease();
    if (auto* rect = GetGameObject().GetComponent<Engine::RectTransform>()) rect->SetAnchoredPosition(_basePosition);
    if (auto* stick = _stick.Get()) stick->SetAnchoredPosition({0, 0});
    SetValue({0, 0});
    SetAlpha(0, _fadeDuration);
}

// A screen hidden in mid-drag gets no further drags, so the value is zeroed here and the stick
// hidden without a fade.
void OnScreenStick::OnDisable() {
    if (auto* rect = GetGameObject().GetComponent<Engine::RectTransform>()) rect->SetAnchoredPosition(_basePosition);
    SetValue({0, 0});
    SetAlpha(0);
}

void OnScreenStick::Press() {
    if (_inputManager) _inputManager->StickPress();
}

void OnScreenStick::Release() {
    if (_inputManager) _inputManager->StickRelease();
}

// The one place where a value goes out, so listeners of events and the InputManager get the same
// one.
void OnScreenStick::SetValue(Vector2 value) {
    events.SetValue(value);
    if (_inputManager) _inputManager->StickMove(value);
}

void OnScreenStick::SetAlpha(float alpha, float duration) {
    // A fade still running would overwrite the new alpha.
    _alphaTween.Kill();
    auto* group = GetGameObject().GetComponent<Engine::CanvasGroup>();
    if (!group) group = &GetGameObject().AddComponent<Engine::CanvasGroup>();
    // The stick's area still takes touches while it is invisible.
    group->SetBlocksRaycasts(true);
    auto* tweens = Tweens::Of(*this);
    if (duration > 0 && tweens)
        _alphaTween =
            Tweens::Alpha(*tweens, *group, alpha, duration).SetEase(Engine::Ease::OutQuad).SetClock(Engine::TweenClock::Real);
    else group->SetAlpha(alpha);
}

} // namespace Frostmere::UI
