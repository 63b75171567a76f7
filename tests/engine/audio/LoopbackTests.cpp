// What the mixer produces, rendered through OpenAL's loopback device.
#include "AudioTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/SynthSounds.h"

#include <gtest/gtest.h>

using namespace AudioTest;
using Engine::Vector3;

namespace {

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!world.system->IsAudible()) GTEST_SKIP() << "no OpenAL loopback device";
    }
    // Level of a positional source straight ahead at the given distance, min 2 m, max 10 m.
    float LevelAt(float distance, float blend = 1.0f) {
        auto& s = world.AddSource({0, 0, distance}, tone);
        s.SetSpatialBlend(blend);
        s.SetMinDistance(2);
        s.SetMaxDistance(10);
        s.Play();
        world.runtime.Frame(1.0 / 60);
        const float level = world.Measure().Total();
        s.Stop();
        return level;
    }

    AudioWorld world;
    std::shared_ptr<Engine::AudioClip> tone = Sine(440, 1.0f);
};

int ZeroCrossings(const std::vector<float>& stereo) {
    int count = 0;
    for (std::size_t i = 2; i < stereo.size(); i += 2)
        if ((stereo[i - 2] < 0) != (stereo[i] < 0)) ++count;
    return count;
}

} // namespace

TEST_F(LoopbackTest, LinearRolloffAtMinimumMiddleAndMaximumDistance) {
    const float full = LevelAt(0.5f);
    ASSERT_GT(full, 0.05f);
    struct Case {
        float distance, blend, ratio;
    };
    const Case cases[] = {{2.0f, 1, 1.0f},  {6.0f, 1, 0.5f},  {8.0f, 1, 0.25f},   {10.0f, 1, 0.0f},
                          {30.0f, 1, 0.0f}, {10.0f, 0, 1.0f}, {6.0f, 0.5f, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " blend " << c.blend);
        EXPECT_NEAR(LevelAt(c.distance, c.blend) / full, c.ratio, 0.03f);
    }
}

