/*
 * Drives a TweenManager through whole runtime frames and compares tweened values, callbacks and
 * live counts with timelines worked out by hand. Tweens read and write locals through lambdas, so
 * each test can look at its own variables after every few frames. The cases go from single tweens
 * to sequences, loops, kills and destroyed targets, then clocks, changes made from callbacks,
 * capacity, and the punch and shake effects. Most of them use quarter-second frames and linear
 * easing, so that a value follows directly from the number of frames run.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

struct TweenTest : ::testing::Test {
    Runtime runtime;
    // Needs runtime declared above it, since the manager is added to that runtime and is given a
    // reference to it.
    TweenManager& tweens = runtime.AddSystem<TweenManager>(runtime);
    // Quarter-second frames keep the arithmetic exact.
    void Run(int frames, double dt = 0.25) {
        for (int i = 0; i < frames; ++i) runtime.Frame(dt);
    }
    // The lambdas keep a reference to value, so the variable has to outlive the tween or at least
    // the last frame that runs it. Linear easing makes the value at a given time simple to
    // compute.
    Tween Float(float& value, float end, float duration) {
        return tweens.To<float>([&value] { return value; }, [&value](float v) { value = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
};

TEST_F(TweenTest, ValueTweensReachTheirEndAndCallBackOnce) {
    float f = 2;
    Vector3 v(0);
    Color c(0, 0, 0, 1);
    // GLM takes w first, so this is the identity rotation.
    Quaternion q(1, 0, 0, 0);
    int completes = 0, kills = 0, updates = 0;
    Float(f, 10, 1).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; }).OnUpdate([&] { ++updates; });
    tweens.To<Vector3>([&] { return v; }, [&](const Vector3& x) { v = x; }, Vector3(4, 0, -4), 1).SetEase(Ease::Linear);
    tweens.To<Color>([&] { return c; }, [&](const Color& x) { c = x; }, Color(1, 0.5f, 0, 0), 1).SetEase(Ease::Linear);
    const Quaternion quarter = glm::angleAxis(Math::Pi / 2, Math::Up);
    tweens.To<Quaternion>([&] { return q; }, [&](const Quaternion& x) { q = x; }, quarter, 1).SetEase(Ease::Linear);
    Run(2);
    EXPECT_FLOAT_EQ(f, 6); // the start is read when the tween starts
    EXPECT_FLOAT_EQ(v.x, 2);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    EXPECT_NEAR(glm::angle(q), Math::Pi / 4, 1e-5f); // slerp keeps unit length and even speed
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
    // The tweens end after four frames and the fifth goes past the end. The counts below show that
    // it adds no update and no second completion, and that finishing also fires OnKill.
    Run(3);
    EXPECT_FLOAT_EQ(f, 10);
    EXPECT_EQ(v, Vector3(4, 0, -4));
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(tweens.LiveCount(), 0u);
}

TEST_F(TweenTest, SequencePlacesAppendJoinInsertIntervalsAndCallbacks) {
    float x = 0, y = 0, z = 0;
    std::vector<std::string> events;
    Sequence seq = tweens.MakeSequence();
    // Append places a child at the current end, Join at the start of the last appended one, and
    // Insert at a fixed time. The second x tween is made while x is 0 but reads its start when its
    // turn comes, so it runs from 1 to 3.
    seq.Append(Float(x, 1, 1))                      // 0..1
        .Join(Float(y, 2, 0.5f))                    // 0..0.5
        .AppendInterval(0.5f)                       // 1..1.5
        .AppendCallback([&] { events.push_back("mid"); })
        .Append(Float(x, 3, 1))                     // 1.5..2.5, from 1
        .Insert(0.25f, Float(z, 1, 0.5f))           // 0.25..0.75
        .InsertCallback(0, [&] { events.push_back("start"); });
    seq.OnComplete([&] { events.push_back("done"); });
    EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
    Run(1); // 0.25
    // This callback was added last but sits at time 0, so it fires first: order follows time and
    // not the calls.
    EXPECT_EQ(events, std::vector<std::string>{"start"});
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_FLOAT_EQ(y, 1.0f);
    // z begins at exactly 0.25, so it has not moved yet.
    EXPECT_FLOAT_EQ(z, 0.0f);
    Run(1); // 0.5
    EXPECT_FLOAT_EQ(y, 2.0f);
    EXPECT_FLOAT_EQ(z, 0.5f);
    Run(3); // 1.25: in the interval
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(z, 1.0f);
    EXPECT_EQ(events.size(), 1u);
    Run(1); // 1.5
    EXPECT_EQ(events.back(), "mid");
    EXPECT_FLOAT_EQ(x, 1.0f);
    Run(2); // 2.0
    EXPECT_FLOAT_EQ(x, 2.0f);
    Run(2);
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "mid", "done"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, LoopsRestartYoyoAndForever) {
    struct Case {
        LoopType type;
        int loops;
        float at[6]; // after each second-and-a-quarter... sampled every 0.5 s
    };
    // Sample i is taken at 0.5 * (i + 1) seconds. At 1.0 the Restart row reads 0, as the boundary
    // between loops belongs to the next loop, but at 2.0 it reads 1, as the last loop stays at its
    // end. Yoyo with two loops comes to rest at the start, with three at the end.
    const Case cases[] = {
        {LoopType::Restart, 2, {0.5f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f}},
        {LoopType::Yoyo, 2, {0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f}},
        {LoopType::Yoyo, 3, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f}},
        {LoopType::Yoyo, -1, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f}},
    };
    for (const auto& c : cases) {
        float value = 0;
        Tween t = Float(value, 1, 1).SetLoops(c.loops, c.type);
        for (int i = 0; i < 6; ++i) {
            Run(2);
            EXPECT_FLOAT_EQ(value, c.at[i]) << "loops " << c.loops << " sample " << i;
        }
        EXPECT_EQ(t.IsActive(), c.loops < 0);
        // Ends the endless case before value goes out of scope; for the finished ones it has no
        // effect.
        t.Kill();
        Run(1);
    }

    // A looping sequence rewinds its children and calls its callbacks every loop.
    float x = 0;
    int calls = 0;
    Sequence seq = tweens.MakeSequence();
    seq.AppendCallback([&] { ++calls; }).Append(Float(x, 1, 1)).Append(Float(x, 2, 1)).SetLoops(2);
    Run(9); // 2.25: second loop, first child again
    // The first child reuses the start of 0 it read in the first loop. Reading x again, which was
    // 2 by then, would give 1.75 here.
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_EQ(calls, 2);
    Run(7);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FALSE(seq.IsActive());

    // A yoyo sequence plays its children backwards, in reverse order, nested sequences too.
    float y = 0;
    Sequence inner = tweens.MakeSequence();
    inner.Append(Float(y, 1, 1));
    Sequence outer = tweens.MakeSequence();
    outer.Append(inner).Append(Float(y, 2, 1)).SetLoops(2, LoopType::Yoyo);
    // Each pass lasts 2 s: up through inner to 1, then to 2, and back the same way, sampled every
    // half second.
    const float expected[] = {0.5f, 1.0f, 1.5f, 2.0f, 1.5f, 1.0f, 0.5f, 0.0f};
    for (float e : expected) {
        Run(2);
        EXPECT_FLOAT_EQ(y, e);
    }
    EXPECT_FALSE(outer.IsActive());
}

TEST_F(TweenTest, KillByTargetAndCompleteAndDestroyedTargets) {
    float a = 0, b = 0, c = 0;
    // The ints just provide two distinct addresses to use as keys; a and c share one, so a single
    // call kills both.
    int aKey = 0, bKey = 0;
    int completes = 0;
    Float(a, 1, 1).SetTarget(&aKey);
    Float(c, 1, 1).SetTarget(&aKey).OnComplete([&] { ++completes; });
    Tween tb = Float(b, 1, 1).SetTarget(&bKey);
    Run(1);
    EXPECT_EQ(tweens.KillTarget(&aKey), 2);
    // A killed tween stays where it is and skips OnComplete, unlike Complete() below, which jumps
    // to the end value.
    EXPECT_EQ(completes, 0);
    Run(1);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    tb.Complete();
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FALSE(tb.IsActive());
    tb.SetLoops(3).Kill(); // a dead handle does nothing

    // A tween on an object that gets destroyed never touches it again.
    auto& object = runtime.Scenes().CreateScene("S").CreateObject("Sled");
    // The lambdas hold a bare pointer that does not keep the object alive. The Ref given to
    // SetTarget is what ties the tween to the object's life and stops the lambdas once it is gone.
    GameObject* raw = &object;
    int writes = 0, kills = 0, objectCompletes = 0;
    tweens
        .To<Vector3>([raw] { return raw->GetTransform().LocalPosition(); },
                     [raw, &writes](const Vector3& p) {
                         ++writes;
                         raw->GetTransform().SetLocalPosition(p);
                     },
                     Vector3(0, 5, 0), 2)
        .SetTarget(Ref<Object>(raw))
        .OnKill([&] { ++kills; })
        .OnComplete([&] { ++objectCompletes; });
    Run(2);
    EXPECT_EQ(writes, 2);
    runtime.Destroy(object);
    Run(1); // still there until the frame ends
    // Destruction waits for the end of the frame, so one more write may still happen in it. The
    // count is taken after that frame.
    const int writesWhileAlive = writes;
    // Ten frames go well past the tween's 2 s, so one that had survived would have written and
    // completed by now.
    Run(10);
    EXPECT_EQ(writes, writesWhileAlive);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(objectCompletes, 0);
    EXPECT_EQ(tweens.LiveCount(), 0u);
}

TEST_F(TweenTest, RealClockTweensAndCallsRunAtTimeScaleZero) {
    runtime.GetTime().SetTimeScale(0);
    float game = 0, real = 0;
    bool gameCall = false, realCall = false;
    Float(game, 1, 1);
    Float(real, 1, 1).SetClock(TweenClock::Real);
    tweens.DelayedCall(0.5f, [&] { gameCall = true; });
    tweens.DelayedCall(0.5f, [&] { realCall = true; }, TweenClock::Real);
    Run(2);
    EXPECT_FLOAT_EQ(game, 0.0f);
    EXPECT_FLOAT_EQ(real, 0.5f);
    EXPECT_FALSE(gameCall);
    EXPECT_TRUE(realCall);
    runtime.GetTime().SetTimeScale(0.5f);
    // Four frames are 1 s of real time, which the scale of 0.5 turns into 0.5 s for the game
    // clock.
    Run(4); // 0.5 s of game time
    EXPECT_FLOAT_EQ(game, 0.5f);
    EXPECT_TRUE(gameCall);
}

TEST_F(TweenTest, CallbacksMayMakeAndKillTweensDuringTheUpdate) {
    float a = 0, b = 0, c = 0;
    // Declared before the first tween because that tween's OnUpdate refers to it, although it is
    // assigned afterwards. The callback runs again in the second frame, when the handle is already
    // dead.
    Tween tb;
    Float(a, 1, 0.5f).OnUpdate([&] { tb.Kill(); }).OnComplete([&] { Float(c, 1, 0.5f).SetDelay(0.25f); });
    tb = Float(b, 1, 10);
    Run(2); // a completes and starts c in the same pass
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FALSE(tb.IsActive());
    EXPECT_FLOAT_EQ(b, 0.0f); // killed before its first step
    EXPECT_FLOAT_EQ(c, 0.0f);
    EXPECT_EQ(tweens.LiveCount(), 1u);
    Run(2); // delay, then half of it
    // Two frames cover the 0.25 s delay and half of the 0.5 s tween. Had c already advanced in the
    // frame that made it, it would be at 1 by now.
    EXPECT_FLOAT_EQ(c, 0.5f);
}

TEST_F(TweenTest, CapacityGrowsWithAWarningOrCaps) {
    LogCapture log;
    float v = 0;
    tweens.SetCapacity(2, TweenCapacityPolicy::Grow);
    for (int i = 0; i < 3; ++i) Float(v, 1, 1);
    EXPECT_EQ(tweens.LiveCount(), 3u);
    // The third tween exceeds the capacity of 2, which grows to 4 with one warning.
    EXPECT_EQ(tweens.Capacity(), 4u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    tweens.SetCapacity(3, TweenCapacityPolicy::Cap);
    // With three live tweens and a cap of 3, the caller gets a dead handle. Float still calls
    // SetEase on it, so setters have to accept one.
    Tween refused = Float(v, 1, 1);
    EXPECT_FALSE(refused.IsActive());
    EXPECT_EQ(tweens.LiveCount(), 3u);
    tweens.KillAll();
    EXPECT_EQ(tweens.LiveCount(), 0u);
}

TEST_F(TweenTest, PunchAndShakeSwingAroundTheStartAndSettleOnIt) {
    const Vector3 base(1, 2, 3);
    Vector3 punched = base, shaken = base;
    float maxPunch = 0, minPunch = 0, maxShake = 0;
    tweens.Punch([&] { return punched; }, [&](const Vector3& p) { punched = p; }, Vector3(0, 1, 0), 1, 4, 0.5f).OnUpdate([&] {
        maxPunch = std::max(maxPunch, punched.y - base.y);
        minPunch = std::min(minPunch, punched.y - base.y);
    });
    tweens.Shake([&] { return shaken; }, [&](const Vector3& p) { shaken = p; }, 1, Vector3(0.5f, 0.5f, 0), 20).OnUpdate([&] {
        maxShake = std::max(maxShake, glm::length(shaken - base));
    });
    // Short frames catch the peaks of the swing, which four quarter-second frames could step over.
    // 1/64 is exact in binary, so 64 of them add up to exactly 1 s.
    for (int i = 0; i < 64; ++i) runtime.Frame(1.0 / 64);
    EXPECT_EQ(punched, base);
    EXPECT_EQ(shaken, base);
    EXPECT_GT(maxPunch, 0.5f);
    EXPECT_LE(maxPunch, 1.0f);
    EXPECT_LT(minPunch, -0.1f);   // swings back...
    EXPECT_GE(minPunch, -0.5f);   // ...by at most the elasticity
    EXPECT_GT(maxShake, 0.1f);
    // Full strength on x and y at once is a distance of sqrt(0.5² + 0.5²) = 0.707; the small extra
    // allows for rounding.
    EXPECT_LE(maxShake, 0.5f * std::sqrt(2.0f) + 1e-4f);
    EXPECT_FLOAT_EQ(shaken.z, base.z); // no strength on z, no movement on z
}

} // namespace
