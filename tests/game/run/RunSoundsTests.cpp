// The ride's sounds: the slide loops against speed and ice as the audio device mixes them, the
// surface swaps, the landing bursts, and when the take-off cheer plays.
#include "game/run/player/PlayerController.h"
#include "game/run/sounds/RiderCheer.h"
#include "game/run/sounds/SleddingSounds.h"
#include "game/shell/audio/AudioClipAsset.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"

#include "tests/engine/audio/AudioTestSupport.h"
#include "RunWorld.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using Frostmere::Player::Modules::PlayerAirSound;

namespace {

int ZeroCrossings(const std::vector<float>& stereo) {
    int count = 0;
    for (std::size_t i = 2; i < stereo.size(); i += 2)
        if ((stereo[i - 2] < 0) != (stereo[i] < 0)) ++count;
    return count;
}

class SlideLoopTest : public ::testing::Test {
protected:
    SlideLoopTest() {
        object = &world.scene->CreateObject("Sled");
        surface = &Loop(*object, 440);
        ice = &Loop(*object, 440);
        sounds = &object->AddComponent<SleddingSounds>();
        // Driven by hand: no ground checker or body here.
        sounds->SetEnabled(false);
    }
    static Engine::AudioSource& Loop(Engine::GameObject& o, float hz) {
        auto& source = o.AddComponent<Engine::AudioSource>();
        source.SetClip(AudioTest::Sine(hz, 1.0f));
        source.SetLoop(true);
        source.Play();
        return source;
    }
    // RMS and frequency of what the device mixes.
    std::pair<float, float> Hear() {
        world.runtime.Frame(1.0 / 60);
        const float level = world.Measure().Total();
        const float seconds = static_cast<float>(world.samples.size() / 2) / 44100.0f;
        return {level, static_cast<float>(ZeroCrossings(world.samples)) / 2.0f / seconds};
    }

    AudioTest::AudioWorld world;
    Engine::GameObject* object = nullptr;
    Engine::AudioSource* surface = nullptr;
    Engine::AudioSource* ice = nullptr;
    SleddingSounds* sounds = nullptr;
};

} // namespace

TEST_F(SlideLoopTest, PitchAndVolumeFollowSpeedThroughTheDevice) {
    // A reference: the loop alone at full volume and pitch 1.
    ice->SetVolume(0);
    surface->SetVolume(1);
    surface->SetPitch(1);
    const float full = Hear().first;
    ASSERT_GT(full, 0.05f);

    struct Case {
        float speed, pitch, volume;
    };
    // Pitch from 0.8 at rest to 1.4 at 100 m/s; volume speed / 50 up to 0.5.
    const Case cases[] = {{0, 0.8f, 0},     {10, 0.86f, 0.2f}, {25, 0.95f, 0.5f},
                          {50, 1.1f, 0.5f}, {100, 1.4f, 0.5f}, {140, 1.4f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed);
        sounds->UpdateLoops(true, c.speed, 0, 1.0f / 60);
        EXPECT_NEAR(surface->Pitch(), c.pitch, 1e-4f);
        EXPECT_NEAR(surface->Volume(), c.volume, 1e-4f);
        EXPECT_EQ(ice->Volume(), 0);
        const auto [level, hz] = Hear();
        EXPECT_NEAR(level / full, c.volume, 0.03f);
        if (c.volume > 0) {
            EXPECT_NEAR(hz, 440 * c.pitch, 440 * c.pitch * 0.03f);
        }
    }
    // Faster is higher: the shipped pitches are not flat.
    EXPECT_LT(sounds->Levels(10, 0).surfacePitch, sounds->Levels(60, 0).surfacePitch);
}

TEST_F(SlideLoopTest, IceTakesOverFromTheSurfaceLoopAndTheAirSilencesBoth) {
    sounds->UpdateLoops(true, 25, 1, 1.0f / 60);
    EXPECT_EQ(surface->Volume(), 0);
    EXPECT_NEAR(ice->Volume(), 0.5f * 0.75f, 1e-5f);
    // (pitch × 0.75)^1.5 for the ice loop.
    EXPECT_NEAR(ice->Pitch(), std::pow(0.95f * 0.75f, 1.5f), 1e-4f);
    EXPECT_GT(Hear().first, 0.02f);

    const SleddingSounds::LoopLevels half = sounds->Levels(25, 0.5f);
    EXPECT_NEAR(half.surfaceVolume, 0.25f, 1e-5f);
    EXPECT_NEAR(half.iceVolume, 0.25f * 0.75f, 1e-5f);

    for (int i = 0; i < 60; ++i) sounds->UpdateLoops(false, 25, 1, 1.0f / 60);
    EXPECT_LT(ice->Volume(), 0.001f);
    EXPECT_LT(Hear().first, 0.002f);
}

