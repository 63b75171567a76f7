#pragma once
// Resumes waiting flows from the main loop: frame, time and condition waits in the Update hook
// (after the components' Update), physics-step waits after each fixed step. A cancelled token is
// seen at the next pass and the waiting flow resumes with OperationCancelledException.
//
// Add it once: `runtime.AddSystem<Engine::TaskScheduler>(runtime)`, and hand it to the code that
// starts flows. When it goes away every waiting flow is cancelled, so no frame is left behind.
// At shutdown remove it first (`runtime.RemoveSystem(scheduler)`, before the runtime destroys
// its scenes) so that cancelled flows unwind while their objects and the other systems exist.
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/core/Fwd.h"
#include "engine/core/ISystem.h"

#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {

class TaskScheduler final : public ISystem {
public:
    // First in every phase: its EarlyUpdate marks the frame as begun before any other system
    // (the HTTP client, say) can resume a flow there, and tasks resume before tweens.
    static constexpr int DefaultOrder = -2000;

    explicit TaskScheduler(Runtime& runtime);
    ~TaskScheduler() override;
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    enum class WaitKind { Frame, PhysicsStep, GameSeconds, RealSeconds, Condition };

    class [[nodiscard]] Awaiter {
    public:
        bool await_ready();
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume();

    private:
        friend class TaskScheduler;
        Awaiter(TaskScheduler& scheduler, WaitKind kind, double seconds, std::function<bool()> condition,
                CancellationToken token);
        TaskScheduler* _scheduler;
        WaitKind _kind;
        double _seconds;
        std::function<bool()> _condition;
        CancellationToken _token;
        std::exception_ptr _error;
        bool _cancelled = false;
    };

    // The next frame's Update, never the current one.
    Awaiter NextFrame(CancellationToken token = {});
    // After the next fixed step (the one after the current step when called inside one).
    Awaiter NextPhysicsStep(CancellationToken token = {});
    // Seconds of game time: follows the time scale, stands still at scale 0.
    Awaiter Seconds(double seconds, CancellationToken token = {});
    // Seconds of real (unscaled) time, for menus and pauses.
    Awaiter RealSeconds(double seconds, CancellationToken token = {});
    // Checked now, then once per frame until it returns true; a throw fails the waiting flow.
    Awaiter Until(std::function<bool()> condition, CancellationToken token = {});

    // Awaits a task that takes no token (a completion source, say) but gives up when the token
    // is cancelled; the task itself runs on, and a later failure of it is logged.
    template <typename T>
    Task<T> WithCancellation(Task<T> task, CancellationToken token) {
        co_await Until([&task] { return task.IsCompleted(); }, std::move(token));
        co_return co_await task;
    }

    std::size_t WaitingCount() const { return _frameWaits.size() + _stepWaits.size(); }

    int Order() const override { return _order; }
    void SetOrder(int order) { _order = order; }
    void EarlyUpdate() override { _inFrame = true; }
    void Update() override;
    void AfterFixedStep() override;
    // Cancelled waits also end here, so flows of objects destroyed this frame unwind while
    // those objects still exist (destruction comes at the end of the frame).
    void LateUpdate() override { ResumeCancelled(); }
    void Render(float) override { ResumeCancelled(); }
    void EndFrame() override { _inFrame = false; }

private:
    struct Wait {
        std::coroutine_handle<> handle;
        Awaiter* awaiter;
        double deadline;
        std::int64_t due; // frame or step index at which the wait may end
    };
    void Enqueue(Awaiter& awaiter, std::coroutine_handle<> handle);
    static void Resume(const Wait& wait, bool cancelled, std::exception_ptr error = nullptr);
    bool IsDue(const Wait& wait);
    void ResumeCancelled();
    static void ResumeCancelledIn(std::vector<Wait>& waits);

    Runtime* _runtime;
    std::vector<Wait> _frameWaits;
    std::vector<Wait> _stepWaits;
    std::int64_t _stepsDone = 0;
    int _order = DefaultOrder;
    bool _shuttingDown = false;
    bool _inFrame = false;
};

} // namespace Engine
