/*
 * Feeds the runtime frames of known length and checks how many fixed steps run, how scaled and
 * unscaled time add up, and how far the clock stands between two steps.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

struct StepCounter : Component {
    int fixed = 0, frames = 0;
    float lastFixedDelta = 0;
    void FixedUpdate() override {
        ++fixed;
        // Inside a fixed step DeltaTime gives the step's length, not the frame's.
        lastFixedDelta = GetTime().DeltaTime();
    }
    void Update() override { ++frames; }
};

TEST(TimeTest, FixedStepsFollowScaledTimeWithBoundedCatchUp) {
    struct Case {
        double frameSeconds;
        int frames;
        float timeScale;
        int expectedFixed;
    };
    // In the last case a third of a second holds 16.7 steps of 0.02 s, so 16 run.
    const Case cases[] = {
        {1.0 / 60.0, 60, 1.0f, 50},   // one second at 60 Hz: 50 steps of 0.02 s
        {1.0 / 60.0, 60, 0.5f, 25},   // half speed
        {1.0 / 60.0, 60, 0.0f, 0},    // paused game time
        {2.0, 1, 1.0f, 16},           // a two-second hitch runs at most a third of a second
    };
    for (const auto& c : cases) {
        // A new runtime for each case, so no leftover part of a step carries over.
        Runtime runtime;
        auto& counter = runtime.Scenes().CreateScene("S").CreateObject().AddComponent<StepCounter>();
        runtime.GetTime().SetTimeScale(c.timeScale);
        for (int i = 0; i < c.frames; ++i) runtime.Frame(c.frameSeconds);
        EXPECT_EQ(counter.fixed, c.expectedFixed) << c.frameSeconds << " x" << c.frames << " scale " << c.timeScale;
        EXPECT_EQ(counter.frames, c.frames);
        if (counter.fixed) {
            EXPECT_FLOAT_EQ(counter.lastFixedDelta, 0.02f);
        }
    }
}

TEST(TimeTest, ScaledUnscaledAndFrameCount) {
    Runtime runtime;
    runtime.GetTime().SetTimeScale(0.25f);
    // Ten frames of 0.1 s make 1 s unscaled and, at a quarter speed, 0.25 s of game time.
    for (int i = 0; i < 10; ++i) runtime.Frame(0.1);
    const Time& t = runtime.GetTime();
    EXPECT_NEAR(t.UnscaledSeconds(), 1.0, 1e-9);
    EXPECT_NEAR(t.GameSeconds(), 0.25, 1e-6);
    EXPECT_NEAR(t.DeltaTime(), 0.025, 1e-6);
    EXPECT_EQ(t.FrameCount(), 10);
    runtime.GetTime().SetTimeScale(-3); // nonsense clamps to a stop
    EXPECT_EQ(t.TimeScale(), 0.0f);
    EXPECT_THROW(runtime.GetTime().SetFixedDeltaTime(0), std::invalid_argument);
}

TEST(TimeTest, InterpolationIsTheFractionOfAStepAhead) {
    Runtime runtime;
    // One step uses 0.02 s and leaves 0.01 s, half of the next step.
    runtime.Frame(0.03);
    EXPECT_NEAR(runtime.Interpolation(), 0.5f, 1e-4);
}

} // namespace
