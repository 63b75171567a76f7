/*
 * Runs the haptic service against a recording device and a hand-moved clock, so the tests can
 * count what would have been felt. Requests pass the settings switch, the spacing rule and the
 * check for a running vibration before they show up in the recorder. Single taps read the clock in
 * the fixture, while vibrations and pulse trains progress as the runtime's frames advance. A test
 * that needs both to move together therefore steps frames, and one that only spaces taps changes
 * the clock alone.
 */
#include "game/shell/events/EventBus.h"
#include "game/shell/haptics/ContinuousHaptic.h"
#include "game/shell/haptics/HapticFeedback.h"
#include "game/shell/haptics/IContinuousHaptic.h"
#include "game/shell/settings/Settings.h"

#include "engine/core/Runtime.h"
#include "engine/services/HapticRecorder.h"
#include "engine/tween/TweenManager.h"

#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using Kind = Engine::HapticRecorder::Kind;
using Haptic::HapticType;

namespace {

// Member order matters: members are destroyed in reverse, so the haptics go first, while the
// device, tweens and clock they were given still exist.
class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::SetEnvironment({});
        Settings::Init(); // haptics on for a fresh install
    }
    // A tap can be recorded as a preset or as an emphasis, so both kinds are added up; constant
    // vibrations and stops are left out.
    std::size_t Taps() const { return device.Count(Kind::Preset) + device.Count(Kind::Emphasis); }
    void Frames(int count, double dt = 0.02) {
        for (int i = 0; i < count; ++i) {
            // The spacing clock and the runtime are separate, so both move by the same step here
            // to stay in line.
            now += dt;
            runtime.Frame(dt);
        }
    }

    ShellTest::ServicesReset reset;
    ShellTest::TempStorage storage;
    Engine::Runtime runtime;
    Engine::TweenManager& tweens = runtime.AddSystem<Engine::TweenManager>(runtime);
    Engine::HapticRecorder device;
    double now = 10;
    // The clock is a lambda over this fixture, so a test moves time just by changing now.
    HapticFeedback haptics{{&device, &tweens, [this] { return now; }}};
};

TEST_F(HapticsTest, TapsAreSpacedByAQuarterOfATenthOfASecond) {
    haptics.Light();
    now += 0.024;
    haptics.Heavy(); // too soon: dropped
    EXPECT_EQ(Taps(), 1u);
    // This is 0.0255 s after the first tap but 0.0015 s after the dropped one. That it plays shows
    // that the gap is measured from the last accepted tap and that a dropped request does not
    // restart it.
    now += 0.0015;
    haptics.Heavy();
    ASSERT_EQ(Taps(), 2u);
    EXPECT_EQ(device.Events()[0].preset, Engine::HapticPreset::Selection);
    EXPECT_EQ(device.Events()[1].preset, Engine::HapticPreset::RigidImpact);

    // Play(None) plays nothing but still takes the slot.
    now += 1;
    haptics.Play(HapticType::None);
    now += 0.01;
    haptics.Medium();
    EXPECT_EQ(Taps(), 2u);
}

TEST_F(HapticsTest, EmphasisKeepsTheSpacingClockOnlyWhenTheDeviceHasIt) {
    haptics.PlayEmphasis(0.5f, 0.5f);
    haptics.Light(); // the emphasis tap did not take the slot
    EXPECT_EQ(device.Count(Kind::Emphasis), 1u);
    EXPECT_EQ(device.Count(Kind::Preset), 1u);

    // The device now lacks emphasis taps, which forces the fallback path in PlayEmphasis.
    device.SetCapabilities({true, false, false, false});
    now += 1;
    haptics.PlayEmphasis(0.5f, 0.5f); // a light tap instead, which does take the slot
    haptics.Light();
    EXPECT_EQ(device.Count(Kind::Emphasis), 1u);
    EXPECT_EQ(device.Count(Kind::Preset), 2u);
}

