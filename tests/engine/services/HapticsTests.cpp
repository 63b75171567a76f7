/*
 * Drives the haptic devices through the calls a game would make and checks what comes out. The
 * recorder turns the calls into an ordered event list, so the first test makes one of nearly every
 * kind of call and compares the whole list at once. The rumble device is used with no gamepad,
 * where its calls must simply return, and its static mapping from presets and frequency to two
 * motor strengths is checked as plain arithmetic.
 */
#include "engine/services/HapticRecorder.h"
#include "engine/services/HapticRumble.h"

#include <gtest/gtest.h>

using Engine::HapticPreset;
using Engine::HapticRecorder;
using Kind = Engine::HapticRecorder::Kind;

TEST(Haptics, RecorderKeepsTapsWithTheirTypes) {
    auto device = Engine::CreateHapticDevice(true);
    auto& recorder = dynamic_cast<HapticRecorder&>(*device);
    device->PlayPreset(HapticPreset::Selection);
    device->PlayPreset(HapticPreset::LightImpact);
    device->PlayPreset(HapticPreset::RigidImpact);
    // Out-of-range values are clamped before they are recorded: the 2.0 here is expected as 1.0,
    // and the amplitude of -1 below as 0.0.
    device->PlayEmphasis(0.4f, 2.0f);
    device->SetFallbackPreset(HapticPreset::LightImpact);
    device->PlayConstant(0.5f, 0.25f, 1.5f);
    device->SetConstantAmplitude(-1);
    device->SetConstantFrequency(0.75f);
    device->Stop();
    const std::vector<HapticRecorder::Event> expected = {
        {Kind::Preset, HapticPreset::Selection},
        {Kind::Preset, HapticPreset::LightImpact},
        {Kind::Preset, HapticPreset::RigidImpact},
        {Kind::Emphasis, HapticPreset::Selection, 0.4f, 1.0f},
        {Kind::Fallback, HapticPreset::LightImpact},
        {Kind::Constant, HapticPreset::Selection, 0.5f, 0.25f, 1.5f},
        {Kind::Amplitude, HapticPreset::Selection, 0.0f},
        {Kind::Frequency, HapticPreset::Selection, 0.0f, 0.75f},
        {Kind::Stop},
    };
    EXPECT_EQ(recorder.Events(), expected);
    EXPECT_EQ(recorder.Count(Kind::Preset), 3u);

    recorder.SetCapabilities({true, false, false, false});
    EXPECT_FALSE(device->Capabilities().emphasis);
}

TEST(Haptics, RumbleWithoutAGamepadFeelsNothingAndSaysSo) {
    Engine::HapticRumble rumble;
    const auto caps = rumble.Capabilities();
    EXPECT_FALSE(caps.presets || caps.emphasis || caps.amplitudeControl || caps.frequencyControl);
    rumble.PlayPreset(HapticPreset::HeavyImpact);
    rumble.PlayConstant(1, 1, 0.5f);
    rumble.SetConstantAmplitude(0.2f);
    rumble.Stop();

    // Stronger presets shake harder and longer; frequency moves weight to the fast motor.
    float last = 0;
    for (auto p : {HapticPreset::Selection, HapticPreset::LightImpact, HapticPreset::MediumImpact, HapticPreset::HeavyImpact}) {
        const auto pattern = Engine::HapticRumble::PresetPattern(p);
        // The comparison is strict, so two neighbouring presets with the same combined strength
        // would fail.
        EXPECT_GT(pattern.low + pattern.high, last);
        last = pattern.low + pattern.high;
    }
    // At frequency 0 the whole 0.8 goes to the low motor; at 1 it goes to the high one and the low
    // gets nothing.
    const auto low = Engine::HapticRumble::Blend(0.8f, 0, 100), high = Engine::HapticRumble::Blend(0.8f, 1, 100);
    EXPECT_FLOAT_EQ(low.low, 0.8f);
    EXPECT_FLOAT_EQ(high.high, 0.8f);
    EXPECT_FLOAT_EQ(high.low, 0.0f);
}
