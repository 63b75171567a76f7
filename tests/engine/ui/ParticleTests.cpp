// Interface particles: bursts, steady emission, the cap, stopping with and without clearing,
// and one quad a particle in the mesh.
#include "engine/core/GameObject.h"
#include "engine/ui/UiParticleSystem.h"

#include "UiFixture.h"

#include <gtest/gtest.h>

namespace {

class UiParticles : public UiFixture {
protected:
    Engine::UiParticleSystem& Make() {
        auto& o = Child(PlainCanvas(), "Particles").GetGameObject();
        auto& p = o.AddComponent<Engine::UiParticleSystem>();
        // A fixed seed makes every run draw the same random values.
        p.SetSeed(3);
        return p;
    }
};

} // namespace

// With both lifetime values at 1, the counts can be worked out: 10 from the burst, 5 more after
// 0.25 s at 20 a second, and 10 in all by the 0.5 s duration, even though the second step runs on
// to 0.55 s. At 1.05 s only the burst has expired; by 1.65 s the last emitted ones have too.
TEST_F(UiParticles, ABurstFliesFallsAndFadesOutAndTheRateFillsInBetween) {
    auto& p = Make();
    p.settings.burstCount = 10;
    p.settings.emissionRate = 20;
    p.settings.duration = 0.5f;
    p.settings.lifetime = {1, 1};
    p.Play();
    EXPECT_EQ(p.ParticleCount(), 10u);
    p.Simulate(0.25f);
    EXPECT_EQ(p.ParticleCount(), 15u);
    p.Simulate(0.3f);
    EXPECT_FALSE(p.IsEmitting()) << "a one-shot stops emitting after its duration";
    EXPECT_EQ(p.ParticleCount(), 20u);
    p.Simulate(0.5f);
    EXPECT_EQ(p.ParticleCount(), 10u) << "the burst's particles have lived their second";
    p.Simulate(0.6f);
    EXPECT_FALSE(p.IsAlive());
}

TEST_F(UiParticles, TheCapHoldsAndStoppingClearsOrLetsThemLiveOut) {
    auto& p = Make();
    p.settings.maxParticles = 8;
    p.settings.burstCount = 20;
    p.settings.emissionRate = 100;
    p.settings.loop = true;
    p.settings.lifetime = {2, 2};
    p.Play();
    // The burst of 20 is cut to the cap of 8, and the 50 that half a second of emission would add
    // find no room.
    EXPECT_EQ(p.ParticleCount(), 8u);
    p.Simulate(0.5f);
    EXPECT_EQ(p.ParticleCount(), 8u);
    EXPECT_TRUE(p.IsEmitting()) << "a loop keeps going";
    ui.Refresh();
    EXPECT_EQ(p.Mesh(1).Vertices().size(), 8u * 4);
    p.Stop();
    // The particles are now 1.5 s old, still short of their 2 s.
    p.Simulate(1.0f);
    EXPECT_EQ(p.ParticleCount(), 8u) << "stopped without clearing: they live out";
    p.Stop(true);
    EXPECT_EQ(p.ParticleCount(), 0u);
    p.Play();
    // Hiding clears the particles at once, with no Simulate step in between.
    p.GetGameObject().SetActive(false);
    EXPECT_EQ(p.ParticleCount(), 0u) << "hidden, nothing is left in the air";
}
