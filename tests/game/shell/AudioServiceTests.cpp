/*
 * Tests the audio services on a real engine runtime stepped by hand, so fades and one-shots are
 * checked after a known number of frames. The fixture owns a runtime with audio output off, a
 * tween system and one active scene; a test that needs the AudioManager hands it a config first,
 * bare or loaded from the content folder. Settings and level events then drive the mixer, whose
 * parameters are read back in decibels. The closing test goes through the startup hooks with a
 * loopback device and measures the rendered sound itself.
 */
#include "game/shell/audio/AudioClipAsset.h"
#include "game/shell/audio/AudioCullingSystem.h"
#include "game/shell/audio/AudioExtension.h"
#include "game/shell/audio/AudioManager.h"
#include "game/shell/audio/AudioManagerConfig.h"
#include "game/shell/audio/MusicManager.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/settings/Settings.h"
#include "game/shell/settings/ShellServicesSetup.h"
#include "game/shell/storage/LocalStorage.h"

#include "engine/audio/AudioInstall.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/tween/TweenManager.h"

#include "ServicesTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

using namespace Frostmere;
using Frostmere::Audio::AudioManagerConfig;

namespace {

// Makes a mono clip at 8000 samples a second, so 0.5 s gives 4000 samples. The samples are
// constant because the tests use a clip for its length and identity.
std::shared_ptr<Engine::AudioClip> Tone(const char* name, float seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * 8000), 0.25f);
    return std::make_shared<Engine::AudioClip>(name, std::move(samples), 1, 8000);
}

float Decibels(Engine::AudioMixer& mixer, const char* parameter) {
    // 1000 lies far outside the -80 to 0 dB the tests expect, so a read that leaves db untouched
    // fails the comparison instead of passing for silence.
    float db = 1000;
    mixer.GetFloat(parameter, db);
    return db;
}

class AudioServicesTest : public ::testing::Test {
protected:
    AudioServicesTest() { scene.GetRuntime().Scenes().SetActiveScene(scene); }
    // At the default 0.05 s, 20 frames make one second; the frame counts in the tests below turn
    // into fade times that way.
    void Frames(int count, double dt = 0.05) {
        for (int i = 0; i < count; ++i) runtime.Frame(dt);
    }
    void StartAudioManager(std::unique_ptr<AudioManagerConfig> config) {
        // A lambda that captured the unique_ptr itself could not be copied. The shared holder
        // makes it copyable while the config still moves out to a single owner; a second call of
        // the lambda would deliver a null pointer.
        auto shared = std::make_shared<std::unique_ptr<AudioManagerConfig>>(std::move(config));
        AudioManager::SetEnvironment({&runtime, &audio, &tweens, [shared] {
                                          std::vector<std::unique_ptr<AudioManagerConfig>> configs;
                                          configs.push_back(std::move(*shared));
                                          return configs;
                                      }});
        AudioManager::Initialize();
    }
    std::unique_ptr<AudioManagerConfig> ShippedConfig() {
        return AudioManagerConfig::Load(std::filesystem::path(BRINDLE_TEST_CONTENT_DIR) / "config" / "AudioManagerConfig.json",
                                        audio.Mixer(), audio.Clips(), &tweens);
    }

