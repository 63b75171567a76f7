/*
 * Drives particle components through small scenes built in code and reads the results back from
 * the particle systems they control. The components get their settings from plain fields or
 * factory lambdas and are then moved on by method calls, frames or events. Systems made by
 * MakeSystem start silent, so one found playing was started by the component under test. The
 * multiplier tests share a fixture, made anew for each test, whose effect stays inactive until its
 * settings are complete. Where factories build the systems, one frame has to run before there is
 * anything to check.
 */
#include "game/world/AdaptiveSnowParticles.h"
#include "game/world/CameraParticleController.h"
#include "game/world/MultiplierParticleEffect.h"
#include "game/world/PlayerParticlesController.h"
#include "game/world/PlayerParticlesView.h"
#include "game/world/TrailCleaner.h"
#include "game/world/WorldTestSupport.h"

#include "game/shell/events/EventBus.h"

#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Frostmere {
namespace {

using Engine::ParticleSystem;

// Leaves the new system stopped and with play-on-awake off, so it also stays silent when an
// inactive parent is activated later. The scene owns the system; the reference lasts as long as
// its object.
Engine::ParticleSystem& MakeSystem(Engine::GameObject& parent, const char* name) {
    auto& system = parent.CreateChild(name).AddComponent<ParticleSystem>();
    system.main.playOnAwake = false;
    system.Stop(true); // it woke before the flag was set
    return system;
}

class MultiplierFixture : public ::testing::Test {
protected:
    MultiplierFixture() {
        _root = &_world.scene.CreateObject("Effect");
        // Kept inactive so that the effect is first enabled when its particle list and burst roots
        // are complete. A test can then also set a level before that.
        _root->SetActive(false);
        _effect = &_root->AddComponent<MultiplierParticleEffect>();
        _glow = &MakeSystem(*_root, "Glow");
        // Size 1 and rate 10 are the authored look. There are no settings for level 1, which
        // therefore shows these values.
        _glow->main.startSize = 1.0f;
        _glow->emission.rateOverTime = 10;
        MultiplierParticleEffect::ParticleSettings settings;
        settings.Particle = _glow;
        // The leading flag says whether a level overrides that property. X2 and X3 change the rate
        // alone, X4 also size and colour.
        settings.X2.Emission = {true, 20};
        settings.X3.Emission = {true, 30};
        settings.X4.Emission = {true, 40};
        settings.X4.Size = {true, 3, 3};
        settings.X4.StartColor = {true, {1, 0.5f, 0, 1}};
        _effect->particles.push_back(settings);
        _burstRoot = &_world.scene.CreateObject("Burst");
        _burstA = &MakeSystem(*_burstRoot, "A");
        _burstB = &MakeSystem(*_burstRoot, "B");
        _effect->increaseEffects.emplace_back(_burstRoot);
        // A system under another effect belongs to that one.
        auto& nested = _burstRoot->CreateChild("Nested");
        // Disabled, the nested effect does nothing of its own, yet it still marks the systems
        // below it as belonging to another effect.
        nested.AddComponent<MultiplierParticleEffect>().SetEnabled(false);
        _foreign = &MakeSystem(nested, "Foreign");
    }

