#pragma once
// The game scene's music: cross-fades between tracks on two sources over unscaled time, so a
// paused game (time scale 0) still fades.
#include "engine/core/Component.h"
#include "game/shell/audio/IMusicManager.h"

#include <memory>

namespace Engine {
class AudioSource;
}

namespace Frostmere::Audio {

class MusicManager final : public Engine::Component, public IMusicManager {
public:
    const char* TypeName() const override { return "MusicManager"; }

    void SetTrack(std::shared_ptr<Engine::AudioClip> track) override;
    void PlayDefaultTrack() override { SetTrack(nullptr); }
    // A missing track is ignored.
    void SetDefaultTrack(std::shared_ptr<Engine::AudioClip> track);

    float CrossfadeDuration() const { return _crossfadeDuration; }
    void SetCrossfadeDuration(float seconds) { _crossfadeDuration = seconds; }
    Engine::AudioSource* Active() const { return _active; }
    Engine::AudioSource* Outgoing() const { return _outgoing; }
    float Fade() const { return _fade; }

    void Awake() override;
    void Update() override;

private:
    float _crossfadeDuration = 1.5f;
    Engine::AudioSource* _active = nullptr;
    Engine::AudioSource* _outgoing = nullptr;
    std::shared_ptr<Engine::AudioClip> _defaultTrack;
    float _trackVolume = 1;
    float _fade = 1;
};

} // namespace Frostmere::Audio