    // Members are built in this order and destroyed in reverse, so the reset and the temporary
    // storage outlive the runtime. audio, tweens and scene refer into runtime and have to stay
    // declared after it.
    ShellTest::ServicesReset reset;
    ShellTest::TempStorage storage;
    Engine::Runtime runtime;
    Engine::AudioSystem& audio = Engine::InstallAudio(runtime, {Engine::AudioOutput::Off});
    Engine::TweenManager& tweens = runtime.AddSystem<Engine::TweenManager>(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("Game");
};

TEST_F(AudioServicesTest, MusicCrossFadesOverRealTimeWhileTheGameIsPaused) {
    auto menu = Tone("menu", 4);
    auto run = Tone("run", 4);
    auto& object = scene.CreateObject("Music");
    auto& own = object.AddComponent<Engine::AudioSource>();
    own.SetClip(menu);
    own.SetVolume(0.8f);
    own.SetLoop(true);
    auto& music = object.AddComponent<Audio::MusicManager>();
    runtime.GetTime().SetTimeScale(0);

    music.PlayDefaultTrack();
    Frames(15); // 0.75 s of real time, no game time at all
    EXPECT_NEAR(music.Active()->Volume(), 0.4f, 1e-4);
    // Half the volume after 0.75 s points to a linear fade of 1.5 s. The sixteenth frame, 1.55 s
    // in all, keeps rounding in the summed steps from leaving it just short.
    Frames(16);
    EXPECT_FLOAT_EQ(music.Active()->Volume(), 0.8f);
    EXPECT_EQ(music.Active()->Clip(), menu);
    EXPECT_FLOAT_EQ(music.Fade(), 1.0f);

    music.SetTrack(menu); // already playing: nothing changes
    EXPECT_FLOAT_EQ(music.Fade(), 1.0f);

    music.SetTrack(run);
    Engine::AudioSource* fadingOut = music.Outgoing();
    Frames(15);
    EXPECT_NEAR(music.Active()->Volume(), 0.4f, 1e-4);
    EXPECT_NEAR(fadingOut->Volume(), 0.4f, 1e-4);
    EXPECT_TRUE(fadingOut->IsPlaying());
    Frames(16);
    EXPECT_EQ(music.Active()->Clip(), run);
    EXPECT_FLOAT_EQ(music.Active()->Volume(), 0.8f);
    EXPECT_FLOAT_EQ(fadingOut->Volume(), 0.0f);
    EXPECT_FALSE(fadingOut->IsPlaying());
    EXPECT_EQ(runtime.GetTime().GameSeconds(), 0.0);
}

TEST_F(AudioServicesTest, OneShotsStartNextFrameAndTheirPlayerGoesBackToThePool) {
    StartAudioManager(std::make_unique<AudioManagerConfig>(audio.Mixer(), &tweens));
    AudioClipAsset::Definition d;
    d.clips = {Tone("blip", 0.5f)};
    d.outputGroup = "Music";
    d.volume = 0.5f;
    AudioClipAsset blip(d);

    Engine::AudioSource* source = AudioManager::Play(&blip);
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->IsPlaying()); // the caller may still change it this frame
    EXPECT_EQ(source->OutputGroup(), &audio.Mixer().Music());
    EXPECT_FLOAT_EQ(source->Volume(), 0.5f);
    // At pitch 2 the 0.5 s clip lasts 0.25 s, or five frames. It still plays after the start frame
    // and the three that follow, and has ended once four more have passed.
    source->SetPitch(2);
    Frames(1); // the frame it was asked in
    Frames(1);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Pitch(), 2.0f);
    Frames(3);
    EXPECT_TRUE(source->IsPlaying());
    Frames(4); // 0.5 s at double speed has ended

    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(AudioManager::PoolCountInactive(), 1u);

    EXPECT_EQ(AudioManager::Play(&blip), source); // the same player, reused
    EXPECT_EQ(AudioManager::PoolCountAll(), 1u);

    Engine::LogCapture log;
    EXPECT_EQ(AudioManager::Play(nullptr), nullptr);
    EXPECT_TRUE(log.Contains("No clip to play."));
    Engine::AudioSource* none = nullptr;
    AudioExtension::Play(nullptr, none);
    // The count is still 1, so this overload, given neither clip nor source, returns without
    // adding a line of its own.
    EXPECT_EQ(log.Count("No clip to play."), 1);
}

TEST_F(AudioServicesTest, PositionalPlayOverridesDistancesOnlyWhenGiven) {
    StartAudioManager(std::make_unique<AudioManagerConfig>(audio.Mixer(), &tweens));
    AudioClipAsset::Definition d;
    d.clips = {Tone("thump", 0.1f)};
    d.dopplerLevel = 0.5f;
    AudioClipAsset thump(d);
    Engine::AudioSource* a = AudioExtension::Play(&thump, Engine::Vector3(1, 2, 3));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetTransform().Position(), Engine::Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(a->SpatialBlend(), 1.0f);
    EXPECT_FLOAT_EQ(a->MinDistance(), 10.0f);
    EXPECT_FLOAT_EQ(a->MaxDistance(), 25.0f);
    EXPECT_FLOAT_EQ(a->DopplerLevel(), 0.5f);
    // The optional arguments come as farthest distance, nearest distance, volume. Without them, as
    // for a above, the distances are 25 and 10.
    Engine::AudioSource* b = AudioExtension::Play(&thump, Engine::Vector3(0), 50, 5, 0.3f);
    EXPECT_FLOAT_EQ(b->MaxDistance(), 50.0f);
    EXPECT_FLOAT_EQ(b->MinDistance(), 5.0f);
    EXPECT_FLOAT_EQ(b->Volume(), 0.3f);
}

