/*
 * Cross-fades music by swapping two sources: SetTrack makes the current source the outgoing one
 * and starts the new clip silently on the other, then Update raises one volume while lowering the
 * other. Awake has to run first, since it sets up both sources and takes the default track and
 * full volume from the first.
 */
#include "game/shell/audio/MusicManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <utility>

namespace Frostmere::Audio {

void MusicManager::Awake() {
    auto& object = GetGameObject();
    _active = object.GetComponent<Engine::AudioSource>();
    if (!_active) _active = &object.AddComponent<Engine::AudioSource>();
    _defaultTrack = _active->Clip();
    _trackVolume = _active->Volume();
    _outgoing = &object.AddComponent<Engine::AudioSource>();
    _outgoing->SetOutputGroup(_active->OutputGroup());
    _outgoing->SetSpatialBlend(_active->SpatialBlend());
    _outgoing->SetPriority(_active->Priority());
    _outgoing->SetLoop(true);
    _outgoing->SetPlayOnAwake(false);
    _outgoing->SetVolume(0);
}

void MusicManager::SetTrack(std::shared_ptr<Engine::AudioClip> track) {
    if (!track) track = _defaultTrack;
    // Asking for the track that is already playing changes nothing, so its fade does not restart.
    if (!track || !_active || (_active->Clip() == track && _active->IsPlaying())) return;
    std::swap(_active, _outgoing);
    _active->SetClip(std::move(track));
    _active->SetVolume(0);
    _active->Play();
    _fade = 0;
}

void MusicManager::SetDefaultTrack(std::shared_ptr<Engine::AudioClip> track) {
    if (!track) return;
    _defaultTrack = std::move(track);
    PlayDefaultTrack();
}

void MusicManager::Update() {
    if (_fade >= 1 || !_active || !_active->IsPlaying()) return;
    // A frame of 0.3 s in a 1.5 s fade adds 0.2; a duration of zero or less finishes in one step.
    const float step = _crossfadeDuration > 0 ? GetTime().UnscaledDeltaTime() / _crossfadeDuration : 1.0f;
    _fade = std::min(1.0f, _fade + step);
    _active->SetVolume(_fade * _trackVolume);
    _outgoing->SetVolume(_trackVolume * (1 - _fade));
    if (_fade >= 1) _outgoing->Stop();
}

} // namespace Frostmere::Audio
