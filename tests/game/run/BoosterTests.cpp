/*
 * Checks the rider's boost at three depths: the module's rules alone, a full simulated ride, and
 * its sound and vibration. Most tests use the Booster fixture, which writes the tuning, configures
 * and initialises the module, then calls launch, Boost and Step by hand in 0.02 s steps. Results
 * come back through the module's accessors and through state events on the shared event bus. The
 * sound test instead puts the module in a scene and lets runtime frames drive it. A launch has to
 * precede Boost, because input outside a run is refused.
 */
#include "game/run/RunDefaults.h"
#include "game/run/collectables/CollectableEvents.h"
#include "game/run/player/modules/PlayerBoosterModule.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/run/GameManager.h"
#include "game/run/player/PlayerController.h"
#include "tests/game/run/RunWorld.h"
#include "game/config/DataSetConfigCSV.h"
#include "game/config/DatabaseController.h"
#include "game/shell/audio/AudioManager.h"
#include "game/shell/audio/AudioManagerConfig.h"
#include "tests/game/config/FakeRemoteConfig.h"
#include "tests/game/shell/ServicesTestSupport.h"
#include "engine/services/HapticRecorder.h"
#include "game/shell/haptics/HapticFeedback.h"
#include "game/shell/haptics/IContinuousHaptic.h"
#include "game/shell/settings/Settings.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioInstall.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/TweenManager.h"

#include "engine/core/Connection.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Frostmere;
using namespace Frostmere::Player::Modules;

namespace {

struct DoubleBooster final : IConsumableBoosterService {
    bool active = false;
    bool HasDoubleCharge() const override { return active; }
};

// A booster module on its own: no rider, so only its rules run.
struct Booster {
    // The module keeps pointers to upgrades and perk, so both are declared before it: members die
    // in reverse order, and the module goes first.
    MemoryRunUpgrades upgrades;
    DoubleBooster perk;
    PlayerBoosterModule module;
    std::vector<BoosterState> states;

    // The underscored fields play the designer's values. They are written before Configure and
    // OnInit so that values from a loaded data set can take their place during set-up; the data
    // set test relies on this order.
    explicit Booster(int level) {
        upgrades.SetLevel(UpgradeType::Booster, level);
        module._baseDuration = 2.0f;
        module._durationGrowthRate = 0.5f;
        module._baseForce = 10.0f;
        module._forceGrowthRate = 4.0f;
        module._upgradeDegradationFactor = 0.9f;
        module.Configure(&upgrades, &perk);
        heard.push_back(EventBus<BoosterStateChangedEvent>::Register(this, &Booster::OnState));
        module.OnInit();
        // Whatever OnInit announced is dropped, so states begins with the first change a test
        // causes itself.
        states.clear();
    }
    ~Booster() {
        // Listening stops before OnDestroy, so a state change raised during teardown cannot reach
        // OnState.
        heard.clear();
        module.OnDestroy();
    }
    void OnState(const BoosterStateChangedEvent& e) { states.push_back(e.state); }
    // Physics steps until the boost is over; the steps that pushed.
    int RunOut() {
        int pushes = 0;
        // The step that returns zero ends the loop and is not counted. The cap of 1000 steps, 20 s
        // of boost, keeps a push that never ends from hanging the test.
        for (int i = 0; i < 1000 && module.Step(0.02f) > 0; ++i) ++pushes;
        return pushes;
    }
    std::vector<Engine::Connection> heard;
};

} // namespace