TEST_F(LoopbackTest, StereoPanAndPositionPickTheSide) {
    auto& s = world.AddSource({0, 0, 0}, tone);
    s.Play();
    struct Case {
        float pan;
        Vector3 position;
        float blend;
        int side; // -1 left louder, 0 even, 1 right louder
    };
    const Case cases[] = {{-1, {0, 0, 0}, 0, -1}, {1, {0, 0, 0}, 0, 1},   {0, {0, 0, 0}, 0, 0},
                          {0, {5, 0, 0}, 1, 1},   {0, {-5, 0, 0}, 1, -1}, {0, {0, 0, 5}, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pan " << c.pan << " x " << c.position.x);
        s.SetStereoPan(c.pan);
        s.SetSpatialBlend(c.blend);
        s.SetMaxDistance(100);
        s.GetTransform().SetPosition(c.position);
        world.runtime.Frame(1.0 / 60);
        const Levels l = world.Measure();
        if (c.side == 0) EXPECT_NEAR(l.left, l.right, 0.02f);
        else EXPECT_GT(c.side < 0 ? l.left : l.right, 3 * (c.side < 0 ? l.right : l.left));
    }
}

TEST_F(LoopbackTest, ListenerTurnsWithTheCamera) {
    auto& s = world.AddSource({5, 0, 0}, tone);
    s.SetSpatialBlend(1);
    s.SetMaxDistance(100);
    s.Play();
    // Turned to face +x, the source is straight ahead: both ears hear it alike.
    world.listener->GetTransform().SetRotation(Engine::Math::LookRotation({1, 0, 0}));
    world.runtime.Frame(1.0 / 60);
    const Levels l = world.Measure();
    EXPECT_NEAR(l.left, l.right, 0.02f);
}

TEST_F(LoopbackTest, MixerGroupsScaleTheirSources) {
    auto& sfx = world.AddSource({0, 0, 0}, tone);
    sfx.SetOutputGroup(&world.system->Mixer().Sfx());
    sfx.Play();
    world.runtime.Frame(1.0 / 60);
    const float full = world.Measure().Total();

    world.system->Mixer().SetFloat("SFXVolume", -6.0206f);
    world.runtime.Frame(1.0 / 60);
    EXPECT_NEAR(world.Measure().Total() / full, 0.5f, 0.03f);

    world.system->Mixer().SetFloat("SFXVolume", 0);
    world.system->Mixer().SetFloat("MasterVolume", -80);
    world.runtime.Frame(1.0 / 60);
    EXPECT_LT(world.Measure().Total(), 1e-4f);

    // Music has its own group: silencing it leaves the effects alone.
    world.system->Mixer().SetFloat("MasterVolume", 0);
    world.system->Mixer().SetFloat("MusicVolume", -80);
    world.runtime.Frame(1.0 / 60);
    EXPECT_NEAR(world.Measure().Total() / full, 1.0f, 0.03f);
}

TEST_F(LoopbackTest, PitchScalesFrequencyAndPlaybackClock) {
    auto& s = world.AddSource({0, 0, 0}, tone);
    s.Play();
    world.runtime.Frame(1.0 / 60);
    world.Measure(22050);
    const int normal = ZeroCrossings(world.samples);
    s.SetPitch(2);
    world.runtime.Frame(1.0 / 60);
    world.Measure(22050);
    EXPECT_NEAR(static_cast<float>(ZeroCrossings(world.samples)) / static_cast<float>(normal), 2.0f, 0.05f);

    // The source's own clock runs at the pitch too: a half-second clip at pitch 2 ends in a quarter.
    auto& shortOne = world.AddSource({0, 0, 0}, Sine(440, 0.5f));
    shortOne.SetLoop(false);
    shortOne.SetPitch(2);
    shortOne.Play();
    for (int i = 0; i < 14; ++i) world.runtime.Frame(1.0 / 60);
    EXPECT_TRUE(shortOne.IsPlaying());
    for (int i = 0; i < 3; ++i) world.runtime.Frame(1.0 / 60);
    EXPECT_FALSE(shortOne.IsPlaying());
}

TEST_F(LoopbackTest, DopplerRaisesThePitchOfAnApproachingSource) {
    auto& s = world.AddSource({0, 0, 20}, tone);
    s.SetSpatialBlend(1);
    s.SetMaxDistance(100);
    s.SetDopplerLevel(0);
    s.Play();
    world.runtime.Frame(1.0 / 60);
    world.Measure(22050);
    const int still = ZeroCrossings(world.samples);

    // A tenth of the speed of sound towards the listener: 343.3 / (343.3 - 34.33) = 1.111.
    s.SetDopplerLevel(1);
    s.GetTransform().SetPosition({0, 0, 20 - 34.33f / 60});
    world.runtime.Frame(1.0 / 60);
    world.Measure(22050);
    EXPECT_NEAR(static_cast<float>(ZeroCrossings(world.samples)) / static_cast<float>(still), 1.111f, 0.02f);
}

TEST_F(LoopbackTest, AMadeSoundLivesOnlyInTheDeviceOnceHeardAndIsMadeAlikeIfAskedAgain) {
    auto clip = Engine::SynthSounds::Make("chime");
    ASSERT_TRUE(clip);
    const std::vector<float> made = Engine::SynthSounds::Make("chime")->Samples();
    auto& first = world.AddSource({0, 0, 1}, clip);
    first.Play();
    world.runtime.Frame(1.0 / 60);
    const float level = world.Measure(2048).Total();
    EXPECT_GT(level, 0.01f);
    // The device holds its copy; the clip's own samples went into it.
    EXPECT_FALSE(clip->HasSamples());
    first.Stop();
    // A second source of the same clip plays from the device's copy without making it again.
    auto& second = world.AddSource({0, 0, 1}, clip);
    second.Play();
    world.runtime.Frame(1.0 / 60);
    EXPECT_NEAR(world.Measure(2048).Total(), level, level * 0.2f);
    EXPECT_FALSE(clip->HasSamples());
    EXPECT_EQ(clip->Samples(), made);
    // A clip that cannot be made again keeps its samples.
    auto& third = world.AddSource({0, 0, 1}, tone);
    third.Play();
    world.runtime.Frame(1.0 / 60);
    EXPECT_TRUE(tone->HasSamples());
    EXPECT_EQ(tone->Samples().size(), tone->Frames());
}