    Testing::WorldRuntime _world;
    Engine::GameObject* _root = nullptr;
    Engine::GameObject* _burstRoot = nullptr;
    MultiplierParticleEffect* _effect = nullptr;
    ParticleSystem* _glow = nullptr;
    ParticleSystem* _burstA = nullptr;
    ParticleSystem* _burstB = nullptr;
    ParticleSystem* _foreign = nullptr;
};

TEST_F(MultiplierFixture, LevelsPickTheirSettingsAndDisablingGivesTheAuthoredLookBack) {
    _effect->SetMultiplier(3, false);
    EXPECT_EQ(_effect->Multiplier(), 3);
    EXPECT_EQ(_glow->emission.rateOverTime, 10.0f) << "an inactive effect only stores the level";

    _root->SetActive(true);
    EXPECT_EQ(_glow->emission.rateOverTime, 30.0f) << "applied when next enabled";
    EXPECT_TRUE(_glow->IsPlaying());
    // Stored level and look are limited differently: 0 and -4 are stored as 1, while 5 and 99 are
    // stored as given and shown with the X4 settings. The last row steps from 99 back to 1 and
    // must bring the authored rate back.
    const struct {
        int set, stored;
        float rate;
    } cases[] = {{0, 1, 10}, {-4, 1, 10}, {2, 2, 20}, {4, 4, 40}, {5, 5, 40}, {99, 99, 40}, {1, 1, 10}};
    for (const auto& c : cases) {
        _effect->SetMultiplier(c.set, false);
        EXPECT_EQ(_effect->Multiplier(), c.stored) << c.set;
        EXPECT_EQ(_glow->emission.rateOverTime, c.rate) << c.set;
    }
    _effect->SetMultiplier(5, false);
    EXPECT_EQ(_glow->main.startSize.min, 3.0f);
    EXPECT_EQ(_glow->main.startColor.min, Engine::Color(1, 0.5f, 0, 1));

    _root->SetActive(false);
    EXPECT_EQ(_glow->emission.rateOverTime, 10.0f);
    EXPECT_EQ(_glow->main.startSize.min, 1.0f);
    EXPECT_EQ(_glow->main.startColor.min, Engine::Color());
    EXPECT_EQ(_effect->AppliedMultiplier(), -1);
}

TEST_F(MultiplierFixture, BurstOnlyWhenTheLevelRisesWithAnimation) {
    _root->SetActive(true);
    _effect->SetMultiplier(2, false);
    EXPECT_FALSE(_burstA->IsPlaying()) << "burst systems wait for a rise";
    EXPECT_EQ(_effect->UpgradeCount(), 0);

    _effect->SetMultiplier(3, true);
    EXPECT_EQ(_effect->UpgradeCount(), 1);
    EXPECT_TRUE(_burstA->IsPlaying());
    EXPECT_TRUE(_burstB->IsPlaying());
    EXPECT_FALSE(_foreign->IsPlaying()) << "a system under another effect is never touched";

    _effect->SetMultiplier(2, true);
    _effect->Decrease();
    _effect->SetMultiplier(1, true);
    EXPECT_EQ(_effect->UpgradeCount(), 1) << "lowering plays no burst";

    _effect->Increase();
    EXPECT_EQ(_effect->Multiplier(), 2);
    EXPECT_EQ(_effect->UpgradeCount(), 2);

    _burstRoot->SetActive(false);
    _effect->Increase();
    EXPECT_EQ(_effect->UpgradeCount(), 2) << "no active burst root, nothing restarted";

    _burstRoot->SetActive(true);
    // The level is 3 here, raised while the burst root was inactive. Rounding 2.5 to 2 lowers it
    // and plays nothing; 3.5 then goes to 4, a rise, which makes the third burst.
    _effect->SetFromSlider(2.5f);
    EXPECT_EQ(_effect->Multiplier(), 2) << "half to even";
    _effect->SetFromSlider(3.5f);
    EXPECT_EQ(_effect->Multiplier(), 4);
    EXPECT_EQ(_effect->UpgradeCount(), 3);
}

TEST(AdaptiveSnowParticles, LifetimeShortensWithSpeedAndNeverTurnsNaN) {
    Testing::WorldRuntime world;
    auto& rig = world.scene.CreateObject("Rig");
    auto& snow = rig.CreateChild("Snow");
    snow.AddComponent<ParticleSystem>();
    auto& adaptive = snow.AddComponent<AdaptiveSnowParticles>();
    adaptive._threshold = 0.2f;
    adaptive.SetTarget(&rig);
    for (int i = 0; i < 20; ++i) {
        rig.GetTransform().Translate({0, 0, 0.5f});
        world.Frames(1);
    }
    EXPECT_EQ(adaptive.Speed(), 0.25f) << "a new component has no divisor: fast means shortest";
    EXPECT_EQ(snow.GetComponent<ParticleSystem>()->main.startLifetime.min, 0.25f);
    EXPECT_NEAR(snow.GetTransform().LocalPosition().z, 15.005f, 1e-4f);

    adaptive._f = 1;
    // 0.5 is 0.3 above the threshold of 0.2, and 1.75 is the span between the longest lifetime, 2,
    // and the shortest, 0.25: 2 - 0.525 = 1.475. At 0.1, below the threshold, the full 2 remains.
    EXPECT_NEAR(adaptive.LifetimeFor(0.5f), 2 - 1.75f * 0.3f, 1e-5f);
    EXPECT_EQ(adaptive.LifetimeFor(0.1f), 2.0f);
    adaptive._f = 0;
    EXPECT_EQ(adaptive.LifetimeFor(0.1f), 2.0f) << "at rest the full lifetime, even without a divisor";
}

TEST(PlayerParticles, SprayFollowsGroundedAndEmitFlags) {
    Testing::WorldRuntime world;
    auto& sled = world.scene.CreateObject("Sled");
    auto& controller = sled.AddComponent<PlayerParticlesController>();
    ParticleSystem* friction[2] = {};
    ParticleSystem* glide[2] = {};
    // type is captured by value because the controller calls these factories in a later frame,
    // after the loop variable is gone. The other captures are locals that outlive that call.
    for (int type = 0; type < 2; ++type)
        controller._environments.push_back(
            {static_cast<EnvironmentType>(type), [&, type](Engine::GameObject& parent) -> Engine::GameObject& {
                 auto& copy = parent.CreateChild("Spray");
                 auto& view = copy.AddComponent<PlayerParticlesView>();
                 friction[type] = &MakeSystem(copy, "Friction");
                 glide[type] = &MakeSystem(copy, "Glide");
                 view._frictionParticles.emplace_back(friction[type]);
                 view._noFrictionParticles.emplace_back(glide[type]);
                 return copy;
             }});
    controller.SetEnvironment(EnvironmentType::Grass); // before the sets exist: only remembered
    world.Frames(1);
    // Friction spray follows the emit flag even in the air. Glide spray needs ground contact and
    // no emit flag, so the two do not play together.
    const struct {
        bool grounded, emit, friction, glide;
    } cases[] = {
        {true, false, false, true},
        {true, true, true, false},
        {false, false, false, false},
        {false, true, true, false},
    };
    for (const auto& c : cases) {
        controller.SetGrounded(c.grounded);
        controller.SetEmit(c.emit);
        EXPECT_EQ(friction[1]->IsPlaying(), c.friction) << c.grounded << c.emit;
        EXPECT_EQ(glide[1]->IsPlaying(), c.glide) << c.grounded << c.emit;
        EXPECT_FALSE(friction[0]->IsPlaying() || glide[0]->IsPlaying()) << "only the active environment sprays";
    }
    controller.SetGrounded(true);
    controller.SetEmit(true);
    // The flags are not set again: the new environment has to take over the current state, and the
    // old one has to stop.
    controller.SetEnvironment(EnvironmentType::Snow);
    EXPECT_TRUE(friction[0]->IsPlaying());
    EXPECT_FALSE(friction[1]->IsPlaying());
}

TEST(CameraParticles, EnvironmentEventsShowOneSet) {
    Testing::WorldRuntime world;
    auto& rig = world.scene.CreateObject("Rig");
    auto& controller = rig.AddComponent<CameraParticleController>();
    ParticleSystem* snow = nullptr;
    controller._environments.push_back({EnvironmentType::Snow, [&](Engine::GameObject& parent) -> Engine::GameObject& {
                                            auto& copy = parent.CreateChild("Snowfall");
                                            snow = &MakeSystem(copy, "Flakes");
                                            return copy;
                                        }});
    world.Frames(1);
    ASSERT_NE(snow, nullptr);
    EXPECT_TRUE(snow->GetGameObject().ActiveSelf());
    EventBus<EnvironmentChangedEvent>::Raise(EnvironmentChangedEvent(EnvironmentType::Grass));
    EXPECT_FALSE(snow->GetGameObject().ActiveSelf()) << "grass has no set: every set hidden";
    EventBus<EnvironmentChangedEvent>::Raise(EnvironmentChangedEvent(EnvironmentType::Snow));
    EXPECT_TRUE(snow->GetGameObject().ActiveSelf());
}

TEST(TrailCleaner, ClearsAndTogglesItsTrail) {
    Testing::WorldRuntime world;
    auto& trail = world.scene.CreateObject("Trail");
    auto& cleaner = trail.AddComponent<TrailCleaner>();
    cleaner.Clear(); // no system yet: nothing happens
    // Added after the cleaner, so the cleaner has to find the system when it is called, not once
    // at its creation.
    auto& system = trail.AddComponent<ParticleSystem>();
    system.Play();
    system.Emit(5);
    cleaner.Clear();
    EXPECT_EQ(system.ParticleCount(), 0u);
    cleaner.SetEmission(false);
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_FALSE(system.emission.enabled);
    cleaner.SetEmission(true);
    EXPECT_TRUE(system.IsPlaying());
}

} // namespace
} // namespace Frostmere
