/*
 * Starts a clip at once and, if a callback was given, launches a detached coroutine that follows
 * it frame by frame. The coroutine waits until the clip's state is current and time runs, then
 * works out the seconds left from clip length, speeds and time already spent. It hands
 * independentCallback to the tween manager and runs onComplete itself at the end.
 */
#include "game/shell/utility/PlayAnimation.h"

#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/async/TaskScheduler.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/TweenManager.h"

namespace Frostmere {
namespace {

// Clip and callbacks are taken by value because the coroutine outlives the call; runtime,
// scheduler and animator are references and must stay alive while it waits.
Engine::Task<> WaitForClip(Engine::Runtime& runtime, Engine::TaskScheduler& scheduler, IAnimator& animator,
                           AnimationClipInfo clip, Engine::CancellationToken token, std::function<void()> onComplete,
                           std::function<void()> independentCallback) {
    // Noted before the first wait, so the time spent until the state becomes current is taken off
    // the remainder.
    const double noted = runtime.GetTime().GameSeconds();
    co_await scheduler.NextFrame(token);
    while (animator.CurrentStateName() != clip.name) co_await scheduler.NextFrame(token);
    // Paused time would make the remaining time endless; wait for the game to run again.
    while (runtime.GetTime().TimeScale() <= 0) co_await scheduler.NextFrame(token);
    const float speed = animator.Speed() * animator.CurrentStateSpeedMultiplier();
    // A 2 s clip at speed 2 and time scale 1 needs 1 s; if 0.1 s went by while waiting, 0.9 s
    // remain. A speed of zero or less gives no wait instead of a division by zero.
    float remaining = speed > 0 ? clip.length / speed / runtime.GetTime().TimeScale() : 0.0f;
    remaining -= static_cast<float>(runtime.GetTime().GameSeconds() - noted);
    if (remaining > 0 && independentCallback)
        if (auto* tweens = runtime.GetSystem<Engine::TweenManager>())
            tweens->DelayedCall(remaining, std::move(independentCallback));
    while (remaining > 0) {
        co_await scheduler.NextFrame(token);
        remaining -= runtime.GetTime().DeltaTime();
    }
    if (animator.CurrentStateName() == clip.name && onComplete) onComplete();
}

} // namespace

void PlayAnimation(Engine::Runtime& runtime, IAnimator& animator, const AnimationClipInfo& clip, Engine::Ref<Engine::Object> host,
                   float transitionDuration, std::function<void()> onComplete, std::function<void()> independentCallback) {
    if (transitionDuration > 0) animator.CrossFade(clip.name, transitionDuration);
    else animator.Play(clip.name);
    if (!onComplete && !independentCallback) return;
    auto* scheduler = runtime.GetSystem<Engine::TaskScheduler>();
    // The clip is already playing at this point; only the callbacks are dropped.
    if (!host || !scheduler) {
        Engine::Log::WarningOnce("play-animation-host",
                                 "[Extensions] PlayAnimation needs a live host and a task scheduler for its callbacks");
        return;
    }
    WaitForClip(runtime, *scheduler, animator, clip, Engine::CancellationToken::ForOwner(host), std::move(onComplete),
                std::move(independentCallback))
        .Forget();
}

} // namespace Frostmere
