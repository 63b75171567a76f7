/*
 * Switches a character between animation and physics and brings it back to its feet.
 * SetActive(true) stops the animator, detaches the object and lets the limbs fall. StandUp freezes
 * them, moves the root to the hips and gives Update a pose to blend towards. HandOver ends this by
 * turning the ragdoll off, running the callback and starting the clip. Turning it off does not
 * attach the object again; that takes ResetParent.
 */
#include "game/run/rider/Ragdoll.h"

#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/run/player/PlayerPhysicsBody.h"
#include "game/run/rider/Skin.h"

#include <limits>

namespace Frostmere {

using Engine::Vector3;

void Ragdoll::Configure(Setup setup) { _setup = std::move(setup); }

void Ragdoll::SetActive(bool value) {
    _active = value;
    if (_setup.animator) _setup.animator->SetEnabled(!value);
    // Stored on the first call only, and before the detaching below; a later call could find the
    // object without its parent.
    if (!_hasParent) {
        _hasParent = true;
        _parent = GetGameObject().Parent();
        _baseBoneTransform = BoneTransform(GetTransform());
    }
    // Detached, the body falls in the world and no longer follows the sled.
    if (value) GetGameObject().SetParent(nullptr, true);
    else StopTimers();
    for (auto* collider : _setup.colliders) collider->SetEnabled(value);
    for (auto* body : _setup.rigidbodies) body->SetKinematic(!value);
}

void Ragdoll::SetIgnoreColliders(const std::vector<Engine::Collider*>& colliders) {
    auto* world = GetRuntime().GetSystem<Engine::PhysicsWorld>();
    if (!world) return;
    for (auto* mine : _setup.colliders)
        for (auto* theirs : colliders)
            if (mine && theirs) world->IgnoreCollision(*mine, *theirs, true);
}

// Needs an earlier SetActive call, which stores the parent, and does nothing if that parent is
// gone. The local pose is written after attaching because it is relative to the parent.
void Ragdoll::ResetParent() {
    if (!_hasParent) return;
    Engine::GameObject* parent = _parent.Get();
    if (!parent) return;
    GetGameObject().SetParent(parent, false);
    GetTransform().SetLocalPosition(_baseBoneTransform.Position);
    GetTransform().SetLocalRotation(_baseBoneTransform.Rotation);
}

void Ragdoll::SetVelocity(const Vector3& v) {
    // Every limb leaves at the rider's speed, so the joints do not start stretched.
    for (auto* body : _setup.rigidbodies) body->SetVelocity(v);
}

void Ragdoll::StandUp(std::function<void()> callback) {
    // Straight up remains the normal when the ray finds no ground.
    Vector3 normal(0, 1, 0);
    const Engine::GameObject* main = _setup.physicsBody ? &_setup.physicsBody->GetGameObject() : &GetGameObject();
    if (auto* world = GetRuntime().GetSystem<Engine::PhysicsWorld>()) {
        Engine::RaycastHit hit;
        // From half a metre up: a ray starting a hand's width over a surface can miss it.
        if (world->Raycast(main->GetTransform().Position() + Vector3(0, 0.5f, 0), Vector3(0, -1, 0), hit, 2.5f, 1u))
            normal = hit.normal;
    }
    // On flat ground a forward of (0, 1, 0) gives 1 and takes the back pose, while (0, -1, 0)
    // gives -1 and takes the belly. An inactive ragdoll takes the back pose in either case. The
    // choice is made here because the other overload clears _active.
    const bool onBack = glm::dot(main->GetTransform().Forward(), normal) > 0 || !_active;
    if (onBack) StandUp(_setup.standUpBackBones, _setup.standUpBackClip, normal, std::move(callback));
    else StandUp(_setup.standUpBellyBones, _setup.standUpBellyClip, normal, std::move(callback));
}

void Ragdoll::StandUp(const std::vector<BoneTransform>& pose, const std::string& clip, const Vector3& normal,
                      std::function<void()> callback) {
    _active = false;
    StopTimers();
    // Kinematic bodies no longer answer to gravity or joints, which would pull against the blend.
    // The colliders keep their state until HandOver.
    for (auto* body : _setup.rigidbodies) body->SetKinematic(true);
    if (_setup.animator) {
        // A running animator would write over the blended bones.
        _setup.animator->SetEnabled(false);
        _setup.animator->applyRootMotion = false;
    }
    Engine::GameObject* hips = _setup.hipsBone;
    if (hips) {
        // The hips' world pose is saved because moving the root carries its children along.
        // Writing it back afterwards leaves the body lying where it fell.
        const Vector3 hipsPosition = hips->GetTransform().Position();
        const Engine::Quaternion hipsRotation = hips->GetTransform().Rotation();
        Vector3 facing = GetTransform().Forward();
        if (auto* renderer = GetRuntime().GetSystem<Engine::Renderer>())
            if (auto* camera = renderer->MainCamera()) facing = camera->GetTransform().Position() - hipsPosition;
        if (glm::length(normal) > std::numeric_limits<float>::epsilon()) {
            const Vector3 n = glm::normalize(normal);
            // Takes out the part along the normal, so the root turns within the ground plane: (3,
            // 4, 0) over a normal of (0, 1, 0) becomes (3, 0, 0).
            facing -= n * glm::dot(facing, n);
        }
        // A camera straight above the hips leaves almost nothing of the direction, and a zero
        // vector cannot be normalized.
        if (glm::length(facing) < 1e-4f) facing = Vector3(0, 0, 1);
        const Engine::Quaternion rotation = Engine::Math::LookRotation(glm::normalize(facing), normal);
        // The root stays at hip height unless ground lies within 1.5 metres below the hips: the
        // ray is 2 metres long and starts half a metre above them.
        float height = hipsPosition.y;
        if (auto* world = GetRuntime().GetSystem<Engine::PhysicsWorld>()) {
            Engine::RaycastHit hit;
            if (world->Raycast(hipsPosition + Vector3(0, 0.5f, 0), Vector3(0, -1, 0), hit, 2.0f, _setup.groundLayer))
                height = hit.point.y;
        }
        GetTransform().SetPositionAndRotation({hipsPosition.x, height, hipsPosition.z}, rotation);
        hips->GetTransform().SetPositionAndRotation(hipsPosition, hipsRotation);
    }
    _standUpCallback = std::move(callback);
    _standUpClip = clip;
    // Update pairs bones and pose entries by index, so the sizes must match. Otherwise, or without
    // a clip, the blend is skipped and the callback runs within this call.
    if (clip.empty() || pose.size() != _setup.bones.size()) {
        HandOver();
        return;
    }
    // Only the address is kept; the pose lives in _setup and must stay unchanged until the blend
    // ends.
    _standUpPose = &pose;
    _standUpElapsed = 0;
}

void Ragdoll::Update() {
    if (_standUpElapsed < 0 || !_standUpPose) return;
    _standUpElapsed += GetTime().DeltaTime();
    // Every update moves each bone by the blend's value of its remaining way.
    const float value = Engine::Math::Clamp01(_standUpElapsed / (5 * _standUpDuration));
    // The value is 0.1 halfway and 0.2 at the end of the duration, when an update covers a fifth
    // of what is left. The steps build on each other, since each starts from the bone's present
    // pose.
    for (std::size_t i = 0; i < _setup.bones.size(); ++i) {
        auto& t = _setup.bones[i]->GetTransform();
        const BoneTransform& target = (*_standUpPose)[i];
        t.SetLocalPosition(glm::mix(t.LocalPosition(), target.Position, value));
        Engine::Quaternion to = target.Rotation;
        // A quaternion and its negative are the same rotation; flipping the sign makes the blend
        // take the shorter way.
        if (glm::dot(t.LocalRotation(), to) < 0) to = -to;
        t.SetLocalRotation(glm::normalize(glm::lerp(t.LocalRotation(), to, value)));
    }
    if (_standUpElapsed >= _standUpDuration) HandOver();
}

void Ragdoll::HandOver() {
    // Comes first because it ends the blend, so Update cannot hand over twice, and enables the
    // animator before Play.
    SetActive(false);
    // Moved out and cleared before the call, so a callback that starts another StandUp can store a
    // new one without losing it.
    auto callback = std::move(_standUpCallback);
    _standUpCallback = {};
    if (callback) callback();
    if (!_standUpClip.empty() && _setup.animator) {
        _setup.animator->Play(_standUpClip);
        if (_setup.skin) _setup.skin->OnStandUp();
    } else if (_setup.skin && !_setup.skin->IsRiding()) {
        // Reached without a clip or an animator; a skin that is already riding is left as it is.
        _setup.skin->PlayRandomAfterStandUp();
    }
}

// Ends the blend only; the stored callback and clip stay.
void Ragdoll::StopTimers() {
    _standUpElapsed = -1;
    _standUpPose = nullptr;
}

} // namespace Frostmere
