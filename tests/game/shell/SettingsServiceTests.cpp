/*
 * Checks the static shell services: stored options and their notifications, the target frame rate,
 * the start-up hook groups, and the set-up that joins them. The settings tests hand a fake display
 * to Settings::SetEnvironment, call Settings::Init, and then look at the display's target or the
 * stored ints. The last test registers everything through ConfigureShellServices and runs the hook
 * groups in order, checking what each has brought up. These services are process-wide, so the
 * tests that use them hold a ServicesReset.
 */
#include "game/shell/audio/AudioManagerConfig.h"
#include "game/shell/settings/AssetCatalogConfig.h"
#include "game/shell/settings/Settings.h"
#include "game/shell/settings/ShellServicesSetup.h"
#include "game/shell/settings/StartupHooks.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/utility/MetricSystemUtility.h"

#include "engine/audio/AudioInstall.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/TweenManager.h"

#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Frostmere;

namespace {

// Members are built in the order declared: the services are cleared first, then the store is
// opened, so Init reads from an empty store unless the test has seeded it.
class SettingsTest : public ::testing::Test {
protected:
    void Init() {
        // The environment goes in before Init, which uses the display to set the frame rate. The
        // last two entries are the registry and publisher steps, and may be left empty.
        Settings::SetEnvironment({&display, nullptr, {}, {}});
        Settings::Init();
    }
    ShellTest::ServicesReset reset;
    ShellTest::TempStorage storage;
    ShellTest::FakeDisplay display;
};

TEST_F(SettingsTest, FreshInstallDefaultsAndTheOptionsSurviveARestart) {
    EXPECT_FALSE(Settings::SFX()); // nothing is on before the hook has run
    Init();
    EXPECT_TRUE(Settings::SFX());
    EXPECT_TRUE(Settings::Haptic());
    EXPECT_FALSE(Settings::Music());
    EXPECT_FALSE(Settings::BatterySaverMode());
    // The fake display lists no rates here, so the target falls back to 60.
    EXPECT_EQ(display.target, 60);
    EXPECT_NE(Settings::GetAudioController(), nullptr);

    Settings::SetSFX(false);
    Settings::SetMusic(true);
    Settings::SetHaptic(false);
    Settings::SetBatterySaverMode(true);
    // The fallback of -1 matches neither on nor off, so a key that was not written fails the
    // check. The key spellings, options_battery_aver included, are what ties saved options to the
    // next start.
    EXPECT_EQ(LocalStorage::GetInt("options_sfx", -1), 0);
    EXPECT_EQ(LocalStorage::GetInt("options_music", -1), 1);
    EXPECT_EQ(LocalStorage::GetInt("options_haptic", -1), 0);
    EXPECT_EQ(LocalStorage::GetInt("options_battery_aver", -1), 1);

    // A new process: the database is reopened and the hook reads the options back.
    Settings::Reset();
    storage.Reopen();
    Init();
    EXPECT_FALSE(Settings::SFX());
    EXPECT_TRUE(Settings::Music());
    EXPECT_FALSE(Settings::Haptic());
    EXPECT_TRUE(Settings::BatterySaverMode());
    EXPECT_EQ(display.target, Settings::BatterySaverFrameRate);
}

// Just 1 counts as on: both 2 and -1 read as off, even for options that default to on.
TEST_F(SettingsTest, StoredValuesOtherThanOneReadAsOff) {
    LocalStorage::SetInt("options_sfx", 2);
    LocalStorage::SetInt("options_haptic", -1);
    LocalStorage::SetInt("options_music", 1);
    Init();
    EXPECT_FALSE(Settings::SFX());
    EXPECT_FALSE(Settings::Haptic());
    EXPECT_TRUE(Settings::Music());
}

TEST_F(SettingsTest, WritesStoreAndNotifyEvenWithoutAChange) {
    Init();
    std::vector<bool> heard;
    auto onMusicUpdated = Settings::OnMusicUpdated.Add([&](bool on) { heard.push_back(on); });
    Settings::SetMusic(false);
    // The second write changes nothing, yet listeners hear it again, so they must cope with
    // repeated values.
    Settings::SetMusic(false);
    EXPECT_EQ(heard, (std::vector<bool>{false, false}));
    EXPECT_EQ(LocalStorage::GetInt("options_music", -1), 0);
}

TEST_F(SettingsTest, FrameRateIsTheHighestDisplayModeRoundedUpOrThirtyOnBatterySaver) {
    // The highest rate wins and is rounded up: 59.94 gives 60 and 119.88 gives 120. A display with
    // no rates, or with none above 30, still gets 60.
    const struct {
        std::vector<double> rates;
        int expected;
    } cases[] = {{{}, 60}, {{59.94}, 60}, {{59.94, 90.0}, 90}, {{119.88, 60.0}, 120}, {{30.0}, 60}};
    for (const auto& c : cases) {
        display.rates = c.rates;
        // Init runs again on the same services for each case and must pick up the new rates.
        Init();
        EXPECT_EQ(display.target, c.expected) << c.rates.size();
    }

    display.rates = {59.94, 90.0};
    Engine::LogCapture log;
    // Battery saver overrides the display with 30 and logs nothing; switching it off goes back to
    // 90 and logs that once.
    Settings::SetBatterySaverMode(true);
    EXPECT_EQ(display.target, 30);
    EXPECT_TRUE(log.Lines().empty());
    Settings::SetBatterySaverMode(false);
    EXPECT_EQ(display.target, 90);
    EXPECT_EQ(log.Count("[Settings]: Set target frame rate to: 90"), 1);
}

TEST_F(SettingsTest, InitSubscribesTheRegistryThenSetsUpThePublisher) {
    std::vector<std::string> calls;
    Settings::SetEnvironment({&display, nullptr, [&] { calls.push_back("registry"); }, [&] { calls.push_back("publisher"); }});
    Settings::Init();
    EXPECT_EQ(calls, (std::vector<std::string>{"registry", "publisher"}));
}

TEST(StartupHooksTest, GroupsRunOnceEachAndAFailingHookDoesNotStopTheOthers) {
    ShellTest::ServicesReset reset;
    std::vector<std::string> ran;
    // Added out of running order on purpose: the group decides when a hook runs, and the order of
    // adding counts within a group. The broken hook comes before early in the same group, so early
    // running proves that the group carried on.
    StartupHooks::Add(StartupHookGroup::AfterSceneLoad, "late", [&] { ran.push_back("late"); });
    StartupHooks::Add(StartupHookGroup::BeforeSceneLoad, "broken", [] { throw std::runtime_error("boom"); });
    StartupHooks::Add(StartupHookGroup::BeforeSceneLoad, "early", [&] { ran.push_back("early"); });
    StartupHooks::Add(StartupHookGroup::SubsystemRegistration, "first", [&] { ran.push_back("first"); });

    Engine::LogCapture log;
    // BeforeSceneLoad is asked for twice. The second time does nothing, so early is listed once
    // and the broken hook logs one error, not two.
    for (auto group : {StartupHookGroup::SubsystemRegistration, StartupHookGroup::BeforeSceneLoad,
                       StartupHookGroup::AfterSceneLoad, StartupHookGroup::BeforeSceneLoad})
        StartupHooks::Run(group);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "early", "late"}));
    EXPECT_TRUE(StartupHooks::HasRun(StartupHookGroup::AfterSceneLoad));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("broken failed: boom"));
}

