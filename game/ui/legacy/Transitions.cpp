/*
 * Drives on/off transitions from a clock and passes the shown value to OnTimeUpdate, where fades
 * set alpha and windows also set scale and position. StartTurn records the start and target, then
 * Update advances the turn until the shown value meets the target. Turning off uses the mirrored
 * curve. Windows enter and leave the open list through the turn hooks, and a listener closes the
 * newest on escape. The UIKit twin at the end runs the same scheme with its own state.
 */
#include "game/ui/legacy/Transitions.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/InputControl.h"
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Frostmere {

namespace {

// The tolerance is relative: around 1 it is 0.000001, while next to 0 it shrinks until the values
// must be practically equal.
bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(0.000001f * std::max(std::abs(a), std::abs(b)), 8 * std::numeric_limits<float>::min());
}

double ClockOf(const Engine::Time& time, int mode) {
    switch (mode) {
    case 0: return time.GameSeconds();
    case 1: return time.FixedSeconds();
    default: return time.UnscaledSeconds();
    }
}

// The result is the time to count as already spent: with duration 0.3, going from 0.4 to 1 gives
// 0.3 * (1 - 0.6) = 0.12 seconds.
float StartOffset(float duration, float from, float to) {
    // Part of the way already done: a turn from 0.4 to 1 starts 40 % in.
    return duration * (1 - std::abs(to - std::abs(from)));
}

} // namespace

KeyframeCurve LinearCurve() { return KeyframeCurve({{0, 0, 1, 1}, {1, 1, 1, 1}}); }

// Reversing the order keeps the times ascending after the flip: a key at (0.3, 0.8) becomes (0.7,
// 0.2). As the input falls from 1 to 0, the mirrored curve gives turning off the same easing as
// turning on.
KeyframeCurve MirroredCurve(const KeyframeCurve& curve) {
    std::vector<Keyframe> keys(curve.Keys().rbegin(), curve.Keys().rend());
    for (auto& k : keys) {
        k.time = 1 - k.time;
        k.value = 1 - k.value;
    }
    return KeyframeCurve(std::move(keys));
}

// Asks the parent, not this object, so a fade that has switched its own object off can still be
// turned on with animation.
bool Transition::ActiveInHierarchy() const {
    Engine::GameObject* parent = GetGameObject().Parent();
    return !parent || parent->ActiveInHierarchy();
}

double Transition::Clock() const { return ClockOf(GetTime(), static_cast<int>(m_timeMode)); }

void Transition::Awake() {
    // A SetTime before Awake already marks the transition as set up, and the base time must not
    // overwrite that state.
    if (_transitionInited) return;
    // _isOn is set before the turn below, so settling at 0 or 1 calls neither OnTurnOn nor
    // OnTurnOff. A base time of 0.3 settles at 0.
    _isOn = m_baseTime >= 0.5f;
    SetTime(m_baseTime);
    if (_isOn) TurnOn(false);
    else TurnOff(false);
}

void Transition::SetTime(float value) { SetTime(_isOn ? m_curve : MirroredCurve(m_curve), value); }

void Transition::SetTime(const KeyframeCurve& curve, float value) {
    _transitionInited = true;
    _t = value;
    _time = curve.Evaluate(value);
    OnTimeUpdate(_time);
}

// Under an inactive parent, or with now, the value jumps to the end without calling OnTurnOn.
void Transition::TurnOn(bool now) {
    if (ActiveInHierarchy() && !now) {
        StartTurn(true);
        return;
    }
    _turning = false;
    _isOn = true;
    SetTime(1);
}

void Transition::TurnOff(bool now) {
    // An object that is itself inactive gets the immediate change too, as there is nothing to
    // animate.
    if (ActiveInHierarchy() && !now && GetGameObject().ActiveSelf()) {
        StartTurn(false);
        return;
    }
    _turning = false;
    _isOn = false;
    SetTime(0);
}

