/*
 * Drives coroutine flows through a runtime's frame loop and checks when each one resumes, how it
 * ends and whether its memory is given back. Flows wait on the scheduler for frames, physics
 * steps, time or conditions, while tokens, completion sources and slots decide whether they go on.
 * A test starts a flow, runs a chosen number of frames and compares counters or the recorded
 * outcome. The shared fixture removes the scheduler at the end, which cancels whatever still
 * waits, and then expects no coroutine frame to be left alive.
 */
#include "engine/async/FlowSlot.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/async/TaskScheduler.h"
#include "engine/async/WhenAll.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Flows are free functions: a coroutine lambda's captures die with the lambda.
Task<void> CountFrames(TaskScheduler& s, int& count, CancellationToken token) {
    // The loop has no exit of its own: a cancelled wait throws out of the co_await, so count rises
    // once for each wait that really ended.
    for (;;) {
        co_await s.NextFrame(token);
        ++count;
    }
}

Task<void> CountSteps(TaskScheduler& s, int& count, CancellationToken token) {
    for (;;) {
        co_await s.NextPhysicsStep(token);
        ++count;
    }
}

Task<void> WaitGame(TaskScheduler& s, double seconds, bool& done) {
    co_await s.Seconds(seconds);
    // A cancelled wait skips this line, so done is written only when the time has run out.
    done = true;
}

Task<void> WaitReal(TaskScheduler& s, double seconds, bool& done) {
    co_await s.RealSeconds(seconds);
    done = true;
}

Task<int> ValueAfterFrames(TaskScheduler& s, int frames, int value) {
    // With 0 frames the flow never suspends and its result is ready as soon as the call returns.
    for (int i = 0; i < frames; ++i) co_await s.NextFrame();
    co_return value;
}

// The message is taken by value so that it lives in the coroutine's frame; a reference to the
// caller's temporary would be dead by the time of the throw.
Task<void> FailAfterFrames(TaskScheduler& s, int frames, std::string message) {
    for (int i = 0; i < frames; ++i) co_await s.NextFrame();
    throw std::runtime_error(message);
}

Task<void> Frames(TaskScheduler& s, int frames, CancellationToken token = {}) {
    for (int i = 0; i < frames; ++i) co_await s.NextFrame(token);
}

// Records how the awaited flow ended, as an awaiting game flow would see it.
Task<void> Observe(Task<void> inner, std::string& outcome) {
    // The inner task is a parameter and so lives as long as this flow. The outcome stays untouched
    // until the inner flow ends, which lets a test tell a flow that still waits from one that is
    // over.
    try {
        co_await inner;
        outcome = "ok";
    } catch (const OperationCancelledException&) {
        outcome = "cancelled";
    } catch (const std::exception& e) {
        outcome = std::string("failed: ") + e.what();
    }
}

struct AsyncTest : ::testing::Test {
    Runtime runtime;
    // A reference to a system held by the runtime; it is initialised from runtime and must be
    // declared after it.
    TaskScheduler& scheduler = runtime.AddSystem<TaskScheduler>(runtime);
    void Run(int frames, double dt = 1.0 / 60.0) {
        for (int i = 0; i < frames; ++i) runtime.Frame(dt);
    }
    // This runs after the test body has returned, so a flow still waiting here must not write to
    // the body's locals while it unwinds. Observe does write on cancellation, so a test that uses
    // it has to let it finish first.
    void TearDown() override {
        runtime.RemoveSystem(scheduler); // cancels what still waits
        EXPECT_EQ(LiveTaskFrames(), 0u);
    }
};

TEST_F(AsyncTest, NextFrameAndNextPhysicsStepCountWithTheLoop) {
    // 0.05 s frames with 0.02 s steps: 2 or 3 steps a frame, 5 steps every 2 frames.
    int frames = 0, steps = 0;
    CancellationSource source;
    CountFrames(scheduler, frames, source.Token()).Forget();
    CountSteps(scheduler, steps, source.Token()).Forget();
    EXPECT_EQ(frames, 0); // never resumed in the frame it started
    // 10 frames of 0.05 s make 0.5 s, which is 25 steps of 0.02 s.
    Run(10, 0.05);
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(steps, 25);
    // At time scale 0 frames go on, physics stands still.
    runtime.GetTime().SetTimeScale(0);
    Run(5, 0.05);
    EXPECT_EQ(frames, 15);
    EXPECT_EQ(steps, 25);
    // Cancel alone is not what is checked: the flows get one more frame in which to leave the
    // scheduler's list.
    source.Cancel();
    Run(1);
    EXPECT_EQ(scheduler.WaitingCount(), 0u);
}

