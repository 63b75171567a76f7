#pragma once
// Speed pads and ramps: a trigger that gives each body passing through one push along its
// direction, then leaves that body alone for a while so one pass is one push.
#include "game/world/WorldSound.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"

#include <memory>
#include <string>
#include <vector>

namespace Frostmere {

class Booster : public Engine::Component {
public:
    float _wait = 2.0f;                        // seconds of game time a pushed body is ignored
    Engine::Vector3 _forceDirection{0, 0, 1}; // in the pad's local space
    float _force = 100.0f;                     // impulse at low speed
    float _forceReductionDivisor = 32.0f;      // speed from which the impulse falls off
    float _fastThreshold = 40.0f;              // speed along the push above which the fast sound plays
    SoundAsset _sound;
    SoundAsset _soundFast;
    // Scene files name clips; the assets are made from them on first use.
    std::string _soundClip, _soundFastClip;
    std::shared_ptr<IWorldSoundPlayer> soundPlayer;

    // The push in world space: the local direction through rotation and scale, normalised; zero
    // when it is too short to have a direction.
    Engine::Vector3 PushDirection() const;
    // The impulse for a body at this speed.
    float ImpulseAt(float speed) const;
    bool IsBoosted(const Engine::Rigidbody& body) const;
    void Push(Engine::Rigidbody& body);

    void OnEnable() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;
    const char* TypeName() const override { return "Booster"; }

protected:
    virtual void OnApplyForce(Engine::Rigidbody& body, const Engine::Vector3& force, float forceMultiplier);
    virtual void OnBodyLeft(Engine::Rigidbody& body);

private:
    void Forget(const Engine::Rigidbody* body);
    void PlaySound(const Engine::Vector3& velocity, const Engine::Vector3& direction);
    std::vector<Engine::Ref<Engine::Rigidbody>> _boostedRigidbodies;
};

// The launch of a ramp: a push that tells the game a jump was made.
class RampBooster final : public Booster {
public:
    const char* TypeName() const override { return "RampBooster"; }

protected:
    void OnApplyForce(Engine::Rigidbody& body, const Engine::Vector3& force, float forceMultiplier) override;
    void OnBodyLeft(Engine::Rigidbody& body) override;
};

} // namespace Frostmere
