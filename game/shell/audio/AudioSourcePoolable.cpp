/*
 * Plays a one-shot sound through activation: Play stores the callback and activates the object,
 * OnEnable notes the frame, and Update starts the source on a later frame, then releases once it
 * is no longer playing.
 */
#include "game/shell/audio/AudioSourcePoolable.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace Frostmere {

void AudioSourcePoolable::Play(std::function<void()> onComplete) {
    _onComplete = std::move(onComplete);
    GetGameObject().SetActive(true);
}

void AudioSourcePoolable::OnEnable() {
    _enabledFrame = GetTime().FrameCount();
    _started = false;
}

void AudioSourcePoolable::Update() {
    if (!_started) {
        if (GetTime().FrameCount() == _enabledFrame) return; // start one frame later
        _started = true;
        if (_source) _source->Play();
        return;
    }
    // A missing source counts as finished, so the object does not stay active forever.
    if (!_source || !_source->IsPlaying()) Release();
}

void AudioSourcePoolable::Release() {
    auto onComplete = std::move(_onComplete);
    _onComplete = nullptr;
    if (onComplete) onComplete();
    if (_source) _source->Stop();
    GetGameObject().SetActive(false);
}

} // namespace Frostmere