// Starts one wait from inside the loop: from a component's Update or FixedUpdate.
struct WaitStarter : Component {
    TaskScheduler* scheduler = nullptr;
    int frameResumedAt = -1, stepResumedAt = -1, steps = 0;
    bool started = false, stepStarted = false;
    // The flow takes what it needs as parameters and refers to the component's fields, so the
    // component has to outlive the wait.
    static Task<void> AfterFrame(TaskScheduler& s, const Time& time, int& at) {
        co_await s.NextFrame();
        at = static_cast<int>(time.FrameCount());
    }
    static Task<void> AfterStep(TaskScheduler& s, const int& steps, int& at) {
        co_await s.NextPhysicsStep();
        // Reading 2 after two steps shows that the wait ends after the component's FixedUpdate of
        // that step; ended before it, the counter would still be 1.
        at = steps;
    }
    void FixedUpdate() override {
        ++steps;
        // The counter has already been raised, so the wait begins in step 1. The flag keeps later
        // steps from starting another one, which would overwrite the result.
        if (!stepStarted) AfterStep(*scheduler, steps, stepResumedAt).Forget();
        stepStarted = true;
    }
    void Update() override {
        if (!started) AfterFrame(*scheduler, GetTime(), frameResumedAt).Forget();
        started = true;
    }
};

TEST_F(AsyncTest, WaitsStartedInsideTheLoopEndInTheFollowingFrameOrStep) {
    auto& starter = runtime.Scenes().CreateScene("S").CreateObject().AddComponent<WaitStarter>();
    starter.scheduler = &scheduler;
    Run(1, 0.02); // frame 0, step 1: both waits start
    EXPECT_EQ(starter.frameResumedAt, -1);
    EXPECT_EQ(starter.stepResumedAt, -1);
    Run(1, 0.02);
    // Frames count from 0, so the second frame is number 1.
    EXPECT_EQ(starter.frameResumedAt, 1);
    EXPECT_EQ(starter.stepResumedAt, 2);

    // A system that completes a source early in the frame (as the HTTP client does).
    struct Replier : ISystem {
        TaskCompletionSource<> reply;
        int Order() const override { return -100; }
        // This is called every frame, but only the first call completes the source; later ones
        // change nothing.
        void EarlyUpdate() override { reply.TrySetResult(); }
    };
    auto& replier = runtime.AddSystem<Replier>();
    int resumedAt = -1;
    // The lambda captures nothing and gets all it uses as parameters, so nothing is lost when the
    // closure goes away before the flow ends.
    auto flow = [](TaskScheduler& s, Task<void> reply, const Time& time, int& at) -> Task<void> {
        co_await reply;
        // The reply arrives early in frame 2 and the flow goes on within that frame. This wait
        // must then last until frame 3 and not end in a later part of frame 2.
        co_await s.NextFrame();
        at = static_cast<int>(time.FrameCount());
    };
    flow(scheduler, replier.reply.GetTask(), runtime.GetTime(), resumedAt).Forget();
    Run(1); // frame 2 replies
    EXPECT_EQ(resumedAt, -1);
    Run(1);
    EXPECT_EQ(resumedAt, 3);
}

