#pragma once
// Drives actions without devices, for tests and the headless bot: values set now, or a timeline
// of (time, action, value) steps applied when the input system's clock reaches them.
#include "engine/core/Math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class InputActionAsset;

class ScriptedInput {
public:
    explicit ScriptedInput(InputActionAsset& actions) : _actions(&actions) {}

    // Held until changed or released; the callbacks fire at the next input update.
    // False when there is no such action.
    bool Set(std::string_view actionPath, Vector2 value);
    bool SetButton(std::string_view actionPath, bool pressed) { return Set(actionPath, {pressed ? 1.0f : 0.0f, 0}); }
    bool Release(std::string_view actionPath);

    // Seconds of unscaled time since start-up. A nothing value releases the action.
    void Schedule(double time, std::string actionPath, std::optional<Vector2> value);
    void SchedulePress(double time, std::string actionPath, double holdSeconds);
    std::size_t PendingCount() const { return _timeline.size() - _next; }
    void ClearTimeline();

    // Applies every step due at the given time; run by the input system.
    void Advance(double now);

private:
    struct Step {
        double time;
        std::string action;
        std::optional<Vector2> value;
    };
    bool Apply(std::string_view actionPath, std::optional<Vector2> value);

    InputActionAsset* _actions;
    std::vector<Step> _timeline; // sorted by time, stable
    std::size_t _next = 0;
};

} // namespace Engine
