#pragma once
// Hit effects of level props: the first hit of a run by a body with a rigid body plays a sound,
// lights, a swing or particles. Every effect is ready again at the next restart.
#include "game/world/WorldSound.h"

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/tween/Tween.h"

#include <string>
#include <vector>

namespace Frostmere::Runtime::Core {
class VFXService;
}

namespace Frostmere::Runtime::Features::LevelsDesign::Misc::Environment {

class CollisionFx : public Engine::Component {
public:
    std::shared_ptr<IWorldSoundPlayer> soundPlayer;

    virtual void PlayFx(const Engine::Collision&) {}
    virtual void Restart() {}

    void OnEnable() override;
    void OnDisable() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;

protected:
    void PlaySound(SoundAsset& sound, const std::string& clip);

private:
    Engine::Connection _onRestart;
};

class CarCollisionFx : public CollisionFx {
public:
    SoundAsset hitCarSound;
    std::string hitCarSoundClip;
    Engine::Ref<Engine::GameObject> light1, light2;
    bool _isPlaying = false;

    void PlayFx(const Engine::Collision& collision) override;
    void Restart() override { _isPlaying = false; }
    // A timed routine of the lights.
    virtual void PlayLightAnimation();
    const char* TypeName() const override { return "CarCollisionFx"; }

protected:
    void SetLights(bool first, bool second);
};

class PoliceCarCollisionFx final : public CarCollisionFx {
public:
    void PlayLightAnimation() override;
    const char* TypeName() const override { return "PoliceCarCollisionFx"; }
};

class GongCollisionFx final : public CollisionFx {
public:
    SoundAsset _gongSound;
    std::string _gongSoundClip;
    Engine::Ref<Engine::GameObject> _gongTransform;
    Engine::Ref<Engine::ParticleSystem> _waveEffect;
    bool _isRinging = false;

    void PlayFx(const Engine::Collision& collision) override;
    void Restart() override;
    const char* TypeName() const override { return "GongCollisionFx"; }

private:
    Engine::Tween _animationTween;
};

class TreeCollisionFx final : public CollisionFx, public Engine::IInjectable {
public:
    Engine::Ref<Engine::ParticleSystem> _particlePrefab;
    Engine::Ref<Engine::GameObject> _fxPivot;
    bool _isPlayed = false;

    void Inject(Engine::Container& container) override;
    void Construct(Runtime::Core::VFXService& vfxService) { _vfxService = &vfxService; }
    void PlayFx(const Engine::Collision& collision) override;
    void Restart() override { _isPlayed = false; }
    const char* TypeName() const override { return "TreeCollisionFx"; }

private:
    Runtime::Core::VFXService* _vfxService = nullptr;
};

// A swing of a local rotation: set to identity, then punched by `strength` degrees.
Engine::Tween PunchLocalRotation(Engine::Runtime& runtime, Engine::GameObject& pivot, const Engine::Vector3& strength,
                                 float duration, int vibrato);

} // namespace Frostmere::Runtime::Features::LevelsDesign::Misc::Environment
