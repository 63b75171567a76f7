// Playback state, pooling and clips, with and without a device.
#include "AudioTestSupport.h"
#include "engine/audio/ObjectPool.h"
#include "engine/audio/SynthSounds.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"

#include <nlohmann/json.hpp>

#include <AL/alc.h>
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

using namespace AudioTest;

// Runs the same timeline with both outputs, since playback time has to advance with the frames
// even when no sound is rendered.
TEST(AudioSource, PlaysPausesLoopsAndEndsOnTheAudioClock) {
    for (auto output : {Engine::AudioOutput::Off, Engine::AudioOutput::Null}) {
        SCOPED_TRACE(static_cast<int>(output));
        AudioWorld world(output);
        auto& s = world.AddSource({0, 0, 0}, Sine(440, 0.5f));
        s.SetLoop(false);
        s.Play();
        EXPECT_TRUE(s.IsPlaying());
        // The frame a sound starts in does not count: it has only just begun.
        for (int i = 0; i < 16; ++i) world.runtime.Frame(1.0 / 60);
        // Fifteen of the sixteen frames count: 15 / 60 = 0.25 s, half of the clip.
        EXPECT_NEAR(s.Time(), 0.25f, 1e-3f);
        s.Pause();
        // A full second passes while paused, twice the clip's length, so a clock that kept running
        // could not still read 0.25.
        for (int i = 0; i < 60; ++i) world.runtime.Frame(1.0 / 60);
        EXPECT_TRUE(s.IsPaused());
        EXPECT_NEAR(s.Time(), 0.25f, 1e-3f);
        s.UnPause();
        // Only 0.25 s of the clip is left after the pause, which these frames use up.
        for (int i = 0; i < 16; ++i) world.runtime.Frame(1.0 / 60);
        EXPECT_FALSE(s.IsPlaying());

        s.SetLoop(true);
        s.Play();
        // 45 counted frames are 0.75 s; one wrap of the 0.5 s clip brings the time back to 0.25.
        for (int i = 0; i < 46; ++i) world.runtime.Frame(1.0 / 60);
        EXPECT_TRUE(s.IsPlaying());
        EXPECT_NEAR(s.Time(), 0.25f, 1e-3f);

        // A time set while stopped is where the next play starts.
        s.Stop();
        s.SetLoop(false);
        s.SetTime(0.4f);
        s.Play();
        // Read before any frame runs, so this is the start position itself.
        EXPECT_NEAR(s.Time(), 0.4f, 1e-6f);
        // Seven counted frames are about 0.117 s, more than the 0.1 s left after 0.4.
        for (int i = 0; i < 8; ++i) world.runtime.Frame(1.0 / 60);
        EXPECT_FALSE(s.IsPlaying());

        // No clip: nothing plays, nothing breaks.
        auto& empty = world.AddSource({0, 0, 0}, nullptr);
        empty.Play();
        EXPECT_FALSE(empty.IsPlaying());
        // The first source has ended by now too, so any voice still counted would be one that was
        // not given back.
        EXPECT_EQ(world.system->ActiveVoiceCount(), 0u);
    }
}

TEST(ObjectPool, ReusesReturnedItemsAndCapsIdleOnes) {
    int created = 0, destroyed = 0, taken = 0, returned = 0;
    // The callbacks run on create, take, return and destroy, in that order. The factory numbers
    // its items 1, 2, 3, so each can be told apart, and the final 2 is the idle cap.
    Engine::ObjectPool<int> pool([&] { return ++created; }, [&](int&) { ++taken; }, [&](int&) { ++returned; },
                                 [&](int&) { ++destroyed; }, true, 4, 2);
    const int a = pool.Take(), b = pool.Take(), c = pool.Take();
    EXPECT_EQ(pool.CountActive(), 3u);
    pool.Return(a);
    // The refused return must not run the return callback: the count of 3 checked below covers a,
    // b and c once each.
    EXPECT_THROW(pool.Return(a), std::logic_error);
    pool.Return(b);
    pool.Return(c); // over the idle cap: destroyed
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(pool.CountInactive(), 2u);
    EXPECT_EQ(pool.Take(), b); // the last returned first
    EXPECT_EQ(created, 3);
    // Three takes at the start and one reuse make four, while only three items were ever created.
    EXPECT_EQ(taken, 4);
    EXPECT_EQ(returned, 3);
    pool.Clear();
    // Clear destroys the idle a, the second after c. Item b is still out, so it survives and is
    // the one left in CountAll.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(pool.CountAll(), 1u);
}