TEST_F(AudioServicesTest, ClipPicksPitchAndGroups) {
    AudioClipAsset::Definition two;
    two.clips = {Tone("a", 0.1f), Tone("b", 0.1f)};
    AudioClipAsset alternating(two);
    auto previous = alternating.PickClip(runtime.GetRandom());
    // With two clips and no direct repeat the picks have to alternate. A free random choice would
    // pass 20 rounds only about once in a million, 1 in 2^20.
    for (int i = 0; i < 20; ++i) {
        auto next = alternating.PickClip(runtime.GetRandom());
        EXPECT_NE(next, previous);
        previous = next;
    }
    EXPECT_EQ(AudioClipAsset().PickClip(runtime.GetRandom()), nullptr);

    AudioClipAsset::Definition pitched;
    pitched.pitch = 1.5f;
    const AudioClipAsset following(pitched);
    // The second argument is not multiplied in directly: 1.0 gives 1.5 x 1.5 = 2.25 and 0.2 gives
    // 1.5 x 0.5 = 0.75. With applyTimeScale off the pitch stays 1.5 even at 0.2.
    EXPECT_FLOAT_EQ(following.Pitch(runtime.GetRandom(), 1.0f), 2.25f);
    EXPECT_FLOAT_EQ(following.Pitch(runtime.GetRandom(), 0.2f), 0.75f);
    pitched.applyTimeScale = false;
    EXPECT_FLOAT_EQ(AudioClipAsset(pitched).Pitch(runtime.GetRandom(), 0.2f), 1.5f);

    AudioManagerConfig config(audio.Mixer(), &tweens);
    EXPECT_EQ(config.GetGroup("Music"), &audio.Mixer().Music());
    EXPECT_EQ(config.GetGroup("Ambient"), &audio.Mixer().Ambient());
    EXPECT_EQ(config.GetGroup("Master"), &audio.Mixer().Master());
    EXPECT_EQ(config.GetGroup(""), &audio.Mixer().Sfx());
}

TEST_F(AudioServicesTest, GroupVolumesInDecibelsAndTheirFades) {
    AudioManagerConfig config(audio.Mixer(), &tweens);
    auto& sfx = config.SFXMixer();
    // Decibels are 20 * log10(volume), held between -80 and 0. 0.5 gives about -6.02; 0.00005
    // would give about -86 and is raised to -80; 0 has no logarithm and also reads -80; 2 is cut
    // to 1 and gives 0.
    const std::pair<float, float> cases[] = {{0, -80}, {1, 0}, {2, 0}, {0.5f, 20 * std::log10(0.5f)}, {0.00005f, -80}};
    for (auto [volume, db] : cases) {
        sfx.SetVolume(volume);
        EXPECT_NEAR(Decibels(audio.Mixer(), "SFXVolume"), db, 1e-3) << volume;
    }
    EXPECT_FLOAT_EQ(sfx.Volume(), 0.00005f);
    sfx.SetVolume(2);
    EXPECT_FLOAT_EQ(sfx.Volume(), 1.0f);

    sfx.SetVolume(0, 1);
    Frames(4);
    EXPECT_LT(sfx.Volume(), 1.0f);
    sfx.SetVolume(0.5f); // stops the fade and applies at once
    // 1.5 s would have been enough for the one-second fade to reach 0, so reading 0.5 afterwards
    // shows that it was really stopped.
    Frames(30);
    EXPECT_FLOAT_EQ(sfx.Volume(), 0.5f);

    // An unread group reads its parameter; an unknown parameter reads as silence.
    audio.Mixer().SetFloat("MusicVolume", -6.0206f);
    // 10^(-6.0206 / 20) is 0.5. A fresh config is built so that its music group has no volume set
    // yet.
    EXPECT_NEAR(AudioManagerConfig(audio.Mixer(), &tweens).MusicMixer().Volume(), 0.5f, 1e-4);
    Audio::MixerGroup unknown(&audio.Mixer().Music(), "nope");
    unknown.Bind(&audio.Mixer(), &tweens);
    EXPECT_EQ(unknown.Volume(), 0.0f);
}

