#pragma once
// The rider's crash body: the skin's bones carry kinematic bodies that follow the animation
// until a crash lets them fall as a ragdoll of joined bodies; afterwards the character is
// stood up facing the camera and handed back to the animator.
#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine {
class Animator;
class Collider;
class Rigidbody;
} // namespace Engine

namespace Frostmere {

class PlayerPhysicsBody;
class Skin;

struct BoneTransform {
    Engine::Vector3 Position{0};
    Engine::Quaternion Rotation{1, 0, 0, 0};
    BoneTransform() = default;
    BoneTransform(const Engine::Vector3& p, const Engine::Quaternion& r) : Position(p), Rotation(r) {}
    explicit BoneTransform(const Engine::Transform& t) : Position(t.LocalPosition()), Rotation(t.LocalRotation()) {}
};

class Ragdoll final : public Engine::Component {
public:
    struct Setup {
        std::vector<Engine::Rigidbody*> rigidbodies;
        std::vector<Engine::Collider*> colliders;
        std::uint32_t groundLayer = 1;
        PlayerPhysicsBody* physicsBody = nullptr;
        Engine::Animator* animator = nullptr;
        Skin* skin = nullptr;
        std::string standUpBellyClip, standUpBackClip; // animator states; empty for none
        Engine::GameObject* hipsBone = nullptr;
        std::vector<Engine::GameObject*> bones;
        std::vector<BoneTransform> standUpBellyBones, standUpBackBones;
    };
    void Configure(Setup setup);

    void SetActive(bool value);
    void SetActive() { SetActive(true); }
    void SetDeactive() { SetActive(false); }
    void SetIgnoreColliders(const std::vector<Engine::Collider*>& colliders);
    void ResetParent();
    void SetVelocity(const Engine::Vector3& v);
    void StandUp(std::function<void()> callback = {});
    bool IsActive() const { return _active; }
    // Standing up: the bones blend towards the stand-up pose, the hand-over has not come yet.
    bool IsStandingUp() const { return _standUpElapsed >= 0; }
    PlayerPhysicsBody* PhysicsBody() const { return _setup.physicsBody; }
    const std::vector<Engine::Rigidbody*>& Rigidbodies() const { return _setup.rigidbodies; }
    const std::vector<Engine::Collider*>& Colliders() const { return _setup.colliders; }

    float StandUpDuration() const { return _standUpDuration; }

    void Update() override;
    const char* TypeName() const override { return "Ragdoll"; }

private:
    void StandUp(const std::vector<BoneTransform>& pose, const std::string& clip, const Engine::Vector3& normal,
                 std::function<void()> callback);
    void HandOver();
    void StopTimers();

    Setup _setup;
    float _standUpDuration = 0.75f;
    bool _active = false;
    // The bone blend (its value and elapsed time) and the hand-over delay; none when negative.
    float _standUpElapsed = -1;
    const std::vector<BoneTransform>* _standUpPose = nullptr;
    std::string _standUpClip;
    std::function<void()> _standUpCallback;
    Engine::Ref<Engine::GameObject> _parent;
    bool _hasParent = false;
    BoneTransform _baseBoneTransform;
};

} // namespace Frostmere
