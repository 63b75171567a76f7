#pragma once
// The sled's model: the holds where the rider's hands and feet go, its parts (a propeller that
// spins with the speed), its visual upgrade levels and its landing squash.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/run/rider/Skin.h"
#include "game/run/rider/Upgradable.h"
#include "game/shell/storage/CallbackList.h"
#include "game/world/WorldProps.h"

#include <vector>

namespace Engine {
class AudioSource;
class ParticleSystem;
} // namespace Engine

namespace Frostmere {

class Sled;

class SledPart : public Engine::Component {
public:
    void Init(Sled& sled) {
        _sled = &sled;
        OnInited(sled);
    }

protected:
    virtual void OnInited(Sled& sled) = 0;
    Sled* _sled = nullptr;
};

class Sled final : public Upgradable<UpgradeInfo>, public IShopItem {
public:
    Engine::Vector3 Offset() const override { return offset; }
    Engine::Quaternion Rotation() const override { return rotation; }
    Engine::Vector3 Scale() const override { return scale; }
    void Pick() override {}
    void Select() override;
    void Dispose() override { Engine::Destroy(GetGameObject()); }
    Engine::GameObject& ModelObject() const override { return GetGameObject(); }

    void SetSpeed(float speed) { OnSpeedUpdated(speed); }
    void SetVerticalSpeed(float speed) { OnVerticalSpeedUpdated(speed); }
    void OnLand(float impactForce, bool silent);

    Engine::GameObject* LeftHandIK = nullptr;
    Engine::GameObject* RightHandIK = nullptr;
    Engine::GameObject* LeftLegIK = nullptr;
    Engine::GameObject* RightLegIK = nullptr;
    Engine::Vector3 offset{0};
    Engine::Quaternion rotation{1, 0, 0, 0};
    Engine::Vector3 scale{1};

    CallbackList<float> OnSpeedUpdated;
    CallbackList<float> OnVerticalSpeedUpdated;

    void Start() override;
    void Update() override;
    const char* TypeName() const override { return "Sled"; }

private:
    void Punch(float amount);
    float _punchElapsed = -1, _punchAmount = 0;
    float _squishElapsed = -1, _squishStrength = 0;
};

// Blades that spin with the speed; their particles and sound follow it.
class Propeller final : public SledPart {
public:
    float maxRotationSpeed = 720;
    float fadeSpeed = 120;
    float speedFactor = 1;
    float maxVolume = 1;
    Engine::Ref<ConstantRotation> bladesRotation; // spins the blades at the current force
    Engine::ParticleSystem* particles = nullptr;
    Engine::AudioSource* audioSource = nullptr;
    Engine::Color transparentColor{1, 1, 1, 0}, whiteColor{1, 1, 1, 1};

    float Force() const { return _force; }
    float Volume() const { return _volume; }
    float Pitch() const { return _pitch; }

    void OnEnable() override;
    void Update() override;
    const char* TypeName() const override { return "Propeller"; }

private:
    void OnInited(Sled& sled) override;
    // The loop starts somewhere inside the clip, so two propellers never buzz in step.
    void StartSound();
    float _force = 0, _speed = 0, _volume = 0, _pitch = 0.4f;
    bool _updated = false;
    int _soundStep = -1; // frames of the sound routine: 0 start it, 1 check it plays, -1 done
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere
