/*
 * Steps particle systems through time and checks how many particles live, where they are and when
 * they end. Most tests call Simulate directly: passing true starts afresh, while later calls
 * without it carry on from the state reached. The last two drive whole frames through the runtime,
 * since they depend on what happens to a system between frames.
 */
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    // Each call makes a new object and system, so tests can compare two side by side. The long
    // lifetime of 5 s keeps particles from dying in the short runs unless a test shortens it.
    ParticleSystem& Make() {
        auto& ps = _scene.CreateObject("Particles").AddComponent<ParticleSystem>();
        ps.main.startLifetime = 5;
        ps.emission.rateOverTime = 10;
        return ps;
    }
    Runtime _runtime;
    Scene& _scene = _runtime.Scenes().CreateScene("Test");
};

TEST_F(ParticleSystemTest, CountsFollowRateLifetimeAndSpeed) {
    const struct {
        float rate, lifetime, simulationSpeed, seconds;
        int expected;
    } cases[] = {
        {10, 5, 1, 2, 20},    // all still alive
        {10, 1, 1, 3, 10},    // steady state: a second's worth
        {50, 5, 2, 1, 100},   // double speed runs two seconds
        {0, 5, 1, 3, 0},      // no rate, no bursts
    };
    for (const auto& c : cases) {
        auto& ps = Make();
        ps.emission.rateOverTime = c.rate;
        ps.main.startLifetime = c.lifetime;
        ps.main.simulationSpeed = c.simulationSpeed;
        ps.Simulate(c.seconds, true);
        // One particle of slack, because a birth or death may fall just on either side of the
        // final moment.
        EXPECT_NEAR(static_cast<double>(ps.ParticleCount()), c.expected, 1.0) << c.rate << " " << c.lifetime;
    }
}

TEST_F(ParticleSystemTest, BurstsFireOnTimeAndRespectTheCap) {
    auto& ps = Make();
    ps.emission.rateOverTime = 0;
    // 30 particles at 0.5 s, in two cycles 1 s apart, so the bursts fall at 0.5 and 1.5 s. The
    // checks stand at 0.4, 0.6, 1.6 and 2.6 s, and the first burst would not die before 5.5 s.
    ps.emission.bursts = {{0.5f, 30, 2, 1.0f}};
    ps.Simulate(0.4f, true);
    EXPECT_EQ(ps.ParticleCount(), 0u);
    ps.Simulate(0.2f);
    EXPECT_EQ(ps.ParticleCount(), 30u);
    ps.Simulate(1.0f);
    EXPECT_EQ(ps.ParticleCount(), 60u);
    ps.Simulate(1.0f);
    EXPECT_EQ(ps.ParticleCount(), 60u) << "two cycles only";

    auto& capped = Make();
    capped.main.maxParticles = 25;
    capped.emission.rateOverTime = 0;
    capped.emission.bursts = {{0, 40, 1, 1}};
    capped.Simulate(0.1f, true);
    EXPECT_EQ(capped.ParticleCount(), 25u);
}

