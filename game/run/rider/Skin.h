#pragma once
// The rider's model: a skinned character with an animator ("Idle", "Ride", "Pick", "Select",
// "Reset", the stand-up and after-stand-up clips, idle variations), its ride pose on the sled,
// its landing squash, and the preview calls of the shop.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/world/TrailCleaner.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace Engine {
class Animator;
class Collider;
class MeshRenderer;
} // namespace Engine

namespace Frostmere {

class IKController;
class Ragdoll;

// Where a model sits in a preview, and the preview's two calls.
class IShopItem {
public:
    virtual ~IShopItem() = default;
    virtual Engine::Vector3 Offset() const = 0;
    virtual Engine::Quaternion Rotation() const = 0;
    virtual Engine::Vector3 Scale() const = 0;
    virtual void Pick() = 0;
    virtual void Select() = 0;
    virtual void Dispose() = 0;
    // The model's object, which the preview places and lays out.
    virtual Engine::GameObject& ModelObject() const = 0;
};

class ShopItem : public Engine::Component, public IShopItem {
public:
    Engine::GameObject& ModelObject() const override { return GetGameObject(); }
    Engine::Vector3 Offset() const override { return offset; }
    Engine::Quaternion Rotation() const override { return rotation; }
    Engine::Vector3 Scale() const override { return scale; }
    void Dispose() override;

    Engine::Vector3 offset{0};
    Engine::Quaternion rotation{1, 0, 0, 0};
    Engine::Vector3 scale{1};
};

class Skin final : public ShopItem {
public:
    struct Setup {
        std::vector<Engine::MeshRenderer*> renderers;
        Engine::Animator* animator = nullptr;
        Ragdoll* ragdoll = nullptr;
        IKController* ik = nullptr;
        std::vector<std::string> idleClips, afterStandUpClips; // animator states
        std::vector<Engine::Ref<TrailCleaner>> trailCleaners;   // the snow the boots kick up while riding
    };
    void Configure(Setup setup) { _setup = std::move(setup); }

    Engine::Animator* GetAnimator() const { return _setup.animator; }
    Ragdoll* GetRagdoll() const { return _setup.ragdoll; }
    IKController* GetIKController() const { return _setup.ik; }
    const std::vector<Engine::MeshRenderer*>& Renderers() const { return _setup.renderers; }

    void Pick() override;
    void Select() override;
    void Ride(bool instant);
    void ExitRide(bool instant);
    void SetRidePosition(bool ride, bool instant);
    void OnCrash() {
        _ride = false;
        SetTrailEmission(false);
    }
    void OnStandUp();
    void PlayRandomAfterStandUp();
    void PlayRandomIdle(std::function<void()> callback = {});
    // Cross-fades to the clip's state unless riding; onComplete when the clip ends.
    void PlayAnimation(const std::string& state, std::function<void()> onComplete = {});
    void OnGroundEnter(float impactForce, Engine::Collider* collider, bool silent);
    // Empties every trail, so a new run does not start with the last one's snow in the air.
    void ClearTrails();
    // Copies mesh, materials and active state of each renderer of the other skin (same layout).
    void ApplySkin(const Skin& other);
    bool IsRiding() const { return _ride; }

    Engine::Vector3 idlePosition{0};
    Engine::Quaternion idleRotation{1, 0, 0, 0};
    Engine::Vector3 ridePosition{0, -0.1f, 0};
    Engine::Quaternion rideRotation = Engine::Math::EulerDegrees({-20, 0, 0});

    void OnEnable() override;
    void Update() override;
    const char* TypeName() const override { return "Skin"; }

private:
    void CrossFadeToIdle();
    void SetTrailEmission(bool on);

    Setup _setup;
    bool _ride = false;
    // The ride pose blend: from, to, elapsed (negative when none).
    Engine::Vector3 _fromPosition{0}, _toPosition{0};
    Engine::Quaternion _fromRotation{1, 0, 0, 0}, _toRotation{1, 0, 0, 0};
    float _rideElapsed = -1;
    // The clip being waited for, and what to do when it ends.
    std::string _playing;
    float _playingStarted = 0;
    std::function<void()> _onComplete;
    // The landing squash: elapsed and strength.
    float _squishElapsed = -1, _squishStrength = 0;
    // The idle variation routine.
    float _idleWait = 0;
    bool _idleOtherSeen = false;
    std::mt19937 _random{std::random_device{}()};
};

} // namespace Frostmere