TEST_F(AsyncTest, GameSecondsFollowTheTimeScaleRealSecondsDoNot) {
    struct Case {
        float timeScale;
        bool gameDone, realDone;
    };
    // One second of frames; each flow waits 0.9 s.
    const Case cases[] = {{1.0f, true, true}, {0.5f, false, true}, {0.0f, false, true}};
    for (const auto& c : cases) {
        // A fresh runtime for each case starts both clocks anew. At scale 0 the game wait is still
        // pending when it is destroyed, and is cancelled there.
        Runtime rt;
        auto& s = rt.AddSystem<TaskScheduler>(rt);
        rt.GetTime().SetTimeScale(c.timeScale);
        bool game = false, real = false;
        WaitGame(s, 0.9, game).Forget();
        WaitReal(s, 0.9, real).Forget();
        for (int i = 0; i < 10; ++i) rt.Frame(0.1);
        EXPECT_EQ(game, c.gameDone) << "scale " << c.timeScale;
        EXPECT_EQ(real, c.realDone) << "scale " << c.timeScale;
        // Ten frames gave this case only 0.5 s of game time, so its wait is still open and can be
        // followed to its end.
        if (c.timeScale == 0.5f) {
            for (int i = 0; i < 8; ++i) rt.Frame(0.1); // 0.9 s of game time after 1.8 s
            EXPECT_TRUE(game);
        }
    }
}

TEST_F(AsyncTest, ConditionIsPolledOncePerFrame) {
    int polls = 0;
    bool open = false;
    bool done = false;
    auto flow = [](TaskScheduler& s, int& p, bool& o, bool& d) -> Task<void> {
        // The comma raises the count before the answer is returned, so polls that say no are
        // counted too.
        co_await s.Until([&p, &o] { return ++p, o; });
        d = true;
    };
    flow(scheduler, polls, open, done).Forget();
    EXPECT_EQ(polls, 1); // checked at once
    Run(3);
    EXPECT_EQ(polls, 4);
    open = true;
    Run(1);
    EXPECT_TRUE(done);
    Run(2);
    // One check at the start, three while closed and one that found it open make 5; a finished
    // wait is not polled again.
    EXPECT_EQ(polls, 5);
}

// Cleans up through the owner when cancelled, as game flows do; under ASan this proves the
// owner still exists when the flow unwinds.
Task<void> UsesOwner(TaskScheduler& s, GameObject* owner, std::vector<std::string>& cleaned) {
    try {
        // The token is tied to the object's life, so no source has to be cancelled by hand.
        for (;;) co_await s.NextFrame(CancellationToken::ForOwner(owner));
    } catch (const OperationCancelledException&) {
        cleaned.push_back(owner->Name());
        // Rethrowing lets the flow end as cancelled; swallowing the exception would make it look
        // like a success.
        throw;
    }
}

TEST_F(AsyncTest, OwnerFlowsUnwindBeforeTheOwnerIsFreed) {
    Scene& scene = runtime.Scenes().CreateScene("S");
    Scene& level = runtime.Scenes().CreateScene("Level");
    GameObject& parent = scene.CreateObject("Parent");
    GameObject& child = parent.CreateChild("Child");
    GameObject& other = level.CreateObject("Other");
    GameObject& kept = scene.CreateObject("Kept");
    std::vector<std::string> cleaned;
    // The starting order is also the order in which the names are expected below.
    for (GameObject* o : {&parent, &child, &other, &kept}) UsesOwner(scheduler, o, cleaned).Forget();
    Run(1);
    runtime.Destroy(parent); // the child goes with it
    runtime.Scenes().UnloadScene(level);
    Run(1);
    EXPECT_EQ(cleaned, (std::vector<std::string>{"Parent", "Child", "Other"}));
    // Destroyed late in a frame, the object's flow still unwinds before the frame ends.
    struct Destroyer : Component {
        GameObject* victim = nullptr;
        void LateUpdate() override {
            if (victim) GetRuntime().Destroy(*victim);
            // Cleared so that the next LateUpdate does not destroy the same object again through a
            // stale pointer.
            victim = nullptr;
        }
    };
    scene.CreateObject("D").AddComponent<Destroyer>().victim = &kept;
    Run(1);
    EXPECT_EQ(cleaned.back(), "Kept");
    EXPECT_EQ(scheduler.WaitingCount(), 0u);
}

