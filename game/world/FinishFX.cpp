/*
 * Plays a finish effect: particles first, then a positioned sound, either at once or after a delay
 * through the tween manager. FinishFirework reuses that path and adds a second sound. Delayed
 * calls hold a Ref and check it, so an effect destroyed in the meantime does nothing.
 */
#include "game/world/FinishFX.h"

#include "game/world/ParticleUtility.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"

namespace Frostmere {

void FinishFX::Awake() {
    if (!_particleSystem) _particleSystem = GetGameObject().GetComponent<Engine::ParticleSystem>();
}

// An asset already assigned wins over the clip name, and an empty name leaves the sound unset,
// which PlaySound skips.
void FinishFX::ResolveSound(SoundAsset& sound, const std::string& clip) {
    // Named clips become assets on first use, once the audio system is there.
    if (!sound && !clip.empty()) sound = MakeSoundAsset(GetRuntime(), clip, _soundMaxDistance);
}

Engine::Vector3 FinishFX::Position() const { return GetTransform().Position(); }

void FinishFX::SetPosition(const Engine::Vector3& position) { GetTransform().SetPosition(position); }

void FinishFX::Play(float delay) {
    auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>();
    if (delay <= 0 || !tweens) {
        Play();
        return;
    }
    Engine::Ref<FinishFX> self(this);
    // The inner call is virtual, so a firework started this way still gets its explosion: a delay
    // of 1 with an explosion delay of 0.6 sounds at 1 and 1.6 seconds.
    tweens->DelayedCall(delay, [self] {
        if (auto* fx = self.Get()) fx->Play();
    });
}

void FinishFX::Play() {
    if (!_particleSystem) _particleSystem = GetGameObject().GetComponent<Engine::ParticleSystem>();
    if (auto* system = _particleSystem.Get()) ParticleUtility::Play(*system);
    ResolveSound(_sound, _soundClip);
    PlaySound(_sound, 25.0f);
}

void FinishFX::PlaySound(const SoundAsset& sound, float minDistance) {
    if (soundPlayer && sound) soundPlayer->PlayAt(*sound, Position(), minDistance);
}

void FinishFirework::Play() {
    FinishFX::Play();
    ResolveSound(_explosionSound, _explosionSoundClip);
    auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>();
    // Without a tween manager or a positive delay, the explosion plays together with the launch
    // sound instead of being lost.
    if (!tweens || _explosionDelay <= 0) {
        PlaySound(_explosionSound, 50.0f);
        return;
    }
    Engine::Ref<FinishFirework> self(this);
    tweens->DelayedCall(_explosionDelay, [self] {
        if (auto* fx = self.Get()) fx->PlaySound(fx->_explosionSound, 50.0f);
    });
}

} // namespace Frostmere