// Plays short sounds in rounds through a pool of child objects. The pool stores plain pointers to
// components that sit on the holder's children, and taking or returning a source switches its
// object on or off.
TEST(ObjectPool, PooledSourcesAreReusedOnceTheirSoundEnds) {
    AudioWorld world(Engine::AudioOutput::Null);
    auto& holder = world.scene->CreateObject("audio_source_pool");
    auto click = world.system->Clips().Find("click");
    ASSERT_TRUE(click);
    Engine::ObjectPool<Engine::AudioSource*> pool(
        [&] {
            auto& player = holder.CreateChild("player");
            // Made inactive first, so the component is added to a switched-off object and only the
            // take callback turns it on.
            player.SetActive(false);
            return &player.AddComponent<Engine::AudioSource>();
        },
        [](Engine::AudioSource*& s) { s->GetGameObject().SetActive(true); },
        [](Engine::AudioSource*& s) { s->GetGameObject().SetActive(false); });

    std::vector<Engine::AudioSource*> playing;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4; ++i) {
            auto* s = pool.Take();
            s->SetClip(click);
            s->Play();
            playing.push_back(s);
        }
        for (int frame = 0; frame < 10; ++frame) {
            world.runtime.Frame(1.0 / 60);
            // Returns an ended source and drops its pointer in the same pass, so no source is
            // returned twice, which the pool may refuse by throwing.
            std::erase_if(playing, [&](Engine::AudioSource* s) {
                if (s->IsPlaying()) return false;
                pool.Return(s);
                return true;
            });
        }
        // The ten frames of a round are about 0.17 s, within which the click has to finish;
        // otherwise the next round would find too few idle sources and create more.
        EXPECT_TRUE(playing.empty());
    }
    // Twelve plays needed four sources, because at most four were out at once.
    EXPECT_EQ(pool.CountAll(), 4u);
    EXPECT_EQ(holder.Children().size(), 4u);
    EXPECT_EQ(world.system->ActiveVoiceCount(), 0u);
}

TEST(AudioClip, ReadsWavAndRefusesWhatIsNot) {
    // Builds a WAV image in memory with a 44-byte header, so that each bad case differs from a
    // good file in a chosen field. Numbers are copied in the host's byte order, which matches the
    // format on a little-endian machine.
    auto wav = [](std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                  std::vector<std::uint8_t> data) {
        std::vector<std::uint8_t> b;
        auto put = [&](const void* p, std::size_t n) {
            b.insert(b.end(), static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + n);
        };
        auto u32 = [&](std::uint32_t v) { put(&v, 4); };
        auto u16 = [&](std::uint16_t v) { put(&v, 2); };
        put("RIFF", 4);
        // The RIFF size leaves out its own 8 bytes of tag and size: 44 - 8 = 36, plus the data.
        u32(static_cast<std::uint32_t>(36 + data.size()));
        put("WAVEfmt ", 8);
        u32(16);
        u16(format);
        u16(channels);
        u32(rate);
        // Bytes per second: 22050 * 2 * 16 / 8 = 88200 for the stereo clip below.
        u32(rate * channels * bits / 8);
        u16(static_cast<std::uint16_t>(channels * bits / 8));
        u16(bits);
        put("data", 4);
        u32(static_cast<std::uint32_t>(data.size()));
        put(data.data(), data.size());
        return b;
    };
    // Stereo 16-bit: left full positive, right half negative.
    auto clip = Engine::AudioClip::FromWavBytes("ok", wav(1, 2, 22050, 16, {0xFF, 0x7F, 0x00, 0xC0}));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frames(), 1u);
    EXPECT_NEAR(clip->Samples()[0], 1.0f, 1e-4f);
    EXPECT_NEAR(clip->Samples()[1], -0.5f, 1e-4f);

    struct Bad {
        const char* why;
        std::vector<std::uint8_t> bytes;
    };
    auto truncated = wav(1, 1, 44100, 16, {1, 2, 3, 4});
    // The format fields start at byte 20 and take 16 bytes, so cutting at 30 leaves only 10 of
    // them.
    truncated.resize(30);
    const Bad bad[] = {{"empty", {}},
                       {"not riff", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
                       {"adpcm", wav(2, 1, 44100, 4, {0, 0})},
                       {"six channels", wav(1, 6, 44100, 16, {0, 0})},
                       {"rate zero", wav(1, 1, 0, 16, {0, 0})},
                       {"truncated fmt", truncated}};
    Engine::LogCapture log;
    for (const Bad& b : bad) EXPECT_FALSE(Engine::AudioClip::FromWavBytes(b.why, b.bytes)) << b.why;
    // One warning for each of the six refusals. The missing file is tried after this count, so
    // whatever it logs does not matter here.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 6);
    EXPECT_FALSE(Engine::AudioClip::LoadWav("/nonexistent/sound.wav"));
}