TEST_F(SlideLoopTest, ASurfaceChangeFadesTheLoopOutSwapsItsClipAndFadesItIn) {
    auto grassClip = AudioTest::Sine(300, 1.0f);
    EnvironmentSlideSound grass;
    grass.type = EnvironmentType::Grass;
    grass.surfaceClip = grassClip;
    grass.surfaceVolumeScale = 0.5f;
    sounds->_environments = {grass};
    const auto authored = surface->Clip();

    sounds->SetEnvironment(EnvironmentType::Grass);
    EXPECT_TRUE(sounds->SurfaceLoop()->Swapping());
    EXPECT_FALSE(sounds->IceLoop()->Swapping()); // no ice clip: the authored one stays
    sounds->UpdateLoops(true, 25, 0, 0.03f);
    EXPECT_NEAR(sounds->SurfaceLoop()->SwapFade(), 0.5f, 1e-5f);
    EXPECT_EQ(surface->Clip(), authored);
    sounds->UpdateLoops(true, 25, 0, 0.03f); // 0.06 s: half of the swap
    EXPECT_EQ(surface->Clip(), grassClip);
    EXPECT_NEAR(surface->Volume(), 0, 1e-5f);
    sounds->UpdateLoops(true, 25, 0, 0.06f);
    EXPECT_NEAR(surface->Volume(), 0.5f * 0.5f, 1e-5f);

    // The friction module repeats the surface every step: nothing happens.
    EventBus<EnvironmentChangedEvent>::Raise(EnvironmentChangedEvent(EnvironmentType::Grass));
    sounds->SetEnvironment(EnvironmentType::Grass);
    EXPECT_FALSE(sounds->SurfaceLoop()->Swapping());
    // Back to snow, which has no entry: the authored clip and scales return.
    sounds->SetEnvironment(EnvironmentType::Snow);
    for (int i = 0; i < 4; ++i) sounds->UpdateLoops(true, 25, 0, 0.03f);
    EXPECT_EQ(surface->Clip(), authored);
    EXPECT_NEAR(surface->Volume(), 0.5f, 1e-5f);
}

TEST_F(SlideLoopTest, LandingsAreScaledByImpactAndAttenuatedInABurst) {
    const Engine::Vector3 up(0, 1, 0);
    sounds->Land(up, {0, -2, 0}); // 1 after halving: the lower bound
    EXPECT_EQ(sounds->LastLandVolume(), 0);
    sounds->Land(up, {0, -22, 0});
    EXPECT_NEAR(sounds->LastLandVolume(), 1, 1e-5f);
    world.runtime.Frame(0.1);
    sounds->Land(up, {0, -22, 0});
    EXPECT_NEAR(sounds->LastLandVolume(), 0.5f, 1e-5f);
    world.runtime.Frame(0.2); // 0.3 s after the burst began
    sounds->Land(up, {0, -22, 0});
    EXPECT_NEAR(sounds->LastLandVolume(), 1, 1e-5f);
    sounds->Land(up, {0, 22, 0}); // moving away from the surface
    EXPECT_EQ(sounds->LastLandVolume(), 0);

    sounds->_minImpact = sounds->_maxImpact = 5;
    sounds->Land(up, {0, -40, 0});
    EXPECT_EQ(sounds->LastLandVolume(), 0);
}

namespace {

class AirSoundTest : public ::testing::Test {
protected:
    AirSoundTest() {
        air = world.run.player->GetGameObject().GetComponentInChildren<PlayerAirSound>(true);
        air->_airSounds = {&shortClip};
        air->_woohooSound = nullptr;
        air->_longSound = &longClip;
        world.Frames(2);
        world.run.player->Launch({0, 0, 1});
        world.Frames(1);
    }
    void Predict(float seconds) {
        air->predictOverride = [seconds] { return seconds; };
    }
    RunTesting::RunWorld world;
    PlayerAirSound* air = nullptr;
    static AudioClipAsset::Definition Named(const char* name) {
        AudioClipAsset::Definition d;
        d.name = name;
        return d;
    }
    AudioClipAsset shortClip{Named("short")};
    AudioClipAsset longClip{Named("long")};
};

} // namespace

TEST_F(AirSoundTest, LongFlightsCheerAfterADelayShortOnesNeverWithinTheCooldown) {
    ASSERT_NE(air, nullptr);
    ASSERT_FALSE(world.run.player->IsStopped());
    Predict(8);
    air->OnGroundLeave(false);
    EXPECT_TRUE(air->HasPendingStart());
    EXPECT_TRUE(air->IsPlaying());
    world.Frames(125); // past the longest delay
    EXPECT_FALSE(air->HasPendingStart());
    EXPECT_EQ(air->LastStarted(), &longClip);

    // Within the cooldown nothing starts; after it, a 1.5 s flight is too short.
    Predict(3);
    air->OnGroundLeave(false);
    EXPECT_FALSE(air->HasPendingStart());
    world.Frames(100);
    Predict(1.5f);
    const AudioClipAsset* before = air->LastStarted();
    air->OnGroundLeave(false);
    world.Frames(2);
    EXPECT_EQ(air->LastStarted(), before);
    EXPECT_FALSE(air->HasPendingStart());
}

TEST_F(AirSoundTest, ThreeSecondFlightsCheerAboutHalfTheTime) {
    // 3 s flights: about half of them cheer.
    Predict(3);
    air->_cooldown = -1;
    int cheers = 0;
    for (int i = 0; i < 200; ++i) {
        const int started = air->Starts();
        air->OnGroundLeave(false);
        if (air->Starts() > started) ++cheers;
    }
    EXPECT_GT(cheers, 60);
    EXPECT_LT(cheers, 140);
}

TEST_F(AirSoundTest, ACrashCancelsTheWaitingCheerAndSilencesUntilTheRestart) {
    Predict(9);
    air->OnGroundLeave(false);
    ASSERT_TRUE(air->HasPendingStart());
    EventBus<CrashStateChangedEvent>::Raise(CrashStateChangedEvent(true));
    EXPECT_FALSE(air->HasPendingStart());
    world.Frames(2);
    EXPECT_EQ(air->LastStarted(), nullptr);
    air->OnGroundLeave(false);
    EXPECT_FALSE(air->HasPendingStart());
    air->OnRestart();
    air->OnGroundLeave(false);
    EXPECT_TRUE(air->HasPendingStart());
    air->OnGroundLeave(true); // a silent take-off asks nothing
}
