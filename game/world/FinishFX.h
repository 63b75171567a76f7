#pragma once
// One finish-line effect placed in the level: a particle system and its sound. Fireworks add a
// later explosion sound.
#include "game/world/WorldSound.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"

#include <memory>
#include <string>

namespace Frostmere {

class FinishFX : public Engine::Component {
public:
    Engine::Ref<Engine::ParticleSystem> _particleSystem;
    SoundAsset _sound;
    // Scene files name a clip; the asset is made from it when the effect wakes.
    std::string _soundClip;
    float _soundMaxDistance = 500;
    std::shared_ptr<IWorldSoundPlayer> soundPlayer;

    Engine::Vector3 Position() const;
    void SetPosition(const Engine::Vector3& position);
    // After delay seconds of game time, or now when delay is not positive.
    virtual void Play(float delay);
    virtual void Play();

    void Awake() override;
    const char* TypeName() const override { return "FinishFX"; }

protected:
    void PlaySound(const SoundAsset& sound, float minDistance);
    void ResolveSound(SoundAsset& sound, const std::string& clip);
};

class FinishFirework final : public FinishFX {
public:
    float _explosionDelay = 0.6f;
    SoundAsset _explosionSound;
    std::string _explosionSoundClip;

    using FinishFX::Play;
    void Play() override;
    const char* TypeName() const override { return "FinishFirework"; }
};

} // namespace Frostmere
