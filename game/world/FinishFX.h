#pragma once
// One finish-line effect placed in the level: a particle system and its sound. Fireworks add a
// later explosion sound.
#include "game/world/WorldSound.h"

#include "engine/render/ParticleSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <memory>

namespace Frostmere {

class FinishFX : public Engine::Component {
public:
    Engine::Ref<Engine::ParticleSystem> _particleSystem;
    WorldSoundAsset _sound;
    std::shared_ptr<IWorldSoundPlayer> soundPlayer;

    Engine::Vector3 Position() const;
    void SetPosition(const Engine::Vector3& position);
    // After delay seconds of game time, or now when delay is not positive.
    virtual void Play(float delay);
    virtual void Play();

    void Awake() override;
    const char* TypeName() const override { return "FinishFX"; }

protected:
    void PlaySound(const WorldSoundAsset& sound, float minDistance);
};

class FinishFirework final : public FinishFX {
public:
    float _explosionDelay = 0.6f;
    WorldSoundAsset _explosionSound;

    using FinishFX::Play;
    void Play() override;
    const char* TypeName() const override { return "FinishFirework"; }
};

} // namespace Frostmere
