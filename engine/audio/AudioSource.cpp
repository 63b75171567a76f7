/*
 * Holds the playback state and settings of one sound, and passes each change of state on to the
 * audio system, which lends it a voice. State is changed here even when no system or voice is
 * there. The clock is moved by the system's Advance, not by this class. Enabling registers the
 * source before it may play, and disabling stops it before it unregisters.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {
// Clamping would let NaN through, so the setters replace non-finite values first.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
} // namespace

AudioSource::~AudioSource() {
    if (_system) _system->Unregister(*this);
}

AudioSystem* AudioSource::FindSystem() const { return GetRuntime().GetSystem<AudioSystem>(); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == _clip) return;
    // Stopping first makes the voice let go of its buffer while the old clip is still held.
    Stop();
    _clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) { _volume = std::clamp(Finite(volume, 0), 0.0f, 1.0f); }
// The lower limit stays above zero, so the clock of a playing source keeps moving forward.
void AudioSource::SetPitch(float pitch) { _pitch = std::clamp(Finite(pitch, 1), 0.01f, 4.0f); }
void AudioSource::SetSpatialBlend(float blend) { _spatialBlend = std::clamp(Finite(blend, 0), 0.0f, 1.0f); }
void AudioSource::SetMinDistance(float distance) { _minDistance = std::max(Finite(distance, 1), 0.0f); }
void AudioSource::SetMaxDistance(float distance) { _maxDistance = std::max(Finite(distance, 500), 0.0f); }
void AudioSource::SetDopplerLevel(float level) { _dopplerLevel = std::clamp(Finite(level, 0), 0.0f, 5.0f); }
void AudioSource::SetStereoPan(float pan) { _stereoPan = std::clamp(Finite(pan, 0), -1.0f, 1.0f); }
void AudioSource::SetPriority(int priority) { _priority = std::clamp(priority, 0, 256); }

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        Log::WarningOnce("audio-play-inactive", "[Audio] Cannot play a disabled or inactive audio source ({})",
                         GetGameObject().Name());
        return;
    }
    if (!_clip || _clip->Frames() == 0) {
        // A missing or empty clip also ends whatever was playing.
        Stop();
        return;
    }
    // From the start, unless a time was set while stopped (culled loops resume mid-clip).
    if (_state != State::Stopped) {
        if (_system) _system->ReleaseVoice(*this);
        _time = 0;
    }
    _state = State::Playing;
    // Advance skips the frame noted here, so the sound is not charged for time before it began.
    _startFrame = GetTime().FrameCount();
    if (_system) _system->StartVoice(*this);
}

void AudioSource::Stop() {
    if (_state == State::Stopped) return;
    _state = State::Stopped;
    _time = 0;
    if (_system) _system->ReleaseVoice(*this);
}

void AudioSource::Pause() {
    if (_state != State::Playing) return;
    _state = State::Paused;
    if (_system) _system->PauseVoice(*this, true);
}

void AudioSource::UnPause() {
    if (_state != State::Paused) return;
    _state = State::Playing;
    if (_system) _system->PauseVoice(*this, false);
}

void AudioSource::SetTime(float seconds) {
    if (!_clip) return;
    // Limited to the clip's length. At exactly that point, a playing source ends or wraps on its
    // next Advance.
    _time = std::clamp(static_cast<double>(Finite(seconds, 0)), 0.0, static_cast<double>(_clip->Length()));
    if (_system && _state != State::Stopped) _system->SeekVoice(*this);
}

void AudioSource::Awake() {
    AudioSystem* system = FindSystem();
    if (!system) return;
    // A clip or group set from code before waking wins over the name from the scene.
    if (!_clipName.empty() && !_clip) _clip = system->Clips().Find(_clipName);
    if (!_outputName.empty() && !_output) {
        _output = system->Mixer().FindGroup(_outputName);
        if (!_output)
            Log::WarningOnce(fmt::format("audio-group:{}", _outputName), "[Audio] No mixer group named '{}'", _outputName);
    }
}

void AudioSource::OnEnable() {
    _system = FindSystem();
    // Must come before Play, because StartVoice ignores sources that are not registered.
    if (_system) _system->Register(*this);
    if (_playOnAwake) Play();
}

void AudioSource::OnDisable() {
    // Must come while the system pointer is still set, since Stop hands the voice back through it.
    Stop();
    if (_system) _system->Unregister(*this);
    _system = nullptr;
}

void AudioSource::OnDestroy() {
    if (_system) _system->Unregister(*this);
    _system = nullptr;
}

} // namespace Engine
