/*
 * Runs each source's playback clock and mirrors it onto OpenAL voices when there is an output. A
 * source's Play leads to StartVoice, which takes a voice, places it and attaches the clip's
 * buffer, or leaves the source waiting while a worker makes the samples. Render then reads the
 * listener, attaches finished sounds, moves every clock and updates each voice. Sources and
 * listeners are held as raw pointers, so they must deregister before they die. Without a backend
 * the clocks still run.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>

namespace Engine {
namespace {

const char* OutputName(AudioOutput output) {
    switch (output) {
    case AudioOutput::Device: return "device";
    case AudioOutput::Null: return "null output";
    case AudioOutput::Loopback: return "loopback";
    case AudioOutput::Off: return "off";
    }
    return "?";
}

// Linear roll-off: full volume up to the minimum distance, silent from the maximum distance.
float LinearRolloff(float distance, float minDistance, float maxDistance) {
    // This test comes first so that equal distances need no division: with both at 5, a sound at 5
    // is full and one at 5.1 is silent. With 10 and 110, a distance of 60 gives 50 / 100 = 0.5.
    if (distance <= minDistance) return 1.0f;
    if (distance >= maxDistance || maxDistance <= minDistance) return 0.0f;
    return (maxDistance - distance) / (maxDistance - minDistance);
}

} // namespace

struct AudioSystem::Backend {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    // A source's voice number indexes this list and the used flags, which grow together. Slots are
    // reused but never removed, so the numbers stay valid.
    std::vector<ALuint> voices;
    std::vector<char> voiceUsed;
    struct Buffer {
        // Compared by address only, never followed. The weak pointer tells a live clip from a new
        // one that was given the same address.
        const AudioClip* key;
        std::weak_ptr<AudioClip> clip;
        ALuint id;
    };
    std::vector<Buffer> buffers;
    // Sounds being made on a worker, and the voices that wait for them.
    struct Making {
        std::shared_ptr<AudioClip> clip;
        std::future<void> done;
    };
    std::vector<Making> making;
    // Raw pointers: ReleaseVoice must take a source out before it can go away.
    std::vector<AudioSource*> waiting;

    ~Backend() {
        // Workers are waited for first. Sources go before buffers because OpenAL refuses to delete
        // a buffer still attached to a source, and the context must be released before it is
        // destroyed and its device closed.
        for (auto& m : making) m.done.wait();
        if (context) {
            MakeCurrent();
            if (!voices.empty()) alDeleteSources(static_cast<ALsizei>(voices.size()), voices.data());
            for (auto& b : buffers) alDeleteBuffers(1, &b.id);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    // The null output opens no device: its voices are slots that only keep their books.
    bool Silent() const { return context == nullptr; }

    void MakeCurrent() const {
        // OpenAL's current context is shared by the whole process, so it is checked before the
        // calls that depend on it.
        if (!Silent() && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    bool Open(AudioOutput output, int sampleRate) {
        // Succeeding with no context is what makes Silent true.
        if (output == AudioOutput::Null) return true;
        if (output == AudioOutput::Loopback) {
            if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
            auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
            // On failure here or below, whatever was opened is left to the destructor, which runs
            // when the constructor drops the backend.
            if (!open || !render) return false;
            device = open(nullptr);
            if (!device) return false;
            // Pairs of name and value ended by a zero. Stereo float matches the interleaved floats
            // that RenderLoopback fills.
            const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                         ALC_STEREO_SOFT,
                                         ALC_FORMAT_TYPE_SOFT,
                                         ALC_FLOAT_SOFT,
                                         ALC_FREQUENCY,
                                         sampleRate,
                                         ALC_HRTF_SOFT,
                                         ALC_FALSE,
                                         ALC_MAX_AUXILIARY_SENDS,
                                         0,
                                         0};
            context = alcCreateContext(device, attributes);
            if (!context) return false;
            return Configure();
        }
        return OpenDevice();
    }

    bool OpenDevice() {
        device = alcOpenDevice(nullptr);
        if (!device) return false;
        // No effect sends: nothing uses them, and every voice carries room for each.
        const ALCint attributes[] = {ALC_HRTF_SOFT, ALC_FALSE, ALC_MAX_AUXILIARY_SENDS, 0, 0};
        context = alcCreateContext(device, attributes);
        if (!context) {
            alcCloseDevice(device);
            device = nullptr;
            return false;
        }
        return Configure();
    }

    bool Configure() {
        alcMakeContextCurrent(context);
        // Distance, panning and doppler are worked out per source every frame, so OpenAL only
        // places each voice on a unit circle around the listener.
        alDistanceModel(AL_NONE);
        alDopplerFactor(0.0f);
        return alGetError() == AL_NO_ERROR;
    }

    bool HasBuffer(const AudioClip* clip) const {
        return std::any_of(buffers.begin(), buffers.end(),
                           [clip](const Buffer& b) { return b.key == clip && !b.clip.expired(); });
    }

    ALuint BufferFor(const std::shared_ptr<AudioClip>& clip) {
        for (auto& b : buffers)
            if (b.key == clip.get() && !b.clip.expired()) return b.id;
        // OpenAL keeps a 16-bit copy, so the clip's own samples are not kept beside it; they are
        // turned into that copy where they lie (each 16-bit sample lands at or before its source).
        std::vector<float> samples = clip->TakeSamples();
        auto* pcm = reinterpret_cast<unsigned char*>(samples.data());
        // Going forward is what makes this work in place: sample 3 is read from bytes 12 to 15 and
        // written to bytes 6 and 7, which were read already. Clamping keeps 1.5 from overflowing
        // 16 bits; it becomes 32767.
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const auto value = static_cast<std::int16_t>(std::lrint(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
            std::memcpy(pcm + i * sizeof value, &value, sizeof value);
        }
        ALuint id = 0;
        alGenBuffers(1, &id);
        alBufferData(id, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm,
                     static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), clip->SampleRate());
        if (alGetError() != AL_NO_ERROR) {
            Log::WarningOnce("audio-buffer", "[Audio] Could not upload sound '{}'", clip->Name());
            alDeleteBuffers(1, &id);
            // Zero is OpenAL's value for no buffer, so the voice stays mute while the source's
            // clock runs on.
            return 0;
        }
        buffers.push_back({clip.get(), clip, id});
        return id;
    }

    // Makes the clip's samples on a worker, once, so a long sound never holds up a frame.
    void MakeInBackground(const std::shared_ptr<AudioClip>& clip) {
        // Sources that start the same clip together share one worker.
        for (auto& m : making)
            if (m.clip == clip) return;
        // The lambda holds its own reference, so the clip outlives the work even if its source
        // drops it.
        making.push_back({clip, std::async(std::launch::async, [clip] { clip->Samples(); })});
    }

    void ForgetFinished() {
        // A zero wait only polls. Only finished entries are erased, because destroying an
        // unfinished future from std::async would block the frame.
        std::erase_if(making, [](Making& m) { return m.done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    }

    // Buffers of clips nobody holds any more; a playing source holds its clip.
    void PurgeBuffers() {
        std::erase_if(buffers, [](Buffer& b) {
            if (!b.clip.expired()) return false;
            alDeleteBuffers(1, &b.id);
            return true;
        });
    }

    // Reuses the first free slot before growing. The silent backend can always grow; a device may
    // run out, and then the result is -1.
    int AcquireVoice() {
        for (std::size_t i = 0; i < voices.size(); ++i)
            if (!voiceUsed[i]) {
                voiceUsed[i] = 1;
                return static_cast<int>(i);
            }
        if (Silent()) {
            voices.push_back(0);
            voiceUsed.push_back(1);
            return static_cast<int>(voices.size() - 1);
        }
        // Clears any older error, so the check below speaks only for alGenSources.
        alGetError();
        ALuint id = 0;
        alGenSources(1, &id);
        if (alGetError() != AL_NO_ERROR) {
            Log::WarningOnce("audio-voices", "[Audio] Out of voices at {} playing sounds", voices.size());
            return -1;
        }
        // Positions are taken relative to the listener, which is the form Place returns.
        alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
        // OpenAL caps gain at 1 by default, which would lose mixer boosts: a group at 20 dB has a
        // gain of 10. Products above 16 are still capped.
        alSourcef(id, AL_MAX_GAIN, 16.0f);
        voices.push_back(id);
        voiceUsed.push_back(1);
        return static_cast<int>(voices.size() - 1);
    }

    void FreeVoice(int voice) {
        voiceUsed[static_cast<std::size_t>(voice)] = 0;
        if (Silent()) return;
        const ALuint id = voices[static_cast<std::size_t>(voice)];
        // OpenAL does not allow the buffer of a playing source to be changed, so the stop comes
        // first.
        alSourceStop(id);
        alSourcei(id, AL_BUFFER, 0);
    }
};

AudioSystem::AudioSystem(Runtime& runtime, AudioSettings settings) : _runtime(&runtime) {
    if (settings.output != AudioOutput::Off) {
        auto backend = std::make_unique<Backend>();
        // Only a backend that opened is kept. Otherwise the voice methods return early, and
        // sources still start, advance and end.
        if (backend->Open(settings.output, settings.sampleRate)) {
            _backend = std::move(backend);
            _output = settings.output;
            Log::Info("[Audio] Sound output: {}", OutputName(_output));
        } else {
            Log::Info("[Audio] No sound {}; audio is off", OutputName(settings.output));
        }
    }
}

AudioSystem::~AudioSystem() {
    // Sources and listeners may outlive the system, so their pointers back to it are cleared.
    for (auto& t : _sources) {
        t.source->_system = nullptr;
        t.source->_voice = -1;
    }
    for (auto* l : _listeners) l->_system = nullptr;
}

void AudioSystem::Register(AudioSource& source) {
    if (Find(source)) return;
    // Starts without a known position, so the first velocity is zero instead of a jump from the
    // origin.
    _sources.push_back({&source, {}, {}, false});
}

void AudioSystem::Unregister(AudioSource& source) {
    // The voice goes back first, while the source is still known here.
    ReleaseVoice(source);
    std::erase_if(_sources, [&](const Tracked& t) { return t.source == &source; });
}

// The pointer leads into the source list, so it holds only until a source is added or removed.
AudioSystem::Tracked* AudioSystem::Find(AudioSource& source) {
    for (auto& t : _sources)
        if (t.source == &source) return &t;
    return nullptr;
}

void AudioSystem::SetListener(AudioListener& listener, bool enabled) {
    // Removing before appending keeps each listener in the list once and the newest at the back.
    // When the newest is disabled, the one before it takes over.
    std::erase(_listeners, &listener);
    if (enabled) {
        _listeners.push_back(&listener);
        // Keeps the distance between the old and new listener from being read as speed.
        _listenerHasPosition = false;
    }
}

std::size_t AudioSystem::ActiveVoiceCount() const {
    if (!_backend) return 0;
    // Paused and waiting sources count too, as they keep their slots.
    return static_cast<std::size_t>(std::count(_backend->voiceUsed.begin(), _backend->voiceUsed.end(), 1));
}

void AudioSystem::StartVoice(AudioSource& source) {
    Tracked* tracked = Find(source);
    if (!_backend || !tracked) return;
    _backend->MakeCurrent();
    if (source._voice < 0) source._voice = _backend->AcquireVoice();
    // With no voice to be had, the source still counts as playing and its clock runs, but it is
    // not heard.
    if (source._voice < 0) return;
    if (!_backend->Silent()) {
        const ALuint id = _backend->voices[static_cast<std::size_t>(source._voice)];
        alSourceStop(id);
        alSourcei(id, AL_BUFFER, 0);
    }
    std::erase(_backend->waiting, &source);
    // The sound starts now, so it is placed from where things stand now.
    ReadListener(0);
    tracked->lastPosition = source.GetTransform().Position();
    tracked->hasPosition = true;
    // Placed before the buffer is attached, so the first samples already have the right gain,
    // pitch and direction.
    Sync(*tracked, _listenerVelocity);
    // The null output plays into nothing: a sound there needs its length, never its samples.
    if (_output == AudioOutput::Null) return;
    // A device plays a sound not made yet once a worker has made it, from where it has got to.
    if (_output == AudioOutput::Device && !source._clip->HasSamples() && !_backend->HasBuffer(source._clip.get())) {
        // Loopback does not take this path; it attaches within the call, so its sound does not
        // depend on when a worker finishes.
        _backend->MakeInBackground(source._clip);
        _backend->waiting.push_back(&source);
        return;
    }
    AttachVoice(source);
}

// Expects a valid voice, a current context and an output other than null.
void AudioSystem::AttachVoice(AudioSource& source) {
    const ALuint id = _backend->voices[static_cast<std::size_t>(source._voice)];
    const ALuint buffer = _backend->BufferFor(source._clip);
    alSourcei(id, AL_BUFFER, static_cast<ALint>(buffer));
    // The offset applies to the attached buffer, so it is set after it. A source that waited 0.2
    // seconds at pitch 1 comes in 0.2 seconds into the clip.
    alSourcef(id, AL_SEC_OFFSET, static_cast<float>(source._time));
    // A source paused while waiting gets its buffer but stays quiet until UnPause plays it.
    if (source._state == AudioSource::State::Playing) alSourcePlay(id);
}

void AudioSystem::AttachMadeVoices() {
    // Returning true takes the source off the list: it lost its voice or has just been attached.
    // False leaves it for a later frame.
    std::erase_if(_backend->waiting, [this](AudioSource* source) {
        if (source->_voice < 0) return true;
        if (!source->_clip || (!source->_clip->HasSamples() && !_backend->HasBuffer(source->_clip.get()))) return false;
        AttachVoice(*source);
        return true;
    });
    // A worker that finishes just after the pass above may be forgotten here; its source is still
    // waiting, so the next Render attaches it.
    _backend->ForgetFinished();
}

void AudioSystem::ReleaseVoice(AudioSource& source) {
    // Makes a repeated release do nothing, as when OnDisable stops a source and then unregisters
    // it.
    if (source._voice < 0) return;
    if (_backend) {
        std::erase(_backend->waiting, &source);
        _backend->MakeCurrent();
        _backend->FreeVoice(source._voice);
    }
    source._voice = -1;
}

void AudioSystem::PauseVoice(AudioSource& source, bool paused) {
    if (!_backend || _backend->Silent() || source._voice < 0) return;
    _backend->MakeCurrent();
    const ALuint id = _backend->voices[static_cast<std::size_t>(source._voice)];
    if (paused) alSourcePause(id);
    else alSourcePlay(id);
}

void AudioSystem::SeekVoice(AudioSource& source) {
    if (!_backend || _backend->Silent() || source._voice < 0) return;
    _backend->MakeCurrent();
    alSourcef(_backend->voices[static_cast<std::size_t>(source._voice)], AL_SEC_OFFSET, static_cast<float>(source._time));
}

void AudioSystem::RenderLoopback(std::span<float> interleavedStereo) {
    if (!_backend || _backend->Silent() || !_backend->render) {
        std::fill(interleavedStereo.begin(), interleavedStereo.end(), 0.0f);
        return;
    }
    _backend->MakeCurrent();
    // OpenAL counts stereo frames, not floats: a span of 1024 floats asks for 512 frames.
    _backend->render(_backend->device, interleavedStereo.data(), static_cast<ALCsizei>(interleavedStereo.size() / 2));
}

void AudioSystem::ReadListener(float dt) {
    // With no listener, the last known position and rotation stay in use.
    if (_listeners.empty()) return;
    Transform& t = _listeners.back()->GetTransform();
    const Vector3 position = t.Position();
    // A zero step, as StartVoice passes, keeps the last velocity. Moving 0.5 units in 0.02 seconds
    // gives 25 units per second.
    if (dt > 0) _listenerVelocity = _listenerHasPosition ? (position - _listenerPosition) / dt : Vector3(0);
    _listenerPosition = position;
    _listenerRotation = t.Rotation();
    _listenerHasPosition = true;
}

void AudioSystem::Render(float /*interpolation*/) {
    // Unscaled time keeps the clocks in step with the device when game time is slowed or stopped.
    const float dt = _runtime->GetTime().UnscaledDeltaTime();
    // Comes before the loop, because both the clock and the placement of every source depend on
    // the listener.
    ReadListener(dt);
    if (_backend) {
        _backend->MakeCurrent();
        if (!_backend->waiting.empty() || !_backend->making.empty()) AttachMadeVoices();
    }
    // Index loop: a source that ends is stopped here, which never adds or removes sources.
    for (std::size_t i = 0; i < _sources.size(); ++i) {
        Tracked& tracked = _sources[i];
        const Vector3 position = tracked.source->GetTransform().Position();
        tracked.velocity = (tracked.hasPosition && dt > 0) ? (position - tracked.lastPosition) / dt : Vector3(0);
        tracked.lastPosition = position;
        tracked.hasPosition = true;
        Advance(tracked, dt, _listenerVelocity);
        // Checked after Advance, which may have ended the sound and given its voice back.
        if (tracked.source->_voice >= 0) Sync(tracked, _listenerVelocity);
    }
    // Runs last, so voices that ended this frame have already let go of their buffers.
    if (_backend) _backend->PurgeBuffers();
}

namespace {

struct Placement {
    Vector3 direction; // OpenAL's listener frame: x right, y up, -z ahead
    float gain;
    float pitch;
};

// Works out direction, gain and pitch without touching OpenAL. Advance uses the pitch and Sync
// uses all three, so the clock and the voice follow the same doppler.
Placement Place(const AudioSource& s, const AudioMixerGroup& master, const Vector3& sourcePosition, const Vector3& sourceVelocity,
                const Vector3& listenerPosition, const Quaternion& listenerRotation, const Vector3& listenerVelocity) {
    const Vector3 local = glm::inverse(listenerRotation) * (sourcePosition - listenerPosition);
    const float distance = glm::length(local);
    // The z axis is flipped for OpenAL: a source at local (0, 0, 3) becomes (0, 0, -1), straight
    // ahead. A source on top of the listener has no direction and is also put ahead.
    const Vector3 positional = distance > 1e-4f ? Vector3(local.x, local.y, -local.z) / distance : Vector3(0, 0, -1);
    const float pan = s.StereoPan();
    // Keeps the panned direction at length 1: a pan of 0.6 gives (0.6, 0, -0.8).
    const Vector3 flat(pan, 0, -std::sqrt(std::max(0.0f, 1 - pan * pan)));
    const float blend = s.SpatialBlend();
    Vector3 direction = flat + (positional - flat) * blend;
    const float length = glm::length(direction);
    // Blending shortens the vector, and opposite directions can cancel out: halfway between ahead
    // and behind is zero, which falls back to ahead.
    direction = length > 1e-4f ? direction / length : Vector3(0, 0, -1);

    const AudioMixerGroup* group = s.OutputGroup();
    const float groupGain = (group ? *group : master).EffectiveGain();
    const float rolloff = LinearRolloff(distance, s.MinDistance(), s.MaxDistance());
    // The blend fades the roll-off in: a roll-off of 0.5 at blend 0.5 scales the volume by 0.75,
    // and at blend 0 distance has no effect.
    const float gain = s.Volume() * groupGain * (1 + (rolloff - 1) * blend);

    float doppler = 1;
    if (s.DopplerLevel() > 0 && distance > 1e-4f && blend > 0) {
        const Vector3 toListener = (listenerPosition - sourcePosition) / distance;
        // Keeps the level times either speed at or below 99% of the speed of sound, so the divisor
        // below stays positive.
        const float limit = AudioSystem::SpeedOfSound / s.DopplerLevel() * 0.99f;
        const float vl = std::min(glm::dot(listenerVelocity, toListener), limit);
        const float vs = std::min(glm::dot(sourceVelocity, toListener), limit);
        // A source coming closer shrinks the divisor and a listener coming closer grows the
        // dividend, so both raise the pitch. If the level times the source's speed is half the
        // speed of sound and the listener is still, the result is 1 / 0.5 = 2; at blend 0.5 that
        // becomes 1.5.
        doppler = (AudioSystem::SpeedOfSound - s.DopplerLevel() * vl) / (AudioSystem::SpeedOfSound - s.DopplerLevel() * vs);
        doppler = std::clamp(doppler, 0.25f, 4.0f);
        doppler = 1 + (doppler - 1) * blend;
    }
    return {direction, gain, s.Pitch() * doppler};
}

} // namespace

void AudioSystem::Advance(Tracked& tracked, double seconds, const Vector3& listenerVelocity) {
    AudioSource& s = *tracked.source;
    if (s._state != AudioSource::State::Playing || !s._clip) return;
    // A sound started this frame has barely begun; counting the whole frame would end it
    // before the device has played its tail.
    if (s._startFrame == _runtime->GetTime().FrameCount()) return;
    const Placement p = Place(s, _mixer.Master(), tracked.lastPosition, tracked.velocity, _listenerPosition, _listenerRotation,
                              listenerVelocity);
    const double length = s._clip->Length();
    // The clock runs at the pitch the voice is given: 0.02 seconds at pitch 1.5 moves it by 0.03.
    s._time += seconds * p.pitch;
    if (s._time < length) return;
    if (s._loop && length > 0) {
        // Keeps the overshoot, so the loop does not drift: 2.03 in a clip of 2 seconds becomes
        // 0.03. The length test above avoids a remainder by zero.
        s._time = std::fmod(s._time, length);
    } else {
        // Resets the time and returns the voice, so a finished source starts from the beginning
        // next time.
        s.Stop();
    }
}

void AudioSystem::Sync(Tracked& tracked, const Vector3& listenerVelocity) {
    AudioSource& s = *tracked.source;
    // The null output's voices hold no sound: placing them would be heard by nobody.
    if (!_backend || s._voice < 0 || _output == AudioOutput::Null) return;
    const Vector3 position = tracked.hasPosition ? tracked.lastPosition : s.GetTransform().Position();
    const Placement p = Place(s, _mixer.Master(), position, tracked.velocity, _listenerPosition, _listenerRotation,
                              listenerVelocity);
    const ALuint id = _backend->voices[static_cast<std::size_t>(s._voice)];
    alSource3f(id, AL_POSITION, p.direction.x, p.direction.y, p.direction.z);
    alSourcef(id, AL_GAIN, p.gain);
    alSourcef(id, AL_PITCH, p.pitch);
    // Sent on every call, so volume, pitch and loop changes made during playback are picked up by
    // the next Render without the setters calling the system.
    alSourcei(id, AL_LOOPING, s._loop ? AL_TRUE : AL_FALSE);
}

} // namespace Engine
