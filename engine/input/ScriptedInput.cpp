/*
 * Puts scripted values on actions found by path, either at once or from a timeline. _next divides
 * the timeline into applied and pending steps: Schedule inserts only behind it, and Advance moves
 * it forward.
 */
#include "engine/input/ScriptedInput.h"

#include "engine/core/Log.h"
#include "engine/input/InputActionMap.h"

#include <algorithm>

namespace Engine {

bool ScriptedInput::Apply(std::string_view actionPath, std::optional<Vector2> value) {
    InputAction* action = _actions->FindAction(actionPath);
    if (!action) {
        Log::WarningOnce(fmt::format("scripted-input:{}", actionPath), "[Input] No action named '{}'", actionPath);
        return false;
    }
    action->SetScriptedValue(value);
    return true;
}

bool ScriptedInput::Set(std::string_view actionPath, Vector2 value) { return Apply(actionPath, value); }
bool ScriptedInput::Release(std::string_view actionPath) { return Apply(actionPath, std::nullopt); }

void ScriptedInput::Schedule(double time, std::string actionPath, std::optional<Vector2> value) {
    Step step{time, std::move(actionPath), value};
    // upper_bound places a new step after those of equal time: with 1.0 and 2.0 pending, another
    // 1.0 lands between them. A time already past goes to the front of the pending part and runs
    // at the next Advance.
    auto at = std::upper_bound(_timeline.begin() + static_cast<std::ptrdiff_t>(_next), _timeline.end(), time,
                               [](double t, const Step& s) { return t < s.time; });
    _timeline.insert(at, std::move(step));
}

// With a hold of zero both steps share one time, and the release still comes second.
void ScriptedInput::SchedulePress(double time, std::string actionPath, double holdSeconds) {
    Schedule(time, actionPath, Vector2(1, 0));
    Schedule(time + holdSeconds, std::move(actionPath), std::nullopt);
}

void ScriptedInput::ClearTimeline() {
    _timeline.clear();
    _next = 0;
}

void ScriptedInput::Advance(double now) {
    while (_next < _timeline.size() && _timeline[_next].time <= now) {
        const Step& step = _timeline[_next++];
        Apply(step.action, step.value);
    }
    // Applied steps stay in the vector until the last one has run, then all are dropped together.
    if (_next == _timeline.size()) ClearTimeline();
}

} // namespace Engine
