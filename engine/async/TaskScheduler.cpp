/*
 * Parks suspended coroutines in a frame list and a physics-step list and resumes them when their
 * wait ends or is cancelled. A co_await first asks await_ready, which can let the flow pass at
 * once; otherwise Enqueue stores a pointer to the awaiter, and Resume later writes the outcome
 * there for await_resume to return or throw. Each sweep moves its list into a local first, because
 * a resumed flow can add waits while the loop runs. The awaiter must outlive the suspension, and
 * nothing here may touch it after the resume.
 */
#include "engine/async/TaskScheduler.h"

#include "engine/async/OperationCancelledException.h"
#include "engine/core/Runtime.h"

#include <cmath>
#include <stdexcept>

namespace Engine {

TaskScheduler::TaskScheduler(Runtime& runtime) : _runtime(&runtime) {}

TaskScheduler::~TaskScheduler() {
    // Flows still waiting unwind through their cancellation paths; a flow that waits again
    // while we shut down is cancelled at once (see await_ready).
    _shuttingDown = true;
    // Both lists are emptied before a flow runs, and _shuttingDown makes await_ready finish new
    // waits on the spot, so the loop comes to an end.
    while (!_frameWaits.empty() || !_stepWaits.empty()) {
        std::vector<Wait> waits = std::move(_frameWaits);
        _frameWaits.clear();
        for (auto& w : _stepWaits) waits.push_back(w);
        _stepWaits.clear();
        for (auto& w : waits) Resume(w, true);
    }
}

TaskScheduler::Awaiter::Awaiter(TaskScheduler& scheduler, WaitKind kind, double seconds, std::function<bool()> condition,
                                CancellationToken token)
    : _scheduler(&scheduler), _kind(kind), _seconds(seconds), _condition(std::move(condition)), _token(std::move(token)) {}

bool TaskScheduler::Awaiter::await_ready() {
    // Tested before the condition, so a wait that is already cancelled does not call it.
    if (_scheduler->_shuttingDown || _token.IsCancellationRequested()) {
        _cancelled = true;
        return true;
    }
    if (_kind == WaitKind::Condition) {
        try {
            return _condition();
        } catch (...) {
            _error = std::current_exception();
            return true;
        }
    }
    return false;
}

void TaskScheduler::Awaiter::await_suspend(std::coroutine_handle<> handle) { _scheduler->Enqueue(*this, handle); }

void TaskScheduler::Awaiter::await_resume() {
    if (_error) std::rethrow_exception(_error);
    if (_cancelled) throw OperationCancelledException();
}

TaskScheduler::Awaiter TaskScheduler::NextFrame(CancellationToken token) {
    return Awaiter(*this, WaitKind::Frame, 0, {}, std::move(token));
}

TaskScheduler::Awaiter TaskScheduler::NextPhysicsStep(CancellationToken token) {
    return Awaiter(*this, WaitKind::PhysicsStep, 0, {}, std::move(token));
}

TaskScheduler::Awaiter TaskScheduler::Seconds(double seconds, CancellationToken token) {
    // NaN or positive infinity would give a deadline the clock never reaches; as 0 the wait ends
    // at the next Update check.
    return Awaiter(*this, WaitKind::GameSeconds, std::isfinite(seconds) ? seconds : 0, {}, std::move(token));
}

TaskScheduler::Awaiter TaskScheduler::RealSeconds(double seconds, CancellationToken token) {
    return Awaiter(*this, WaitKind::RealSeconds, std::isfinite(seconds) ? seconds : 0, {}, std::move(token));
}

TaskScheduler::Awaiter TaskScheduler::Until(std::function<bool()> condition, CancellationToken token) {
    if (!condition) throw std::invalid_argument("TaskScheduler::Until: pass a condition to poll");
    return Awaiter(*this, WaitKind::Condition, 0, std::move(condition), std::move(token));
}

// With FrameCount at 10, a wait made inside the frame is due at 11 and one made between frames at
// 10.
void TaskScheduler::Enqueue(Awaiter& awaiter, std::coroutine_handle<> handle) {
    const Time& time = _runtime->GetTime();
    // Between frames the next frame is the one about to run; inside one it is the one after.
    Wait wait{handle, &awaiter, 0, time.FrameCount() + (_inFrame ? 1 : 0)};
    switch (awaiter._kind) {
    // With _stepsDone at 5, a wait made outside a step is due at 6, and one made during step 6 at
    // 7.
    case WaitKind::PhysicsStep:
        // Inside a step the wait is for the step after it.
        wait.due = _stepsDone + (time.InFixedStep() ? 2 : 1);
        _stepWaits.push_back(wait);
        return;
    case WaitKind::GameSeconds: wait.deadline = time.GameSeconds() + awaiter._seconds; break;
    case WaitKind::RealSeconds: wait.deadline = time.UnscaledSeconds() + awaiter._seconds; break;
    case WaitKind::Frame:
    case WaitKind::Condition: break;
    }
    _frameWaits.push_back(wait);
}

void TaskScheduler::Resume(const Wait& wait, bool cancelled, std::exception_ptr error) {
    // The outcome has to be written before resume(), which may destroy the awaiter.
    wait.awaiter->_cancelled = cancelled;
    wait.awaiter->_error = std::move(error);
    wait.handle.resume();
}

bool TaskScheduler::IsDue(const Wait& wait) {
    const Time& time = _runtime->GetTime();
    const Awaiter& a = *wait.awaiter;
    switch (a._kind) {
    case WaitKind::Frame: return time.FrameCount() >= wait.due;
    // The slack ends a wait whose clock falls short of the deadline by rounding alone, instead of
    // holding it one more frame.
    case WaitKind::GameSeconds: return time.GameSeconds() + 1e-9 >= wait.deadline;
    case WaitKind::RealSeconds: return time.UnscaledSeconds() + 1e-9 >= wait.deadline;
    // The due test comes first, so a condition that await_ready polled inside this frame is not
    // polled again until the next.
    case WaitKind::Condition: return time.FrameCount() >= wait.due && a._condition();
    case WaitKind::PhysicsStep: return false;
    }
    return false;
}

void TaskScheduler::Update() {
    // Flows resumed here that wait again join the lists for the next pass.
    std::vector<Wait> current = std::move(_frameWaits);
    _frameWaits.clear();
    std::vector<Wait> kept;
    for (const Wait& w : current) {
        // Cancellation wins over being due, and a cancelled condition is not called again.
        if (w.awaiter->_token.IsCancellationRequested()) {
            Resume(w, true);
            continue;
        }
        bool due = false;
        try {
            due = IsDue(w);
        } catch (...) {
            // The exception goes to the flow that owns the condition, so the sweep carries on with
            // the other waits.
            Resume(w, false, std::current_exception());
            continue;
        }
        if (due) Resume(w, false);
        else kept.push_back(w);
    }
    kept.insert(kept.end(), _frameWaits.begin(), _frameWaits.end());
    _frameWaits = std::move(kept);

    // Physics waits are cancelled here too, so a paused game (no steps) still lets them go.
    ResumeCancelledIn(_stepWaits);
}

void TaskScheduler::ResumeCancelledIn(std::vector<Wait>& waits) {
    // Resumed flows may add waits to either list; those are checked at the next pass.
    std::vector<Wait> current = std::move(waits);
    waits.clear();
    std::vector<Wait> kept;
    for (const Wait& w : current) {
        if (w.awaiter->_token.IsCancellationRequested()) Resume(w, true);
        else kept.push_back(w);
    }
    kept.insert(kept.end(), waits.begin(), waits.end());
    waits = std::move(kept);
}

void TaskScheduler::ResumeCancelled() {
    ResumeCancelledIn(_frameWaits);
    ResumeCancelledIn(_stepWaits);
}

void TaskScheduler::AfterFixedStep() {
    const std::int64_t step = _stepsDone + 1;
    std::vector<Wait> current = std::move(_stepWaits);
    _stepWaits.clear();
    std::vector<Wait> kept;
    for (const Wait& w : current) {
        if (w.awaiter->_token.IsCancellationRequested()) Resume(w, true);
        else if (step >= w.due) Resume(w, false);
        else kept.push_back(w);
    }
    kept.insert(kept.end(), _stepWaits.begin(), _stepWaits.end());
    _stepWaits = std::move(kept);
    // Counted only after the sweep. A flow that waits again during it is in _stepWaits, not in
    // current, so it resumes no earlier than the next step.
    _stepsDone = step;
}

} // namespace Engine