TEST_F(HapticsTest, NoTapInterruptsTheContinuousVibrationWhichEndsInRealTime) {
    auto& continuous = haptics.Continuous();
    continuous.SetAmplitude(2); // clamped
    continuous.Play(0.5f);
    EXPECT_TRUE(continuous.IsPlaying());
    const auto constant = device.Events().back();
    EXPECT_EQ(constant.kind, Kind::Constant);
    EXPECT_EQ(constant.amplitude, 1.0f);
    haptics.Light();
    EXPECT_EQ(Taps(), 0u);

    runtime.GetTime().SetTimeScale(0); // paused game: the vibration still ends
    // Thirty frames of 0.02 s make 0.6 s, past the 0.5 s vibration, though scaled time has not
    // moved at all.
    Frames(30);
    EXPECT_FALSE(continuous.IsPlaying());
    haptics.Light();
    EXPECT_EQ(Taps(), 1u);
}

TEST_F(HapticsTest, TheOffSwitchSilencesEverythingButStopStillWorks) {
    Settings::SetHaptic(false);
    haptics.Heavy();
    haptics.PlayEmphasis(1, 1);
    haptics.Continuous().Play(1);
    Haptic::ContinuousHaptic pulses(haptics, 0.5f, 0.1f);
    pulses.Play();
    EXPECT_TRUE(device.Events().empty());
    EXPECT_FALSE(pulses.IsPlaying());
    EXPECT_FALSE(haptics.Continuous().IsPlaying());

    // Stop reaches the device with haptics switched off and nothing playing, so a vibration can be
    // ended after the player turns the setting off.
    haptics.Continuous().Stop();
    EXPECT_EQ(device.Count(Kind::Stop), 1u);
    Settings::SetHaptic(true);
    haptics.Heavy();
    EXPECT_EQ(Taps(), 1u);
}

TEST_F(HapticsTest, PulseTrainsCountTheirPulses) {
    Haptic::ContinuousHaptic counted(haptics, 0.5f, 0.1f);
    counted.Play();
    counted.Play(); // already pulsing: nothing
    // This runs for 1.2 s, well past the train's 0.5 s. At one pulse per 0.1 s that gives five,
    // and the second Play must not add more.
    Frames(60);
    EXPECT_EQ(device.Count(Kind::Constant), 5u);
    counted.Stop();

    device.Clear();
    Haptic::ContinuousHaptic endless(haptics);
    endless.Play();
    Frames(50); // one second: a pulse every step, give or take a frame
    EXPECT_GE(device.Count(Kind::Constant), 8u);
    endless.Stop();
    // The count is taken after Stop, so another second of frames shows whether a pulse was still
    // scheduled.
    const auto pulsed = device.Count(Kind::Constant);
    Frames(50);
    EXPECT_EQ(device.Count(Kind::Constant), pulsed);
}

TEST(HapticFeedbackTest, WithoutADeviceTapsAreSkippedAndTheContinuousIsAnError) {
    ShellTest::ServicesReset reset;
    HapticFeedback haptics({});
    try {
        haptics.Continuous();
        FAIL() << "expected an error";
    } catch (const std::logic_error& e) {
        // Asking for the continuous vibration needs a device and throws without one, whereas taps
        // and StopContinuous below return quietly.
        EXPECT_STREQ(e.what(), "Call Init() before using HapticFeedback.");
    }
    haptics.Light(); // skipped quietly
    haptics.StopContinuous();
}

// A control's tap reaches the haptics that listen, and only while they live.
TEST_F(HapticsTest, AControlsTapPlaysOnTheGamesHaptics) {
    EventBus<HapticTapEvent>::Raise(HapticTapEvent(HapticType::Heavy));
    EXPECT_EQ(Taps(), 1u);
    {
        // The second service listens to the same event and dies before the next Raise. Its
        // recorder is declared first so that it outlives the service.
        Engine::HapticRecorder other;
        HapticFeedback second{{&other, &tweens, [this] { return now; }}};
    }
    // Moves past the spacing gap, so the second tap is not dropped for coming too soon.
    now += 1;
    EventBus<HapticTapEvent>::Raise(HapticTapEvent(HapticType::Light));
    EXPECT_EQ(Taps(), 2u);
}

} // namespace
