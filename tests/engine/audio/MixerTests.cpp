/*
 * Checks the volume arithmetic on its own, with no runtime or device. The first test converts
 * linear gains to decibels and back, including values out of range. The second sets volumes by
 * name and reads the result as the gain of each group.
 */
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Engine::AudioMixer;

TEST(AudioMixer, DecibelsFromLinearAndBack) {
    struct Case {
        float linear, decibels, back;
    };
    // Decibels are 20 * log10(linear), so 0.5 gives -6.0206. Values above 1 stop at 0 dB, and
    // 0.0001 lands on the -80 floor, which reads back as exactly 0.
    const Case cases[] = {
        {1.0f, 0.0f, 1.0f},      {0.5f, -6.0206f, 0.5f},
        {0.1f, -20.0f, 0.1f},    {0.001f, -60.0f, 0.001f},
        {0.0001f, -80.0f, 0.0f}, {0.00001f, -80.0f, 0.0f},
        {0.0f, -80.0f, 0.0f},    {-1.0f, -80.0f, 0.0f},
        {2.0f, 0.0f, 1.0f},      {std::numeric_limits<float>::quiet_NaN(), -80.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linear);
        const float db = AudioMixer::LinearToDecibels(c.linear);
        EXPECT_NEAR(db, c.decibels, 1e-3f);
        EXPECT_NEAR(AudioMixer::DecibelsToLinear(db), c.back, 1e-5f);
    }
    EXPECT_EQ(AudioMixer::DecibelsToLinear(-120.0f), 0.0f);
    EXPECT_NEAR(AudioMixer::DecibelsToLinear(6.0206f), 2.0f, 1e-3f);
}

TEST(AudioMixer, ExposedParametersDriveGroupGains) {
    AudioMixer mixer;
    EXPECT_TRUE(mixer.SetFloat("MasterVolume", -6.0206f));
    EXPECT_TRUE(mixer.SetFloat("MusicVolume", -6.0206f));
    // Music multiplies its own 0.5 by the master's 0.5, while Sfx has only the master's.
    EXPECT_NEAR(mixer.Music().EffectiveGain(), 0.25f, 1e-4f);
    EXPECT_NEAR(mixer.Sfx().EffectiveGain(), 0.5f, 1e-4f);

    EXPECT_TRUE(mixer.SetFloat("SFXVolume", -200.0f)); // clamped to silence
    float db = 0;
    EXPECT_TRUE(mixer.GetFloat("SFXVolume", db));
    EXPECT_EQ(db, AudioMixer::SilenceDecibels);
    EXPECT_EQ(mixer.Sfx().EffectiveGain(), 0.0f);

    EXPECT_FALSE(mixer.SetFloat("AmbientVolume", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(mixer.SetFloat("master_volume", 0.0f));
    EXPECT_FALSE(mixer.GetFloat("nope", db));
    EXPECT_EQ(mixer.FindGroup("Ambient"), &mixer.Ambient());
    EXPECT_EQ(mixer.FindGroup("ambient"), nullptr);
}
