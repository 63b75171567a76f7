#pragma once
// A named action ("Player/Jump") fed by bindings to device controls and by scripted input.
// Button actions start and perform when pressed and cancel when released; value actions (sticks)
// start when they leave zero, perform on every change and cancel when they return to zero;
// pass-through actions (pointer position) perform on every change and take the value of the
// control that changed last.
#include "engine/core/ListenerList.h"
#include "engine/core/Math.h"
#include "engine/input/InputControl.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class InputAction;
class InputActionMap;
class InputDeviceState;

enum class InputActionType { Button, Value, PassThrough };
enum class InputActionPhase { Waiting, Started, Performed, Canceled };

struct InputCallbackContext {
    const InputAction& action;
    InputActionPhase phase;
    bool ReadButton() const;
    Vector2 ReadVector2() const;
};

class InputAction {
public:
    using Callback = std::function<void(const InputCallbackContext&)>;
    static constexpr float PressPoint = 0.5f;

    InputAction(InputActionMap& map, std::string name, InputActionType type);
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& Name() const { return _name; }
    // "Map/Action".
    std::string Path() const;
    InputActionType Type() const { return _type; }
    InputActionPhase Phase() const { return _phase; }
    bool Enabled() const;

    // A control path; throws std::invalid_argument for an unknown one.
    InputAction& AddBinding(std::string_view path);
    // Four button paths making one 2D vector (normalised when two are held).
    InputAction& AddVector2Composite(std::string_view up, std::string_view down, std::string_view left, std::string_view right);

    bool ReadButton() const { return glm::length(_value) >= PressPoint; }
    Vector2 ReadVector2() const { return _value; }
    bool IsPressed() const { return ReadButton(); }

    // Callbacks in the order they were added; dropping the connection removes one.
    [[nodiscard]] Connection OnStarted(Callback callback) { return _started.Add(std::move(callback)); }
    [[nodiscard]] Connection OnPerformed(Callback callback) { return _performed.Add(std::move(callback)); }
    [[nodiscard]] Connection OnCanceled(Callback callback) { return _canceled.Add(std::move(callback)); }

    // Scripted input: a value held as if from one more control, until cleared.
    void SetScriptedValue(std::optional<Vector2> value);

    // Reads the bindings and fires the callbacks of any change. Run by the input system.
    void Evaluate(const InputDeviceState& devices, std::uint64_t stamp);
    // Disabling cancels a held action.
    void Reset();

private:
    struct Binding {
        std::vector<InputControl> controls; // one, or up/down/left/right
        Vector2 last{0, 0};
        std::uint64_t changed = 0;
    };
    using List = ListenerList<const InputCallbackContext&>;

    void Fire(const List& list, InputActionPhase phase);
    void Apply(Vector2 value);

    InputActionMap* _map;
    std::string _name;
    InputActionType _type;
    std::vector<Binding> _bindings;
    std::optional<Vector2> _scripted;
    Vector2 _scriptedLast{0, 0};
    std::uint64_t _scriptedChanged = 0;
    bool _scriptedDirty = false;
    Vector2 _value{0, 0};
    InputActionPhase _phase = InputActionPhase::Waiting;
    List _started, _performed, _canceled;
};

} // namespace Engine