TEST_F(AsyncTest, CancellationByOwnerLinkedSourceAndFlowSlot) {
    auto& owner = runtime.Scenes().CreateScene("S").CreateObject("Owner");
    int ownerFrames = 0, linkedFrames = 0;
    CountFrames(scheduler, ownerFrames, CancellationToken::ForOwner(&owner)).Forget();
    CancellationSource parent;
    // A linked source is cancelled along with its parent but can also be cancelled alone, as the
    // second part shows.
    auto linked = CancellationSource::CreateLinked({parent.Token()});
    std::string linkedOutcome;
    Observe(CountFrames(scheduler, linkedFrames, linked.Token()), linkedOutcome).Forget();
    Run(2);
    EXPECT_EQ(ownerFrames, 2);
    runtime.Destroy(owner);
    parent.Cancel();
    // The linked source answers at once, before another frame has run.
    EXPECT_TRUE(linked.IsCancellationRequested());
    Run(3);
    // Both counters stop at the two frames run before the cancellation, although three more have
    // passed.
    EXPECT_EQ(ownerFrames, 2);
    EXPECT_EQ(linkedFrames, 2);
    EXPECT_EQ(linkedOutcome, "cancelled");

    // Cancelling a linked source leaves its parent alone.
    CancellationSource root;
    auto child = CancellationSource::CreateLinked({root.Token()});
    child.Cancel();
    EXPECT_FALSE(root.IsCancellationRequested());

    // Restarting a slot cancels the flow that was running.
    FlowSlot slot;
    int first = 0, second = 0;
    // This lambda is no coroutine: it only calls one and hands back the task, so its captures are
    // not needed once Start has called it.
    slot.Start([&](CancellationToken t) { return CountFrames(scheduler, first, t); });
    Run(2);
    slot.Start([&](CancellationToken t) { return CountFrames(scheduler, second, t); });
    Run(3);
    // The first flow saw only the two frames before the restart; the three after it belong to the
    // second.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 3);
    slot.Cancel();
    Run(1);
    EXPECT_EQ(second, 3);
    EXPECT_EQ(scheduler.WaitingCount(), 0u);
}

TEST_F(AsyncTest, ExceptionsReachTheAwaiterAndUnawaitedFailuresAreLogged) {
    LogCapture log;
    std::string failed, cancelled;
    Observe(FailAfterFrames(scheduler, 1, "boom"), failed).Forget();
    CancellationSource source;
    Observe(Frames(scheduler, 5, source.Token()), cancelled).Forget();
    // Cancelled before the first frame has run, so the flow ends without finishing even one of its
    // 5 waits.
    source.Cancel();
    Run(2);
    EXPECT_EQ(failed, "failed: boom");
    EXPECT_EQ(cancelled, "cancelled");
    EXPECT_EQ(log.Count(LogLevel::Error), 0); // awaited failures and cancellations stay quiet

    // Nobody awaits this flow, so the log is the only place where its failure can show. The
    // cancelled one beside it must add nothing, which keeps the error count at 1.
    FailAfterFrames(scheduler, 1, "lost").Forget();
    CancellationSource quiet;
    Frames(scheduler, 5, quiet.Token()).Forget();
    quiet.Cancel();
    Run(2);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("lost"));

    // A held task that failed and is dropped unread is reported when dropped.
    {
        // With 0 frames to wait the throw happens inside the call, and the task comes back already
        // failed. Asking IsFaulted does not count as taking the failure, so the end of the block
        // reports it.
        Task<void> held = FailAfterFrames(scheduler, 0, "dropped");
        EXPECT_TRUE(held.IsFaulted());
    }
    EXPECT_TRUE(log.Contains("dropped"));
}