TEST_F(AudioServicesTest, FirstLevelFadesInByTheOptionsOnceAndOptionChangesFollow) {
    LocalStorage::SetInt("options_sfx", 0);
    LocalStorage::SetInt("options_music", 1);
    Settings::SetEnvironment({});
    StartAudioManager(ShippedConfig());
    Settings::Init();
    auto& mixer = audio.Mixer();
    EXPECT_FLOAT_EQ(Decibels(mixer, "MasterVolume"), -80);

    EventBus<LevelLoadingEndEvent>::Raise();
    // 21 frames are 1.05 s: the music group is at full volume while the slower master fade is
    // still rising. The next 90 bring the total to 5.55 s, past the end of that fade.
    Frames(21);
    EXPECT_FLOAT_EQ(Decibels(mixer, "MusicVolume"), 0);
    EXPECT_FLOAT_EQ(Decibels(mixer, "SFXVolume"), -80);
    EXPECT_FLOAT_EQ(Decibels(mixer, "AmbientVolume"), -80);
    EXPECT_LT(Decibels(mixer, "MasterVolume"), 0);
    Frames(90);
    EXPECT_FLOAT_EQ(Decibels(mixer, "MasterVolume"), 0);

    // A repeated fade-in would move this value; it is still 0.5 after 1.5 s, so the second event
    // started nothing.
    AudioManager::SetMasterVolume(0.5f);
    EventBus<LevelLoadingEndEvent>::Raise(); // once per process
    Frames(30);
    EXPECT_FLOAT_EQ(AudioManager::Config()->MasterMixer().Volume(), 0.5f);

    Settings::SetSFX(true);
    Frames(11);
    EXPECT_FLOAT_EQ(Decibels(mixer, "SFXVolume"), 0);
    EXPECT_FLOAT_EQ(Decibels(mixer, "AmbientVolume"), -80);
    Settings::SetMusic(false);
    EXPECT_FLOAT_EQ(Decibels(mixer, "MusicVolume"), -80);
}

TEST_F(AudioServicesTest, ShippedConfigurationRoutesEverySoundToASynthesisedClip) {
    Engine::LogCapture log;
    auto config = ShippedConfig();
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
    EXPECT_GE(config->Sounds().size(), 10u);
    for (const auto& [id, sound] : config->Sounds()) {
        EXPECT_FALSE(sound.Clips().empty()) << id;
        for (const auto& clip : sound.Clips()) EXPECT_GT(clip->Length(), 0.0f) << id;
        EXPECT_NE(audio.Mixer().FindGroup(sound.OutputGroup()), nullptr) << id;
    }
    ASSERT_NE(config->FindSound("coin"), nullptr);
    EXPECT_EQ(config->GetGroup(config->FindSound("music_run")->OutputGroup()), &audio.Mixer().Music());
    EXPECT_EQ(config->FindSound("no_such_sound"), nullptr);

    // A broken file falls back to the mixer's own groups.
    TestSupport::TempDir dir;
    const auto bad = dir.Path() / "AudioManagerConfig.json";
    // The unnamed stream is closed at the end of this statement, so the broken text is on disk
    // before Load opens the file.
    std::ofstream(bad) << "{ not json";
    auto fallback = AudioManagerConfig::Load(bad, audio.Mixer(), audio.Clips(), &tweens);
    EXPECT_TRUE(fallback->Sounds().empty());
    EXPECT_EQ(fallback->MusicMixer().Group(), &audio.Mixer().Music());
}

