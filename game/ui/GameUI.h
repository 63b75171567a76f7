/*
 * Declares two components that work in opposite directions: GameUI brings the run's events to the
 * screen and passes its button taps to IGameFlow, while OnScreenStick brings touches to the
 * InputManager. Both get their service through Construct or Inject and their parts through Setup.
 * Setup must come before Awake, which already reads the parts.
 */
#pragma once
// The run HUD of the Play state: the speed gauge with its unit, the distance, the booster
// button that pops up while a boost is available, the restart button; and the on-screen stick.
#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/shell/input/StickEvents.h"

#include <array>
#include <string>

namespace Engine {
class CanvasGroup;
}

namespace Frostmere {
class InputManager;
struct BoosterStateChangedEvent;
struct ScoreChangedEvent;
struct SpeedChangedEvent;
} // namespace Frostmere

namespace Frostmere::UI {

class FillProgressBar;
class IGameFlow;

class GameUI final : public Engine::Component, public Engine::IInjectable {
public:
    static constexpr float MetresPerSecondToKmh = 3.6f;
    // Equals 40 × 3.6 = 144 km/h on the gauge.
    static constexpr float GaugeFullSpeed = 40.0f; // m/s at which the speed gauge is full

    const char* TypeName() const override { return "GameUI"; }
    // May be null; the button handlers then do nothing.
    void Construct(IGameFlow* gameManager) { _gameManager = gameManager; }
    void Inject(Engine::Container& container) override;
    void Setup(Engine::GameObject* boosterButton, FillProgressBar* speedometer, Engine::Text* speedometerText,
               std::array<std::string, 2> speedometerLabels, Engine::Text* distanceText);

    void onClickRestart();
    void onClickBoost();
    // Can be called again whenever the unit may have changed, as it scales from the stored metric
    // maximum.
    void UpdateCountryCode();
    static constexpr float MilesPerKilometre = 0.621371f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void UpdateSpeedometer(const SpeedChangedEvent& e);
    void OnScoreUpdate(const ScoreChangedEvent& e);
    void OnBoosterStateChanged(const BoosterStateChangedEvent& e);

    Engine::Ref<Engine::GameObject> _boosterBtn;
    // Not owned, and a plain pointer, so the gauge must live as long as the HUD uses it.
    FillProgressBar* _speedometer = nullptr;
    Engine::Ref<Engine::Text> _speedometerText;
    std::array<std::string, 2> _speedometerLabels{"mph", "km/h"};
    // 1 for km/h, MilesPerKilometre for mph; applied to both the value and the maximum, so the
    // fill stays the same in either unit.
    float _speedScale = 1;
    // Negative until the gauge's own maximum has been read.
    float _metricMaxSpeed = -1;
    Engine::Ref<Engine::Text> _distanceText;
    IGameFlow* _gameManager = nullptr;
    // Kept apart from _subscriptions because it must survive OnDisable.
    Engine::Connection _boosterState;
    // Zero means that no listener is waiting.
    int _unitListener = 0; // the one-shot wait for the country code
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

// The component's object receives the touches, while base and knob are separate references that
// Setup hands in.
class OnScreenStick final : public Engine::Component,
                            public Engine::IInjectable,
                            public Engine::IPointerDownHandler,
                            public Engine::IPointerUpHandler,
                            public Engine::IDragHandler {
public:
    const char* TypeName() const override { return "OnScreenStick"; }
    void Construct(InputManager* inputManager) { _inputManager = inputManager; }
    void Inject(Engine::Container& container) override;
    void Setup(Engine::RectTransform* base, Engine::RectTransform* stick) {
        _base = base;
        _stick = stick;
    }
    // Seconds the stick takes to fade after the finger lifts; showing it and disabling it are
    // instant.
    float _fadeDuration = 0.5f;
    // Awake replaces this with half the base's width when a base is set.
    float _range = 100;
    StickEvents events;

    // Press and Release report only the button state; they neither show nor move the stick.
    void Press();
    void Release();
    // Expects a value already limited to length 1, as OnDrag makes it; nothing is clamped here.
    void SetValue(Engine::Vector2 value);
    // A duration of zero sets the alpha at once.
    void SetAlpha(float alpha, float duration = 0);
    Engine::Vector2 Value() const { return events.Value(); }

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(Engine::PointerEventData& data) override;
    void OnPointerUp(Engine::PointerEventData& data) override;
    void OnDrag(Engine::PointerEventData& data) override;

private:
    Engine::Vector2 ToParentLocal(Engine::Vector2 world) const;

    Engine::Ref<Engine::RectTransform> _base, _stick;
    // Resting place recorded in Awake, restored on release and on disable.
    Engine::Vector2 _basePosition{0, 0};
    // World position of the touch that began the drag; converted anew on each drag.
    Engine::Vector2 _startPosition{0, 0};
    // Kept so that the next SetAlpha can stop a running fade.
    Engine::Tween _alphaTween;
    InputManager* _inputManager = nullptr;
};

} // namespace Frostmere::UI