void Transition::StartTurn(bool on) {
    _turning = false;
    // The hooks run only when the state really changes, and before _isOn takes its new value.
    if (_isOn != on) {
        if (on) OnTurnOn();
        else OnTurnOff();
    }
    _isOn = on;
    _to = on ? 1.0f : 0.0f;
    // Starts from the shown value, not from the raw progress in _t, so a reversed turn sets out
    // from what is on screen.
    _from = _time;
    _turnCurve = on ? m_curve : MirroredCurve(m_curve);
    _start = Clock() - StartOffset(m_duration, _from, _to);
    _turning = true;
    Update();
}

void Transition::Update() {
    if (!_turning) return;
    // A duration of 0 or less finishes on the first step, which StartTurn takes itself.
    const float progress = m_duration > 0 ? std::clamp(static_cast<float>((Clock() - _start) / m_duration), 0.0f, 1.0f) : 1.0f;
    SetTime(_turnCurve, _from + (_to - _from) * progress);
    // OnTimeUpdate may deactivate the object, and OnDisable then clears _turning, hence the second
    // check. The end is judged by the shown value, so the curve has to reach the target for the
    // turn to finish.
    if (!_turning || !Approximately(_time, _to)) return;
    _turning = false;
    // Sets the exact end value, since Fade compares the time with == to switch raycasts and to
    // deactivate its object.
    SetTime(_to);
}

void Transition::OnDisable() { _turning = false; }

Engine::CanvasGroup* Fade::Group() {
    if (!_canvasGroup.Get()) _canvasGroup = GetGameObject().GetComponent<Engine::CanvasGroup>();
    return _canvasGroup.Get();
}

void Fade::TurnOn(bool now) {
    if (!ActiveInHierarchy()) {
        // Set by hand, because the immediate turn below does not call OnTurnOn.
        _isShowed = true;
        GetGameObject().SetActive(true);
        Transition::TurnOn(true);
        return;
    }
    if (!GetGameObject().ActiveSelf()) {
        // From hidden: the fade starts at nothing.
        _isShowed = true;
        GetGameObject().SetActive(true);
        SetTime(0);
    }
    Transition::TurnOn(now);
}

void Fade::TurnOff(bool now) {
    if (!ActiveInHierarchy()) {
        _isShowed = false;
        GetGameObject().SetActive(false);
        Transition::TurnOff(true);
        return;
    }
    Transition::TurnOff(now);
}

void Fade::OnTimeUpdate(float time) {
    if (auto* group = Group()) {
        // Clamped because a curve may overshoot. With hidden alpha 0.2, shown alpha 1 and time
        // 0.5, the alpha is 0.2 + 0.5 * 0.8 = 0.6.
        group->SetAlpha(m_hiddenAlpha + Engine::Math::Clamp01(time) * (m_showedAlpha - m_hiddenAlpha));
        // The time, not the alpha: with the default 1 this is the fully shown state.
        group->SetBlocksRaycasts(time == m_showedAlpha);
    }
    // A fade that is opening also passes through 0, and _isShowed tells it from one that has
    // finished closing.
    if (time == 0 && !_isShowed && m_disableOnFaded) GetGameObject().SetActive(false);
}

void Window::OnTurnOn() {
    _isShowed = true;
    WindowsManager::Add(*this);
}

void Window::OnTurnOff() {
    _isShowed = false;
    WindowsManager::Remove(*this);
}

// The open list holds plain pointers, so a destroyed window must leave it. Removing one that is
// not listed does nothing.
void Window::OnDestroy() { WindowsManager::Remove(*this); }