TEST(Booster, DurationAndForceGrowWithTheUpgradeLevel) {
    Booster b(1);
    // Growth is level times rate times the degradation factor raised to the level. At level 3 the
    // factor is 0.9 cubed, 0.729, so the duration is 2 + 3 * 0.5 * 0.729 = 3.0935 s and the force
    // 10 + 3 * 4 * 0.729 = 18.748.
    struct Case {
        int level;
        float duration, force;
    } cases[] = {
        {0, 2.0f, 10.0f},
        {1, 2.0f + 1 * 0.5f * 0.9f, 10.0f + 1 * 4.0f * 0.9f},
        {3, 2.0f + 3 * 0.5f * 0.729f, 10.0f + 3 * 4.0f * 0.729f},
        {10, 2.0f + 10 * 0.5f * 0.34867844f, 10.0f + 10 * 4.0f * 0.34867844f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(b.module.CalculateDuration(c.level), c.duration, 1e-4f) << c.level;
        EXPECT_NEAR(b.module.CalculateForce(c.level), c.force, 1e-4f) << c.level;
    }
    // The push weakens at speed and halves in the air.
    b.upgrades.SetLevel(UpgradeType::Booster, 0);
    // ForceAt takes no level and reads the stored upgrade instead, which is why the level was set
    // to zero first: f is then the plain base force of 10.
    const float f = b.module.CalculateForce(0);
    EXPECT_NEAR(b.module.ForceAt(20, true), f, 1e-4f);
    EXPECT_NEAR(b.module.ForceAt(20, false), 0.5f * f, 1e-4f);
    // Both fast cases fit 0.5 + 0.5 / (speed - 30): at 60 the share is about 0.517, a force of
    // 5.17, and at 40 it is 0.55, a force of 5.5. At 20 the force is still whole.
    EXPECT_NEAR(b.module.ForceAt(60, true), f * (0.5f + 0.5f / 30.0f), 1e-4f);
    EXPECT_NEAR(b.module.ForceAt(40, true), 0.55f * f, 1e-4f);
}

TEST(Booster, OneChargeALaunchTwoWithThePerk) {
    for (bool perk : {false, true}) {
        Booster b(3);
        // Set after the fixture is built but before OnLaunch, which hands out the charges.
        b.perk.active = perk;
        b.module.OnLaunch({});
        const int charges = perk ? 2 : 1;
        EXPECT_EQ(b.module.Charges(), charges);
        for (int used = 1; used <= charges; ++used) {
            b.module.Boost();
            EXPECT_EQ(b.module.State(), BoosterState::Active);
            // Boost loads the whole duration at once, before a physics step has run.
            EXPECT_NEAR(b.module.BoostTimeLeft(), b.module.CalculateDuration(3), 1e-5f);
            const int pushes = b.RunOut();
            // Time is used up in whole steps, so the pushed time may differ from the duration by
            // up to one step. At level 3, 3.0935 s takes about 155 steps, or 3.1 s.
            EXPECT_NEAR(pushes * 0.02f, b.module.CalculateDuration(3), 0.021f);
            // Running out returns the module to Available while a charge is left; Ended appears
            // after the last one.
            EXPECT_EQ(b.module.State(), used == charges ? BoosterState::Ended : BoosterState::Available);
        }
        b.module.Boost(); // nothing left
        EXPECT_EQ(b.module.State(), BoosterState::Ended);
        EXPECT_EQ(b.module.Uses(), charges);
        // A pickup still boosts, free, at its own level.
        EventBus<Runtime::Features::Collectables::BoosterCollectableEvent>::Raise({SerializableGuid(1, 2, 3, 4), 5});
        EXPECT_EQ(b.module.State(), BoosterState::Active);
        // The 5 in the event is the boost level and replaces the stored level 3: 2 + 5 * 0.5 *
        // 0.59049 gives about 3.476 s.
        EXPECT_NEAR(b.module.BoostTimeLeft(), b.module.CalculateDuration(5), 1e-5f);
        b.RunOut();
        EXPECT_EQ(b.module.State(), BoosterState::Ended);
        // The pickup neither spent a charge nor left one behind.
        EXPECT_EQ(b.module.Charges(), 0);
    }
}

TEST(Booster, LevelZeroIsUnavailableButAPickupStillBoosts) {
    Booster b(0);
    b.module.OnLaunch({});
    EXPECT_EQ(b.module.State(), BoosterState::Unavailable);
    b.module.Boost();
    EXPECT_EQ(b.module.Uses(), 0);
    // The level comes from the call, so a stored level of zero does not block this boost.
    b.module.UseBoosterAtLevel(3, false);
    EXPECT_EQ(b.module.State(), BoosterState::Active);
    b.RunOut();
    // Without the upgrade the module falls back to Unavailable, not to Ended as an upgraded one
    // does.
    EXPECT_EQ(b.module.State(), BoosterState::Unavailable);
    // The first entry comes from OnLaunch. The refused Boost in between adds nothing, so listeners
    // hear about real changes alone.
    EXPECT_EQ(b.states, (std::vector<BoosterState>{BoosterState::Unavailable, BoosterState::Active, BoosterState::Unavailable}));
}

TEST(Booster, InputOutsideARunSpendsNothingAndCountsNoUse) {
    Booster b(2);
    b.module.Boost(true); // in the menu, before any launch
    EXPECT_EQ(b.module.State(), BoosterState::Available);
    EXPECT_EQ(b.module.UsesPerSession(), 0);
    b.module.OnLaunch({});
    b.module.OnStop();
    b.module.Boost(true); // after the stop
    // The charge given at launch survives the stop, and the input after it leaves that charge
    // alone.
    EXPECT_EQ(b.module.Charges(), 1);
    EXPECT_EQ(b.module.UsesPerSession(), 0);
    b.module.OnRestart();
    // A restart makes the booster Available again but does not start a run, so this input is
    // refused as well until another launch.
    b.module.Boost();
    EXPECT_EQ(b.module.UsesPerSession(), 0);
    EXPECT_EQ(b.module.State(), BoosterState::Available);
}

TEST(Booster, ACrashOrAStopEndsThePushAtOnce) {
    for (bool crash : {true, false}) {
        Booster b(2);
        b.module.OnLaunch({});
        b.module.Boost();
        // Five steps are 0.1 s of a boost that lasts 2.81 s at level 2, so the crash or stop lands
        // in the middle of a push.
        for (int i = 0; i < 5; ++i) EXPECT_GT(b.module.Step(0.02f), 0.0f);
        if (crash) b.module.OnCrash();
        else b.module.OnStop();
        EXPECT_EQ(b.module.State(), BoosterState::Ended);
        EXPECT_FLOAT_EQ(b.module.Step(0.02f), 0.0f);
        // The remaining time is discarded: further steps do not resume the push.
        EXPECT_EQ(b.RunOut(), 0);
    }
}

TEST(Booster, TheRidersBoostPushesTheSledForward) {
    // Two identical rides; only one of them boosts.
    float speeds[2] = {0, 0};
    // A fresh world for each pass gives both rides the same start, leaving the button as the one
    // difference.
    for (int boosted = 0; boosted < 2; ++boosted) {
        RunTesting::RunWorld world;
        PlayerBoosterModule* booster = nullptr;
        ASSERT_TRUE(world.run.player->TryGetModule(booster));
        EXPECT_EQ(booster->State(), BoosterState::Available);
        // The launch event is raised from the Slingshot state, and the assertion below confirms
        // that it moved the game to Play, where boost input counts.
        world.run.gameManager->SetState(GameState::Slingshot, false);
        EventBus<SlingshotLaunchedEvent>::Raise(SlingshotLaunchedEvent(true, {0, 6}));
        ASSERT_EQ(world.run.gameManager->GetGameState(), GameState::Play);
        world.Frames(30);
        if (boosted) world.input->Scripted().SetButton("Player/Boost", true);
        world.Frames(30);
        // The button is set once and not released, yet thirty frames of holding it count as a
        // single use. The loop index doubles as the expected number, 0 or 1.
        EXPECT_EQ(booster->Uses(), boosted);
        speeds[boosted] = world.run.player->Velocity().z;
    }
    EXPECT_GT(speeds[1], speeds[0] + 1.0f);
}

TEST(Booster, TuningComesFromTheDataSetAndABadRowKeepsTheDesignersValue) {
    using namespace Frostmere::Runtime::Database;
    Engine::LogCapture log;
    ConfigTests::FakeRemoteConfig remote;
    DatabaseDataSets dataSets;
    // The rows cover the possible outcomes: base_duration and force_growth are usable, base_force
    // is not a number, upgrade_degradation is outside its range, and the duration growth has no
    // row.
    dataSets.Add(std::make_shared<DataSetConfigCSV>(
        "Booster", "", "", "id,value\nbase_duration,3\nbase_force,twelve\nforce_growth,2\nupgrade_degradation,40\n",
        EDataSetSeparatorType::Csv, std::vector<std::string>{"value"}));
    DatabaseController registry(std::move(dataSets), remote);
    // The registry counts as initialised once the remote config is ready and a tick has run. The
    // Booster has to be built after that, because it takes its tuning during set-up.
    remote.BecomeReady();
    registry.Tick(0.0);
    ASSERT_TRUE(DatabaseController::IsInitialized());

    Booster b(2);
    EXPECT_FLOAT_EQ(b.module.BaseDuration(), 3.0f);              // from the data
    EXPECT_FLOAT_EQ(b.module.DurationGrowthRate(), 0.5f);        // missing: the designer's
    EXPECT_FLOAT_EQ(b.module.BaseForce(), 10.0f);                // unreadable: the designer's
    EXPECT_FLOAT_EQ(b.module.ForceGrowthRate(), 2.0f);           // from the data
    EXPECT_FLOAT_EQ(b.module.UpgradeDegradationFactor(), 0.9f); // out of range: the designer's
    // Mixed sources still combine: 3 from the data plus 2 * 0.5 * 0.81 from the designer's rate
    // gives 3.81 s.
    EXPECT_NEAR(b.module.CalculateDuration(2), 3.0f + 2 * 0.5f * 0.81f, 1e-5f);
    EXPECT_NEAR(b.module.CalculateForce(2), 10.0f + 2 * 2.0f * 0.81f, 1e-5f);
    // The result is ignored. The extra calculation is here to show that using the tuning again
    // does not repeat the warnings.
    b.module.CalculateForce(3);
    int warnings = 0;
    for (const auto& line : log.Lines()) warnings += line.text.find("[PlayerBoosterModule] Booster '") != std::string::npos;
    // Three of the five values fell back: one missing, one unreadable and one out of range.
    EXPECT_EQ(warnings, 3) << "each bad row said once";
}

// The rocket loop as the player hears it: it fades out over a quarter second when the boost
// ends, and the thrown-off rockets make their own sound.
TEST(Booster, TheLoopFadesOutAndTheRocketsLeaveWithTheirSound) {
    Engine::Runtime runtime;
    Engine::AudioSystem& audio = Engine::InstallAudio(runtime, {Engine::AudioOutput::Off});
    Engine::TweenManager& tweens = runtime.AddSystem<Engine::TweenManager>(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("Game");
    runtime.Scenes().SetActiveScene(scene);
    // AudioManager is shared static state, so an instance left by an earlier test is shut down
    // before the new environment is set.
    AudioManager::Shutdown();
    AudioManager::SetEnvironment({&runtime, &audio, &tweens, [&] {
                                      std::vector<std::unique_ptr<Audio::AudioManagerConfig>> configs;
                                      configs.push_back(Audio::AudioManagerConfig::Load(
                                          std::filesystem::path(BRINDLE_TEST_CONTENT_DIR) / "config" / "AudioManagerConfig.json",
                                          audio.Mixer(), audio.Clips(), &tweens));
                                      return configs;
                                  }});
    AudioManager::Initialize();
    ASSERT_TRUE(AudioManager::IsInitialized());
    // Sources taken from the pool and not yet returned, which includes a loop that is still
    // fading.
    const auto playing = [] { return AudioManager::PoolCountAll() - AudioManager::PoolCountInactive(); };

    MemoryRunUpgrades upgrades;
    upgrades.SetLevel(UpgradeType::Booster, 1);
    // Added as a scene component so that runtime frames advance it. It keeps its own default
    // tuning, so the loop below waits on IsBoosting rather than on a known duration.
    auto& module = scene.CreateObject("Booster").AddComponent<PlayerBoosterModule>();
    module.Configure(&upgrades);
    module.OnInit();
    module.OnLaunch({});
    module.Boost();
    runtime.Frame(0.02);
    runtime.Frame(0.02); // pooled sources start a frame after they are taken
    Engine::AudioSource* loop = module.LoopSource();
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_TRUE(loop->Loop());
    const float volume = loop->Volume();
    const std::size_t beforeEnd = playing();
    while (module.IsBoosting()) runtime.Frame(0.02);
    EXPECT_EQ(module.State(), BoosterState::Ended);
    // The fading loop has not gone back to the pool yet, so the end sound raises the count by
    // exactly one.
    EXPECT_EQ(playing(), beforeEnd + 1) << "the end sound";
    ASSERT_EQ(module.LoopSource(), loop) << "still fading";
    // Six frames are 0.12 s of the 0.25 s fade, leaving 0.13 / 0.25, about 52 percent of the
    // starting volume.
    for (int i = 0; i < 6; ++i) runtime.Frame(0.02);
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_NEAR(loop->Volume(), volume * (0.25f - 0.12f) / 0.25f, volume * 0.1f) << "halfway down";
    // Fourteen frames in total make 0.28 s, just past the end of the fade.
    for (int i = 0; i < 8; ++i) runtime.Frame(0.02);
    EXPECT_EQ(module.LoopSource(), nullptr) << "silent and stopped after 0.25 s";
    // The module is torn down while the audio manager still exists, and the manager is shut down
    // before the local runtime and audio system it was given go out of scope.
    module.OnDestroy();
    AudioManager::Shutdown();
}

// The front-end haptic variant: a boost plays the haptics front end's continuous vibration for a
// minute at the module's amplitude, and its end stops it; the default variant leaves the front
// end alone and pulses through its own haptic frame by frame.
TEST(Booster, TheFrontEndVariantVibratesForTheWholeBoost) {
    using Kind = Engine::HapticRecorder::Kind;
    for (bool frontEnd : {false, true}) {
        ShellTest::ServicesReset reset;
        ShellTest::TempStorage storage;
        Settings::SetEnvironment({});
        Settings::Init(); // haptics on
        Engine::Runtime runtime;
        Engine::HapticRecorder device;
        HapticFeedback haptics({&device, &runtime.AddSystem<Engine::TweenManager>(runtime), [] { return 10.0; }});
        // Declared after haptics so that it is destroyed first and the module does not outlive the
        // front end it points to.
        Booster b(2);
        // The fixture configured the module without haptics, so it is configured again with them
        // before the launch.
        b.module.Configure(&b.upgrades, &b.perk, &haptics);
        b.module._abVersion = frontEnd;
        b.module._amplitude = 0.6f;
        b.module.OnLaunch({});
        b.module.Boost();
        ASSERT_EQ(device.Count(Kind::Constant), frontEnd ? 1u : 0u) << frontEnd;
        EXPECT_EQ(haptics.Continuous().IsPlaying(), frontEnd);
        if (frontEnd) {
            EXPECT_FLOAT_EQ(device.Events().back().amplitude, 0.6f);
            // A minute far outlasts the 2.81 s boost at level 2, so the vibration would run on
            // unless the end of the boost stopped it.
            EXPECT_FLOAT_EQ(device.Events().back().seconds, 60.0f);
        }
        b.module.OnStop();
        EXPECT_FALSE(haptics.Continuous().IsPlaying()) << frontEnd;
    }
}