TEST(StartupHooksTest, ShellHooksAreInTheirGroups) {
    ShellTest::ServicesReset reset;
    StartupHooks::AddShellHooks({});
    // The hooks are listed, not run. Their order matters: audio is initialized before the
    // settings.
    EXPECT_EQ(StartupHooks::Names(StartupHookGroup::BeforeSceneLoad),
              (std::vector<std::string>{"AudioManager.Initialize", "Settings.Init"}));
    EXPECT_EQ(StartupHooks::Names(StartupHookGroup::AfterSceneLoad),
              (std::vector<std::string>{"Settings.LateInit", "MetricSystemUtility.InitCountryCode"}));
}

TEST(AssetCatalogConfigTest, PlatformFolders) {
    EXPECT_EQ(AssetCatalogConfig::FolderFor("Android"), "Android");
    EXPECT_EQ(AssetCatalogConfig::FolderFor("iOS"), "iOS");
    // Caught by hand because the message is checked as well as the type; FAIL is reached when
    // nothing was thrown.
    try {
        AssetCatalogConfig::FolderFor("Linux");
        FAIL() << "Linux has no content folder";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Linux is not supported.");
    }
}

TEST(ShellServicesSetupTest, TheHookGroupsBringUpAudioSettingsAndUnits) {
    ShellTest::ServicesReset reset;
    ShellTest::TempStorage storage;
    // ServicesReset does not cover the units, so they are reset by hand here and at the end.
    Utility::MetricSystemUtility::Reset();
    Engine::Runtime runtime;
    auto& audio = Engine::InstallAudio(runtime, {Engine::AudioOutput::Off});
    auto& tweens = runtime.AddSystem<Engine::TweenManager>(runtime);
    ShellTest::FakeDisplay display;
    display.rates = {120.0};

    std::function<void(std::string)> answerCountry;
    // The entry that returns US is the country guessed from the device. The last one asks the
    // publisher; its callback is stored so that the test can answer later.
    ConfigureShellServices({&runtime,
                            &audio,
                            &tweens,
                            &display,
                            BRINDLE_TEST_CONTENT_DIR,
                            {},
                            {},
                            [] { return std::string("US"); },
                            [&](std::function<void(std::string)> answer) { answerCountry = std::move(answer); }});
    StartupHooks::Run(StartupHookGroup::SubsystemRegistration);
    StartupHooks::Run(StartupHookGroup::BeforeSceneLoad);
    // The groups so far have set up audio and settings. These two are asserted because the next
    // line dereferences the config.
    ASSERT_TRUE(AudioManager::IsInitialized());
    ASSERT_NE(AudioManager::Config(), nullptr);
    EXPECT_NE(AudioManager::Config()->FindSound("coin"), nullptr);
    EXPECT_TRUE(Settings::SFX());
    EXPECT_EQ(display.target, 120);
    // The country is looked up in the AfterSceneLoad group, so the units are still metric here in
    // spite of the US device.
    EXPECT_FALSE(Utility::MetricSystemUtility::IsImperial());

    StartupHooks::Run(StartupHookGroup::AfterSceneLoad);
    EXPECT_EQ(tweens.Capacity(), 800u);
    EXPECT_TRUE(Utility::MetricSystemUtility::IsImperial()); // guessed from the device
    int initialized = 0;
    // The listener is added between the guess and the publisher's answer, and is called once in
    // all.
    Utility::MetricSystemUtility::AddOnInitialized([&] { ++initialized; });
    ASSERT_TRUE(answerCountry);
    answerCountry("de"); // the publisher knows better
    EXPECT_FALSE(Utility::MetricSystemUtility::IsImperial());
    EXPECT_EQ(initialized, 1);

    Utility::MetricSystemUtility::Reset();
}

} // namespace
