/*
 * Turns polled device state into action values and callbacks, and looks up actions through their
 * maps and asset. Evaluate reads the bindings and the scripted value, picks one by strength or by
 * recency, and hands it to Apply, which stores it and notifies listeners through Fire only when it
 * differs from the current value. Disabling a map sends zero through the same Apply.
 */
#include "engine/input/InputAction.h"

#include "engine/input/InputActionMap.h"
#include "engine/input/InputDeviceState.h"

#include <algorithm>
#include <stdexcept>

namespace Engine {

bool InputCallbackContext::ReadButton() const { return action.ReadButton(); }
Vector2 InputCallbackContext::ReadVector2() const { return action.ReadVector2(); }

InputAction::InputAction(InputActionMap& map, std::string name, InputActionType type)
    : _map(&map), _name(std::move(name)), _type(type) {}

std::string InputAction::Path() const { return _map->Name() + "/" + _name; }
bool InputAction::Enabled() const { return _map->Enabled(); }

InputAction& InputAction::AddBinding(std::string_view path) {
    _bindings.push_back({{InputControl::Parse(path)}});
    return *this;
}

InputAction& InputAction::AddVector2Composite(std::string_view up, std::string_view down, std::string_view left,
                                              std::string_view right) {
    // Evaluate recognises a composite by its four controls and reads them by index: 0 up, 1 down,
    // 2 left, 3 right.
    _bindings.push_back(
        {{InputControl::Parse(up), InputControl::Parse(down), InputControl::Parse(left), InputControl::Parse(right)}});
    return *this;
}

void InputAction::Fire(const List& list, InputActionPhase phase) {
    _phase = phase;
    list(InputCallbackContext{*this, phase});
}

void InputAction::SetScriptedValue(std::optional<Vector2> value) {
    _scripted = value;
    _scriptedDirty = true;
}

void InputAction::Evaluate(const InputDeviceState& devices, std::uint64_t stamp) {
    Vector2 strongest{0, 0};
    Vector2 latest = _value;
    std::uint64_t latestStamp = 0;
    auto consider = [&](Vector2 v, Vector2& last, std::uint64_t& changed) {
        if (v != last) {
            last = v;
            changed = stamp;
        }
        // Both comparisons are strict, so on a tie the earlier binding wins, for strength and
        // recency alike.
        if (glm::length(v) > glm::length(strongest)) strongest = v;
        if (changed > latestStamp) {
            latestStamp = changed;
            latest = v;
        }
    };
    for (Binding& b : _bindings) {
        Vector2 v{0, 0};
        if (b.controls.size() == 4) {
            // Opposite keys cancel out. Up and right give (1, 1), scaled below to about (0.71,
            // 0.71) so that a diagonal is no longer than a straight push.
            v = Vector2(devices.Read(b.controls[3]).x - devices.Read(b.controls[2]).x,
                        devices.Read(b.controls[0]).x - devices.Read(b.controls[1]).x);
            if (glm::length(v) > 1) v = glm::normalize(v);
        } else {
            v = devices.Read(b.controls[0]);
        }
        consider(v, b.last, b.changed);
    }
    if (_scripted || _scriptedDirty) {
        if (_scriptedDirty) _scriptedChanged = stamp;
        _scriptedDirty = false;
        const Vector2 v = _scripted.value_or(Vector2(0, 0));
        _scriptedLast = v;
        if (glm::length(v) > glm::length(strongest)) strongest = v;
        // With >=, a scripted value set since the last evaluation beats a device change that
        // carries the same stamp.
        if (_scripted && _scriptedChanged >= latestStamp) latest = v;
    }
    // Checked only after the polling, so each binding's last and changed stay current while the
    // map is disabled, and a change made then is not stamped as new on enabling.
    if (!Enabled()) return;
    Apply(_type == InputActionType::PassThrough ? latest : strongest);
}

void InputAction::Apply(Vector2 value) {
    const Vector2 previous = _value;
    if (value == previous) return;
    // Stored before any callback runs, so ReadVector2 and ReadButton inside one return the new
    // value.
    _value = value;
    switch (_type) {
    case InputActionType::Button: {
        // Only crossing the press point counts: 0.3 to 0.6 starts and performs, 0.6 to 0.8 fires
        // nothing, 0.8 to 0.4 cancels.
        const bool was = glm::length(previous) >= PressPoint, is = glm::length(value) >= PressPoint;
        if (!was && is) {
            Fire(_started, InputActionPhase::Started);
            Fire(_performed, InputActionPhase::Performed);
        } else if (was && !is) {
            Fire(_canceled, InputActionPhase::Canceled);
            _phase = InputActionPhase::Waiting;
        }
        break;
    }
    case InputActionType::Value:
        if (previous == Vector2(0, 0)) Fire(_started, InputActionPhase::Started);
        if (value == Vector2(0, 0)) {
            Fire(_canceled, InputActionPhase::Canceled);
            _phase = InputActionPhase::Waiting;
        } else {
            Fire(_performed, InputActionPhase::Performed);
        }
        break;
    case InputActionType::PassThrough: Fire(_performed, InputActionPhase::Performed); break;
    }
}

void InputAction::Reset() {
    // A pass-through action keeps its last value and gets no cancel.
    if (_type == InputActionType::PassThrough) return;
    Apply(Vector2(0, 0));
}

InputAction& InputActionMap::AddAction(std::string name, InputActionType type) {
    if (FindAction(name)) throw std::invalid_argument("Input map \"" + _name + "\" already has an action \"" + name + "\"");
    // Held by pointer, so references returned earlier stay valid when the vector grows.
    _actions.push_back(std::make_unique<InputAction>(*this, std::move(name), type));
    return *_actions.back();
}

InputAction* InputActionMap::FindAction(std::string_view name) const {
    for (auto& a : _actions)
        if (a->Name() == name) return a.get();
    return nullptr;
}

void InputActionMap::Disable() {
    if (!_enabled) return;
    // Resetting comes before the flag changes, so canceled callbacks still see Enabled() as true.
    for (auto& a : _actions) a->Reset();
    _enabled = false;
}

InputActionMap& InputActionAsset::AddMap(std::string name) {
    // A repeated name returns the existing map, where AddAction would throw.
    if (auto* existing = FindMap(name)) return *existing;
    _maps.push_back(std::make_unique<InputActionMap>(std::move(name)));
    return *_maps.back();
}

InputActionMap* InputActionAsset::FindMap(std::string_view name) const {
    for (auto& m : _maps)
        if (m->Name() == name) return m.get();
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view path) const {
    // Splits at the first slash: "A/B/C" looks for action "B/C" in map "A", so a map with a slash
    // in its name cannot be reached here.
    const auto slash = path.find('/');
    if (slash == std::string_view::npos) return nullptr;
    InputActionMap* map = FindMap(path.substr(0, slash));
    return map ? map->FindAction(path.substr(slash + 1)) : nullptr;
}

} // namespace Engine
