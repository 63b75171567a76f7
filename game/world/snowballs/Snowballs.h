#pragma once
// Rolling snowballs: a group hides its snowballs at the top of their tracks and arms one at
// random each run; when the level starts the group, that one rolls down and bursts on a hit.
#include "game/world/WorldSound.h"
#include "game/world/WorldTriggers.h"
#include "game/world/hazards/HazardTrigger.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/spline/SplineFollower.h"
#include "game/world/TrailCleaner.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace Frostmere::Runtime::Features::LevelsDesign::Snowballs {

struct SnowballFracturedData {
    std::vector<Engine::Vector3> Positions;
};

// Its solid contacts reach it through the collision relay the level puts beside it.
class SnowballController final : public ICollisionReceiver {
public:
    Engine::Ref<Engine::SplineFollower> _splineFollower;
    Engine::Ref<Engine::GameObject> _fracturedSnowballGo;
    SoundAsset _destructionSound;
    std::string _destructionSoundClip;
    std::shared_ptr<IWorldSoundPlayer> soundPlayer;
    Engine::Ref<Engine::Collider> _snowballCollider;
    std::vector<Engine::Ref<TrailCleaner>> _trailCleaners;
    Engine::Ref<Engine::AudioSource> _rollingSound;
    float _rollingSoundMaxSpeed = 40;
    // Layers whose touch bursts the snowball (the relay of its contacts).
    std::uint32_t _burstLayers = 1u << 2;
    SnowballFracturedData _fracturedSnowballData;
    std::vector<Engine::Rigidbody*> _fractures;
    bool _isInitialized = false;

    void Init();
    void Follow();
    void Stop();
    void Restart(bool show);
    void ResetFractured();
    void Destroy() { Destroy(nullptr); }
    void Destroy(const Engine::Collision* collision);
    bool IsRolling() const;

    void Awake() override;
    void Update() override;
    void OnRelayedCollision(const Engine::Collision& collision) override;
    void OnTriggerEnter(Engine::Collider& other) override;
    const char* TypeName() const override { return "SnowballController"; }

private:
    double _startPercent = 0;
};

class SnowballsController final : public IHazardStart {
public:
    Engine::Ref<SnowballController> _activeController;
    std::vector<Engine::Ref<SnowballController>> _controllers;

    void Follow();
    void Restart();
    void StartHazard() override { Follow(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "SnowballsController"; }

private:
    void PrepareRandomSnowball();
    Engine::Connection _onRestart;
};

} // namespace Frostmere::Runtime::Features::LevelsDesign::Snowballs