TEST_F(AsyncTest, WhenAllAndWhenAny) {
    std::vector<Task<int>> values;
    values.push_back(ValueAfterFrames(scheduler, 3, 1));
    values.push_back(ValueAfterFrames(scheduler, 1, 2));
    Task<std::vector<int>> all = WhenAll(std::move(values));
    Run(2);
    EXPECT_FALSE(all.IsCompleted());
    Run(1);
    ASSERT_TRUE(all.IsSucceeded());
    // Results keep the order of the input, not of finishing: the 2 was ready after one frame, the
    // 1 only after three.
    EXPECT_EQ(all.GetResult(), (std::vector<int>{1, 2}));

    // WhenAll waits for all, then reports the failure over the cancellation.
    CancellationSource cancel;
    cancel.Cancel();
    std::string outcome;
    // The parts end at different times: the first is cancelled, the second fails in frame 2, the
    // third succeeds in frame 3. The outcome may appear only after the third.
    Observe(WhenAll(Frames(scheduler, 1, cancel.Token()), FailAfterFrames(scheduler, 2, "second"), Frames(scheduler, 3)), outcome)
        .Forget();
    Run(2);
    EXPECT_EQ(outcome, "");
    Run(1);
    EXPECT_EQ(outcome, "failed: second");

    // WhenAny ends with the first; cancelling the losers is the caller's call.
    CancellationSource losers;
    std::vector<Task<int>> race;
    race.push_back(ValueAfterFrames(scheduler, 5, 10));
    race.push_back(ValueAfterFrames(scheduler, 2, 20));
    Task<std::pair<std::size_t, int>> any = WhenAny(std::move(race));
    Task<std::size_t> anyVoid = WhenAny(Frames(scheduler, 4, losers.Token()), Frames(scheduler, 1));
    Run(1);
    ASSERT_TRUE(anyVoid.IsSucceeded());
    EXPECT_EQ(anyVoid.GetResult(), 1u);
    losers.Cancel();
    Run(1);
    ASSERT_TRUE(any.IsSucceeded());
    // The pair holds the winner's place in the input and its value: the second flow ends after 2
    // frames with 20.
    EXPECT_EQ(any.GetResult(), (std::pair<std::size_t, int>{1, 20}));
    // The losing flow needs 5 frames in all and has had 2, so it can finish before the test goes
    // on.
    Run(4);

    LogCapture log;
    std::string anyOutcome;
    // Observe takes a task without a result, so this small flow awaits the other kind and drops
    // its value. An exception passes through it unchanged.
    Observe([](Task<std::size_t> t) -> Task<void> { co_await t; }(
                                        WhenAny(FailAfterFrames(scheduler, 1, "first"), FailAfterFrames(scheduler, 2, "loser"))),
            anyOutcome)
        .Forget();
    Run(3);
    EXPECT_EQ(anyOutcome, "failed: first");
    EXPECT_TRUE(log.Contains("loser")); // nobody is left to see the loser's failure
}

TEST_F(AsyncTest, CompletionSourceResumesAwaitersAndCancelsWhenDropped) {
    std::string outcome;
    int received = 0;
    auto take = [](Task<int> t, int& out) -> Task<void> { out = co_await t; };
    {
        TaskCompletionSource<int> source;
        take(source.GetTask(), received).Forget();
        take(source.GetTask(), received).Forget();
        // Awaiters resume inside this call: received is checked without running a frame. The later
        // 8 is refused and the 7 stays.
        EXPECT_TRUE(source.TrySetResult(7));
        EXPECT_FALSE(source.TrySetResult(8));
        EXPECT_EQ(received, 7);
    }
    {
        // Leaving the block drops the source unanswered, which ends the wait as cancelled instead
        // of letting it hang for good.
        TaskCompletionSource<> dropped;
        Observe(dropped.GetTask(), outcome).Forget();
    }
    EXPECT_EQ(outcome, "cancelled");
    TaskCompletionSource<> failing;
    Observe(failing.GetTask(), outcome).Forget();
    failing.TrySetException(std::make_exception_ptr(std::runtime_error("offline")));
    EXPECT_EQ(outcome, "failed: offline");

    // A token still ends the wait on a source that never answers.
    TaskCompletionSource<int> silent;
    CancellationSource give;
    std::string waited;
    auto wait = [](TaskScheduler& s, Task<int> t, CancellationToken token) -> Task<void> {
        co_await s.WithCancellation(std::move(t), std::move(token));
    };
    Observe(wait(scheduler, silent.GetTask(), give.Token()), waited).Forget();
    Run(2);
    EXPECT_EQ(waited, "");
    give.Cancel();
    Run(1);
    EXPECT_EQ(waited, "cancelled");
}