TEST_F(ParticleSystemTest, StopClearAndNonLoopingEnd) {
    auto& ps = Make();
    ps.main.startLifetime = 1;
    ps.Simulate(1, true);
    ASSERT_GT(ps.ParticleCount(), 0u);
    ps.Stop();
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsAlive()) << "live particles run out after a stop";
    // Stopping ends emission but not ageing: 1.1 s outlasts the 1 s lifetime of the youngest
    // particle.
    ps.Simulate(1.1f);
    EXPECT_EQ(ps.ParticleCount(), 0u);
    EXPECT_FALSE(ps.IsAlive());

    ps.Play();
    ps.Simulate(0.5f);
    EXPECT_GT(ps.ParticleCount(), 0u);
    ps.Stop(true);
    EXPECT_EQ(ps.ParticleCount(), 0u);

    auto& once = Make();
    once.main.looping = false;
    once.main.duration = 1;
    once.main.startLifetime = 0.5f;
    // The last particle is born by 1 s and gone by 1.5 s, so 2 s is past the end of both emission
    // and life.
    once.Simulate(2, true);
    EXPECT_FALSE(once.IsPlaying());
    EXPECT_EQ(once.ParticleCount(), 0u);
    // Emit works on a system that has already finished playing.
    once.Emit(3);
    EXPECT_EQ(once.ParticleCount(), 3u);
    once.Clear();
    EXPECT_EQ(once.ParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, GravityAndSimulationSpace) {
    auto& world = Make();
    world.main.simulationSpace = SimulationSpace::World;
    world.main.gravityModifier = 1;
    world.main.startSpeed = 0;
    world.shape.radius = 0;
    world.GetTransform().SetPosition({10, 0, 0});
    world.emission.rateOverTime = 0;
    // The short restart comes before Emit, so that the emitted particle is not lost to it. The
    // later Simulate goes without the flag for the same reason.
    world.Simulate(0.01f, true);
    world.Emit(1);
    world.GetTransform().SetPosition({-10, 0, 0});
    world.Simulate(1);
    ASSERT_EQ(world.ParticleCount(), 1u);
    const Particle& p = world.Particles()[0];
    EXPECT_NEAR(p.position.x, 10, 1e-4f) << "world particles stay where they were born";
    EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3f);
    // The exact fall after one second is 4.905. The wide tolerance allows for integration in
    // steps, which drifts from the exact curve by an amount that depends on the step.
    EXPECT_NEAR(p.position.y, -0.5f * 9.81f, 0.2f);

    auto& local = Make();
    local.shape.radius = 0;
    local.main.startSpeed = 0;
    local.emission.rateOverTime = 0;
    local.GetTransform().SetPosition({10, 0, 0});
    local.Simulate(0.01f, true);
    local.Emit(1);
    EXPECT_EQ(local.Particles()[0].position, Vector3(0)) << "local particles are kept in the object's space";
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
    auto& a = Make();
    auto& b = Make();
    // A pair is a range from which each particle draws its own size, so equal sizes show equal
    // random sequences.
    a.main.startSize = {0.1f, 2};
    b.main.startSize = {0.1f, 2};
    a.Simulate(1, true);
    b.Simulate(1, true);
    ASSERT_EQ(a.ParticleCount(), b.ParticleCount());
    for (std::size_t i = 0; i < a.ParticleCount(); ++i) {
        EXPECT_EQ(a.Particles()[i].size, b.Particles()[i].size);
        EXPECT_GE(a.Particles()[i].size, 0.1f);
        EXPECT_LE(a.Particles()[i].size, 2.0f);
    }
}

TEST_F(ParticleSystemTest, AnIdleSystemHoldsRoomForItsFirstPlay) {
    // Played for the first time mid-ride, the system fills room it already has.
    auto& ps = Make();
    ps.Stop();
    ps.main.startLifetime = 0.3f;
    ps.emission.rateOverTime = 60;
    _runtime.Frame(1.0 / 60);
    ASSERT_FALSE(ps.IsPlaying());
    // The address of the storage. Had the vector grown during play, it would have moved and the
    // last check would fail.
    const Particle* room = ps.Particles().data();
    ASSERT_NE(room, nullptr);
    ps.Play();
    for (int frame = 0; frame < 60; ++frame) _runtime.Frame(1.0 / 60);
    // At 60 a second and 0.3 s of life about 18 are alive at once.
    EXPECT_GT(ps.ParticleCount(), 10u);
    EXPECT_EQ(ps.Particles().data(), room);
}

TEST(ParticleSystemUnseenTest, LivesAndDiesAsWhenDrawn) {
    // Nobody looking (a headless run) skips the particles' motion, not their ages: whoever
    // waits for an effect to end sees it end on the same frame.
    struct World {
        // Declared before the pointer into it, and each World has its own, so the two runs share
        // no scene or clock.
        Runtime runtime;
        ParticleSystem* ps = nullptr;
        explicit World(bool drawing) {
            WindowSettings window;
            window.headless = true;
            window.context = false;
            runtime.AddSystem<Renderer>(runtime, window).SetDrawing(drawing);
            ps = &runtime.Scenes().CreateScene("Test").CreateObject("Particles").AddComponent<ParticleSystem>();
            ps->main.looping = false;
            ps->main.duration = 1;
            // Random lifetimes make the comparison strict: both worlds must draw the same numbers
            // in the same order, even where motion is skipped.
            ps->main.startLifetime = {0.2f, 1.5f};
            ps->main.simulationSpace = SimulationSpace::World;
            ps->emission.rateOverTime = 40;
            ps->emission.bursts = {{0.3f, 25, 2, 0.25f}};
        }
    };
    World drawn(true), unseen(false);
    int frames = 0;
    // The effect emits for 1 s and its last particle lives at most 1.5 s more, so it should end
    // near frame 150. The limit of 600 keeps a system that never ends from hanging the loop.
    for (; frames < 600 && drawn.ps->IsAlive(); ++frames) {
        drawn.runtime.Frame(1.0 / 60);
        unseen.runtime.Frame(1.0 / 60);
        ASSERT_EQ(unseen.ps->ParticleCount(), drawn.ps->ParticleCount()) << "frame " << frames;
        ASSERT_EQ(unseen.ps->IsAlive(), drawn.ps->IsAlive()) << "frame " << frames;
    }
    EXPECT_GT(frames, 60);
    EXPECT_LT(frames, 600) << "a one-shot effect ends";
}

} // namespace
} // namespace Engine