TEST_F(AudioServicesTest, CullingSwitchesLoopsByDistanceToTheListener) {
    auto& listener = scene.CreateObject("Camera");
    Runtime::Core::Audio::AudioCullingSystem culling(&listener.GetTransform(), runtime.GetRandom());
    culling.Initialize();
    EXPECT_EQ(culling.Capacity(), 64u);
    auto add = [&](float x) -> Engine::AudioSource& {
        auto& o = scene.CreateObject("Loop");
        o.GetTransform().SetPosition({x, 0, 0});
        auto& s = o.AddComponent<Engine::AudioSource>();
        s.SetClip(Tone("loop", 2));
        s.SetLoop(true);
        s.SetMaxDistance(10);
        culling.Register(s);
        return s;
    };
    // With the listener at the origin, 10 equals the maximum distance and still counts as in
    // range, while 10.5 is just outside.
    auto& atEdge = add(10);
    auto& beyond = add(10.5f);
    culling.Register(atEdge); // listed once
    EXPECT_EQ(culling.Count(), 2u);

    culling.Tick();
    EXPECT_TRUE(atEdge.IsPlaying());
    EXPECT_EQ(atEdge.Priority(), 128);
    EXPECT_FALSE(beyond.IsPlaying());
    EXPECT_EQ(beyond.Priority(), 255);

    // From 20.4 the first loop is 10.4 away and stops, the second 9.9 away and starts, so one tick
    // switches both ways.
    listener.GetTransform().SetPosition({20.4f, 0, 0});
    culling.Tick();
    EXPECT_FALSE(atEdge.IsPlaying());
    EXPECT_TRUE(beyond.IsPlaying());
    EXPECT_GT(beyond.Time(), 0.0f); // resumes somewhere in its clip
    EXPECT_LE(beyond.Time(), 2.0f);

    culling.Unregister(beyond);
    EXPECT_EQ(culling.Count(), 1u);
    culling.Dispose();
}

} // namespace

namespace {

// Root mean square of one rendered block. The buffer holds two samples per frame, one for each
// channel; 4096 frames at 44100 Hz are about 93 ms. The sum is kept in double so that small
// squares are not lost.
float Rms(Engine::AudioSystem& system, std::size_t frames = 4096) {
    std::vector<float> samples(2 * frames);
    system.RenderLoopback(samples);
    double sum = 0;
    for (float v : samples) sum += static_cast<double>(v) * v;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

TEST(AudioLoopbackTest, ShippedSoundsAndMusicAreHeardOnceTheFirstLevelHasLoaded) {
    ShellTest::ServicesReset reset;
    ShellTest::TempStorage storage;
    LocalStorage::SetInt("options_music", 1);
    Engine::Runtime runtime;
    auto& audio = Engine::InstallAudio(runtime, {Engine::AudioOutput::Loopback, 44100});
    if (audio.Output() != Engine::AudioOutput::Loopback) GTEST_SKIP() << "no loopback device";
    auto& tweens = runtime.AddSystem<Engine::TweenManager>(runtime);
    auto& scene = runtime.Scenes().CreateScene("Game");
    scene.CreateObject("Camera").AddComponent<Engine::AudioListener>();
    ConfigureShellServices({&runtime, &audio, &tweens, nullptr, BRINDLE_TEST_CONTENT_DIR, {}, {}, {}, {}});
    // The hooks work from the services configured just above, so the two calls cannot change
    // places; the AudioManager has its config only afterwards.
    StartupHooks::Run(StartupHookGroup::BeforeSceneLoad);
    auto* config = AudioManager::Config();
    ASSERT_NE(config, nullptr);

    auto& musicObject = scene.CreateObject("Music");
    // Kept inactive until the source has its clip, group and loop flag, so the MusicManager
    // becomes active beside a finished source.
    musicObject.SetActive(false);
    auto& track = musicObject.AddComponent<Engine::AudioSource>();
    track.SetClip(config->FindSound("music_menu")->Clips().front());
    track.SetOutputGroup(config->GetGroup("Music"));
    track.SetLoop(true);
    auto& music = musicObject.AddComponent<Audio::MusicManager>();
    musicObject.SetActive(true);
    music.PlayDefaultTrack();
    runtime.Frame(0.02);
    EXPECT_LT(Rms(audio), 1e-4f); // every group starts silent

    EventBus<LevelLoadingEndEvent>::Raise();
    for (int i = 0; i < 300; ++i) runtime.Frame(0.02); // the master fades in over 5 s
    const float musicOnly = Rms(audio);
    EXPECT_GT(musicOnly, 0.01f);

    AudioExtension::Play(config->FindSound("booster"), Engine::Vector3(0, 0, -2));
    // Two frames are needed because a one-shot starts only in the frame after the one it was asked
    // in.
    runtime.Frame(0.02);
    runtime.Frame(0.02);
    EXPECT_GT(Rms(audio), musicOnly * 1.05f);
}

} // namespace
