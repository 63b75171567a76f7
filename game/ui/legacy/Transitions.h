#pragma once
// The older on/off transitions some screen objects still carry: a value driven from 0 to 1 and
// back along a curve over a duration, a canvas-group fade over it, and a window that also scales
// and slides and that the back key closes, newest first.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/shell/currencies/KeyframeCurve.h"
#include "game/shell/storage/CallbackList.h"

#include <list>

namespace Engine {
class Runtime;
}
#include <optional>

namespace Frostmere {

// Linear from (0, 0) to (1, 1).
KeyframeCurve LinearCurve();
// The keys in reverse order, each at 1 - its time with 1 - its value.
KeyframeCurve MirroredCurve(const KeyframeCurve& curve);

class Transition : public Engine::Component {
public:
    enum class TimeMode : std::int32_t { Normal = 0, Fixed = 1, Unscaled = 2 };

    float m_duration = 0.3f;
    TimeMode m_timeMode = TimeMode::Unscaled;
    KeyframeCurve m_curve = LinearCurve();
    float m_baseTime = 0;

    float Duration() const { return m_duration; }
    void SetDuration(float seconds) { m_duration = seconds; }
    bool IsOn() const { return _isOn; }
    float Value() const { return _time; }
    bool Turning() const { return _turning; }
    bool ActiveInHierarchy() const;

    virtual void TurnOn(bool now);
    virtual void TurnOff(bool now);
    void Turn(bool value) { value ? TurnOn(false) : TurnOff(false); }
    void Toggle() { _isOn ? TurnOff(false) : TurnOn(false); }
    virtual void SetTime(float value);
    virtual void SetTime(const KeyframeCurve& curve, float value);

    void Awake() override;
    void Update() override;
    void OnDisable() override;

protected:
    virtual void OnTurnOn() {}
    virtual void OnTurnOff() {}
    virtual void OnTimeUpdate(float /*value*/) {}
    double Clock() const;
    void StartTurn(bool on);

    bool _isOn = false;
    float _time = 0;
    float _t = 0;
    bool _transitionInited = false;

private:
    bool _turning = false;
    bool _turnTarget = false;
    float _from = 0, _to = 0;
    double _start = 0;
    KeyframeCurve _turnCurve;
};

class Fade : public Transition {
public:
    float m_hiddenAlpha = 0;
    float m_showedAlpha = 1;
    bool m_disableOnFaded = true;
    bool IsShowed() const { return _isShowed; }

    void TurnOn(bool now) override;
    void TurnOff(bool now) override;

protected:
    void OnTurnOn() override { _isShowed = true; }
    void OnTurnOff() override { _isShowed = false; }
    void OnTimeUpdate(float time) override;
    bool _isShowed = false;

private:
    Engine::CanvasGroup* Group();
    Engine::Ref<Engine::CanvasGroup> _canvasGroup;
};

class Window : public Fade {
public:
    const char* TypeName() const override { return "Window"; }
    bool m_closeOnBackPressed = true;
    bool m_scale = false;
    bool m_differentScaleOnClosing = false;
    Engine::Vector2 m_closedScaleRatio{1, 1}, m_closingScaleRatio{1, 1};
    bool m_shift = false;
    bool m_differentShiftOnClosing = false;
    Engine::Vector2 m_closedShift{0, 0};
    bool CloseOnBackPressed() const { return m_closeOnBackPressed; }

    void HideBack() { TurnOff(false); }
    void OnDestroy() override;

protected:
    void OnTurnOn() override;
    void OnTurnOff() override;
    void OnTimeUpdate(float alpha) override;

private:
    Engine::Vector3 _baseScale{1, 1, 1};
    Engine::Vector3 _basePosition{0, 0, 0};
    bool _windowInited = false;
};

// The open windows, oldest first; the back key closes the newest when it allows it.
class WindowsManager {
public:
    static void Add(Window& window);
    static void Remove(Window& window);
    static void CloseLastWindow();
    static const std::list<Window*>& OpenedWindows() { return _openedWindows; }

private:
    // At the first use: a hidden object that outlives scene changes and hears the back key.
    static void EnsureListener(Engine::Runtime& runtime);
    static inline std::list<Window*> _openedWindows;
    static inline Engine::Ref<Engine::Component> _listener;
};

// Raises the back key's press once per press, for the windows manager.
class WindowsManagerListener final : public Engine::Component {
public:
    const char* TypeName() const override { return "WindowsManagerListener"; }
    CallbackList<> OnEscapePressedEvent;
    void Awake() override;
    void Update() override;

private:
    bool _wasDown = false;
    Engine::Connection _closeLast;
};

} // namespace Frostmere

namespace UIKit {

// The older twin: always animated, from the progress rather than the shown value, on game time
// unless told otherwise, and without a final set when a turn ends.
class Transition : public Engine::Component {
public:
    enum class TimeMode : std::int32_t { Normal = 0, Fixed = 1, Unscaled = 2 };
    float m_duration = 0.3f;
    TimeMode m_timeMode = TimeMode::Normal;
    Frostmere::KeyframeCurve m_curve = Frostmere::LinearCurve();
    float m_baseTime = 0;

    bool IsOn() const { return _isOn; }
    float Value() const { return _time; }
    void TurnOn() { StartTurn(true); }
    void TurnOff() { StartTurn(false); }
    void Toggle() { StartTurn(!_isOn); }

    void Awake() override;
    void Update() override;

protected:
    virtual void OnTurnOn() {}
    virtual void OnTurnOff() {}
    virtual void OnTimeUpdate(float /*value*/) {}

private:
    void StartTurn(bool on);
    bool _isOn = false;
    float _time = 0, _t = 0;
    bool _turning = false;
    float _from = 0, _to = 0;
    double _start = 0;
    Frostmere::KeyframeCurve _turnCurve;
};

} // namespace UIKit