void Window::OnTimeUpdate(float alpha) {
    auto* rect = Engine::RectTransform::Of(GetGameObject());
    // The first call takes the current scale and position as the open pose, so it has to run
    // before anything here changes them.
    if (!_windowInited) {
        _baseScale = GetTransform().LocalScale();
        if (rect) _basePosition = Engine::Vector3(rect->AnchoredPosition(), 0);
        _windowInited = true;
    }
    const float a = Engine::Math::Clamp01(alpha);
    if (m_scale) {
        const Engine::Vector2 ratio = m_differentScaleOnClosing && !_isShowed ? m_closingScaleRatio : m_closedScaleRatio;
        const Engine::Vector2 base(_baseScale);
        const Engine::Vector2 closed = base * ratio;
        // At a = 0 the scale is the closed one, at 1 the base: with base 1 and ratio 0.5, a = 0.5
        // gives 0.75.
        const Engine::Vector2 scale = closed + (base - closed) * a;
        GetTransform().SetLocalScale({scale.x, scale.y, a * _baseScale.z});
    }
    if (m_shift && rect) {
        const Engine::Vector2 base(_basePosition);
        // With the different shift, a window slides on in one direction: for a shift of 100 it
        // comes in from +100 and leaves towards -100.
        const Engine::Vector2 closed = m_differentShiftOnClosing && !_isShowed ? base - m_closedShift : base + m_closedShift;
        rect->SetAnchoredPosition(closed + (base - closed) * a);
    }
    // Comes last because the fade may deactivate the object, and it gets the unclamped value for
    // its exact comparisons.
    Fade::OnTimeUpdate(alpha);
}

void WindowsManager::EnsureListener(Engine::Runtime& runtime) {
    if (_listener.Get()) return;
    Engine::SceneManager& scenes = runtime.Scenes();
    Engine::GameObject& object = scenes.PersistentScene().CreateObject("windows_manager_listener");
    _listener = &object.AddComponent<WindowsManagerListener>();
}

void WindowsManager::Add(Window& window) {
    EnsureListener(window.GetScene().GetRuntime());
    _openedWindows.push_back(&window);
}

void WindowsManager::Remove(Window& window) {
    auto it = std::find(_openedWindows.begin(), _openedWindows.end(), &window);
    if (it != _openedWindows.end()) _openedWindows.erase(it);
}

void WindowsManager::CloseLastWindow() {
    // Only the newest window, and only when it allows it: an older one is never closed instead.
    if (_openedWindows.empty()) return;
    Window* last = _openedWindows.back();
    if (last->CloseOnBackPressed()) last->TurnOff(false);
}

void WindowsManagerListener::Awake() {
    _closeLast = OnEscapePressedEvent.Add([] { WindowsManager::CloseLastWindow(); });
}

void WindowsManagerListener::Update() {
    auto* input = GetScene().GetRuntime().GetSystem<Engine::InputSystem>();
    if (!input) return;
    static const Engine::InputControl escape = Engine::InputControl::Parse("<Keyboard>/escape");
    const bool down = input->Devices().Read(escape).x > 0.5f;
    // Only the change from up to down counts, so holding the key closes one window rather than one
    // per frame.
    if (down && !_wasDown) OnEscapePressedEvent();
    _wasDown = down;
}

} // namespace Frostmere

namespace UIKit {

// Shows the base time as it is and starts no turn, so a base time of 0.3 stays there until the
// first turn.
void Transition::Awake() {
    _t = m_baseTime;
    _isOn = m_baseTime >= 0.5f;
    _time = (_isOn ? m_curve : Frostmere::MirroredCurve(m_curve)).Evaluate(_t);
    OnTimeUpdate(_time);
}

void Transition::StartTurn(bool on) {
    if (_isOn != on) {
        if (on) OnTurnOn();
        else OnTurnOff();
    }
    _isOn = on;
    _to = on ? 1.0f : 0.0f;
    _from = _t;
    _turnCurve = on ? m_curve : Frostmere::MirroredCurve(m_curve);
    _start = Frostmere::ClockOf(GetTime(), static_cast<int>(m_timeMode)) - Frostmere::StartOffset(m_duration, _from, _to);
    _turning = true;
    Update();
}

void Transition::Update() {
    if (!_turning) return;
    const double now = Frostmere::ClockOf(GetTime(), static_cast<int>(m_timeMode));
    const float progress = m_duration > 0 ? std::clamp(static_cast<float>((now - _start) / m_duration), 0.0f, 1.0f) : 1.0f;
    _t = _from + (_to - _from) * progress;
    _time = _turnCurve.Evaluate(_t);
    OnTimeUpdate(_time);
    // OnTimeUpdate has already received this last value, which may differ from the target by the
    // tolerance of Approximately.
    if (Frostmere::Approximately(_time, _to)) _turning = false;
}

} // namespace UIKit