TEST(SynthSounds, EverySoundIsMadeCleanAndLoopsJoin) {
    Engine::LogCapture log;
    for (auto name : Engine::SynthSounds::Names) {
        SCOPED_TRACE(std::string(name));
        auto clip = Engine::SynthSounds::Make(name);
        ASSERT_TRUE(clip);
        // Its length is known before it is made, and the made sound keeps to it.
        EXPECT_FALSE(clip->HasSamples());
        EXPECT_GT(clip->Length(), 0.03f);
        // Asking for the samples is what makes them, so the HasSamples check has to come before
        // this line.
        EXPECT_EQ(clip->Samples().size(), clip->Frames());
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
        float peak = 0;
        for (float v : clip->Samples()) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::abs(v));
        }
        // The peak has to be clearly audible yet stay below full scale, which is 1.
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 0.95f);
        const bool loop = name.starts_with("slide") || name.starts_with("music") || name == "booster";
        if (loop) {
            // The last sample runs smoothly into the first.
            const auto& s = clip->Samples();
            // Samples span -1 to 1; a large step between the ends would be heard as a click at
            // every repeat.
            EXPECT_LT(std::abs(s.back() - s.front()), 0.2f);
        }
    }
}

TEST(AudioSystem, HeadlessRunPlaysGameSoundsThroughTheNullOutputWithoutComplaint) {
    // Capturing starts before the world is built, so warnings from installing the audio count as
    // well.
    Engine::LogCapture log;
    AudioWorld world(Engine::AudioOutput::Null);
    ASSERT_EQ(world.system->Output(), Engine::AudioOutput::Null);
    std::vector<Engine::AudioSource*> sources;
    for (const char* name : {"click", "coin", "land_thump", "whoosh"}) {
        auto& s = world.AddSource({1, 0, 3}, world.system->Clips().Find(name));
        s.SetLoop(false);
        s.SetSpatialBlend(1);
        s.SetOutputGroup(&world.system->Mixer().Sfx());
        s.Play();
        sources.push_back(&s);
    }
    // No frame has run yet: Play alone must claim a voice for each source.
    EXPECT_EQ(world.system->ActiveVoiceCount(), sources.size());
    // Sixty frames make one second, so each of the four sounds has to be shorter than that to have
    // ended.
    for (int frame = 0; frame < 60; ++frame) world.runtime.Frame(1.0 / 60);
    for (auto* s : sources) {
        EXPECT_FALSE(s->IsPlaying());
        // Nothing is heard, so nothing was synthesised: the sounds ran on their lengths.
        EXPECT_FALSE(s->Clip()->HasSamples()) << s->Clip()->Name();
    }
    EXPECT_EQ(world.system->ActiveVoiceCount(), 0u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning) + log.Count(Engine::LogLevel::Error), 0);
    // Nothing is heard, so no device or context was opened for it.
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

// Loads one well-formed source and one whose clip and group names do not exist, and checks that
// the second is still created, only without them.
TEST(AudioSource, ReadFromSceneFilesWithNamedClipAndGroup) {
    AudioWorld world(Engine::AudioOutput::Off);
    const auto document = nlohmann::json::parse(R"({"objects": [
      {"name": "Fire", "components": [{"type": "AudioSource", "clip": "booster", "output": "Ambient", "loop": true,
        "playOnAwake": true, "volume": 0.6, "spatialBlend": 1, "minDistance": 2, "maxDistance": 30, "stereoPan": -4}]},
      {"name": "Odd", "components": [{"type": "AudioSource", "clip": "no_such_sound", "output": "Voices"}]}]})");
    Engine::LogCapture log;
    Engine::SceneFile::Instantiate(document, *world.scene);
    auto* fire = world.scene->Find("Fire")->GetComponent<Engine::AudioSource>();
    ASSERT_TRUE(fire && fire->Clip());
    EXPECT_EQ(fire->Clip()->Name(), "booster");
    // Compares addresses: the name must resolve to the mixer's own group, not to a copy.
    EXPECT_EQ(fire->OutputGroup(), &world.system->Mixer().Ambient());
    // No Play call and no frame came before this; loading the scene is enough to start it.
    EXPECT_TRUE(fire->IsPlaying());
    EXPECT_FLOAT_EQ(fire->Volume(), 0.6f);
    EXPECT_FLOAT_EQ(fire->MaxDistance(), 30);
    EXPECT_FLOAT_EQ(fire->StereoPan(), -1); // clamped

    auto* odd = world.scene->Find("Odd")->GetComponent<Engine::AudioSource>();
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->Clip());
    EXPECT_EQ(odd->OutputGroup(), nullptr);
    EXPECT_TRUE(log.Contains("No sound named 'no_such_sound'"));
    EXPECT_TRUE(log.Contains("No mixer group named 'Voices'"));
}