// A token held by a closure or an aggregate made inside a co_await's operand: GCC 12 copies
// such a temporary byte for byte and destroys both copies, which must not release the shared
// state twice.
struct HoldsToken {
    CancellationToken token;
    int frames;
};
Task<void> FramesOf(TaskScheduler& s, HoldsToken held) {
    // The aggregate is a parameter, so its token lives in this flow's frame through every wait.
    for (int i = 0; i < held.frames; ++i) co_await s.NextFrame(held.token);
}
Task<void> TokenInOperands(TaskScheduler& s, CancellationToken token, int& resumed) {
    // The condition holds at the first check while the token is not cancelled, so this wait ends
    // without a frame passing.
    co_await s.Until([token] { return !token.IsCancellationRequested(); });
    ++resumed;
    co_await FramesOf(s, HoldsToken{token, 2});
    ++resumed;
    // Cancelling makes the condition true and cancels the wait too. The test expects the
    // cancellation to win, so the line after it is not reached.
    co_await s.Until([token] { return token.IsCancellationRequested(); }, token);
    ++resumed;
}

TEST_F(AsyncTest, ATokenCopiedIntoACoAwaitsTemporariesIsReleasedOnce) {
    // The count is compared with this starting value, so states that already exist elsewhere do
    // not disturb the test.
    const std::size_t before = Detail::LiveCancellationStates();
    {
        CancellationSource source;
        std::string outcome;
        int resumed = 0;
        Observe(TokenInOperands(scheduler, source.Token(), resumed), outcome).Forget();
        Run(5);
        EXPECT_EQ(resumed, 2);
        // The source still holds its state, and every copy still reads it.
        EXPECT_EQ(Detail::LiveCancellationStates(), before + 1);
        // One more copy, taken after the flow made its own, still has to see the cancellation made
        // through the source.
        CancellationToken kept = source.Token();
        source.Cancel();
        EXPECT_TRUE(kept.IsCancellationRequested());
        Run(1);
        EXPECT_EQ(outcome, "cancelled");
    }
    EXPECT_EQ(Detail::LiveCancellationStates(), before) << "a state outlived every token and source";
}

TEST_F(AsyncTest, TokensCopiedMovedAndAssignedShareOneStateAndFreeItWithTheLast) {
    const std::size_t before = Detail::LiveCancellationStates();
    std::vector<CancellationToken> tokens;
    {
        CancellationSource source;
        // CancellationToken::None() adds no state: the count below rises by 2, one for the source
        // and one for the linked source.
        CancellationSource linked = CancellationSource::CreateLinked({source.Token(), CancellationToken::None()});
        // Even places hold the linked token and odd ones the source's.
        for (int i = 0; i < 40; ++i) tokens.push_back(i % 2 ? source.Token() : linked.Token()); // moved as the vector grows
        CancellationToken assigned = tokens[1];
        // The token first lets go of the source's state to take the linked one; the next line then
        // moves in a token of the state it already has. Both must keep the counts right.
        assigned = tokens[0];
        assigned = std::move(tokens[2]);
        // Refills the place that was just moved from, so that the loop below can ask every token.
        tokens[2] = assigned;
        EXPECT_EQ(Detail::LiveCancellationStates(), before + 2);
        source.Cancel();
    }
    // The sources are gone; the tokens keep their states and their answer.
    EXPECT_EQ(Detail::LiveCancellationStates(), before + 2);
    for (const auto& token : tokens) EXPECT_TRUE(token.IsCancellationRequested());
    // The block has already ended the local copy, so the vector held the last tokens of both
    // states.
    tokens.clear();
    EXPECT_EQ(Detail::LiveCancellationStates(), before);
}

TEST_F(AsyncTest, ShuttingDownCancelsEveryWaitingFlowWithoutLeaks) {
    std::string outcome;
    // A runtime of its own can be destroyed in the middle of the test, while the fixture's stays
    // up.
    auto rt = std::make_unique<Runtime>();
    auto& s = rt->AddSystem<TaskScheduler>(*rt);
    int frames = 0;
    Observe(CountFrames(s, frames, {}), outcome).Forget();
    TaskCompletionSource<> never;
    Task<void> held = never.GetTask();
    Task<void> waiting = WhenAll(Frames(s, 100), CountSteps(s, frames, {}));
    rt->Frame(0.1);
    EXPECT_GT(LiveTaskFrames(), 0u);
    // The flows unwind during this call and write to outcome, which is declared before the runtime
    // and still exists. After it, s refers to nothing.
    rt.reset();
    EXPECT_EQ(outcome, "cancelled");
    EXPECT_TRUE(waiting.IsCancelled());
    waiting = {};
    held = {};
}

} // namespace
