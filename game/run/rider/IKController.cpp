/*
 * Pulls the rider's limbs to points on the sled by weights that fade in and out. Configure
 * supplies the chains and their targets, the two setters supply the points, and SetActive starts a
 * fade that Update advances. Solve then uses the weights, and has to run after the animation has
 * posed the bones, since it bends that pose.
 */
#include "game/run/rider/IKController.h"

#include "engine/anim/TwoBoneIK.h"
#include "engine/core/Time.h"

namespace Frostmere {

void IKController::Configure(const std::array<LimbChain, 4>& chains, const std::array<Engine::GameObject*, 4>& targets) {
    _chains = chains;
    for (std::size_t i = 0; i < 4; ++i) _limbTargets[i] = targets[i];
}

void IKController::SetActive(bool value, bool instant) {
    // Asking for the current state leaves a running fade alone. An instant call still goes
    // through, so it can cut a fade short.
    if (value == _active && !instant) return;
    _active = value;
    const float target = value ? 1.0f : 0.0f;
    _fadeElapsed = -1;
    if (instant || _toggleActiveDuration <= 0) {
        _handsWeight = _legsWeight = target;
        return;
    }
    // Both weights are always set together, so the hands' weight serves for the legs too. Starting
    // from it avoids a jump: turned off at 0.4, the fade runs from 0.4 to 0 over the full
    // duration.
    _fadeFrom = _handsWeight;
    _fadeTo = target;
    _fadeElapsed = 0;
}

void IKController::SetHandsTargets(Engine::GameObject* left, Engine::GameObject* right) {
    _sledPoints[LeftHand] = left;
    _sledPoints[RightHand] = right;
}

void IKController::SetLegsTargets(Engine::GameObject* left, Engine::GameObject* right) {
    _sledPoints[LeftLeg] = left;
    _sledPoints[RightLeg] = right;
}

void IKController::Update() {
    if (_fadeElapsed < 0) return;
    _fadeElapsed += GetTime().DeltaTime();
    const float t = Engine::Math::Clamp01(_fadeElapsed / _toggleActiveDuration);
    _handsWeight = _legsWeight = _fadeFrom + (_fadeTo - _fadeFrom) * t;
    if (t >= 1) _fadeElapsed = -1;
}

void IKController::Solve() {
    for (std::size_t i = 0; i < 4; ++i) {
        Engine::GameObject* target = _limbTargets[i].Get();
        if (!target) continue;
        // A limb without a sled point is left where the animation put it.
        if (const Engine::GameObject* point = _sledPoints[i].Get())
            target->GetTransform().SetPositionAndRotation(point->GetTransform().Position(), point->GetTransform().Rotation());
        else continue;
        // Indices follow the Limb enum: 0 and 1 are hands, 2 and 3 legs. The target has already
        // moved by now, even if a weight of 0 skips the solving.
        const float weight = i < 2 ? _handsWeight : _legsWeight;
        const LimbChain& chain = _chains[i];
        Engine::GameObject *upper = chain.upper.Get(), *lower = chain.lower.Get(), *end = chain.end.Get();
        if (weight <= 0 || !upper || !lower || !end) continue;
        std::optional<Engine::Vector3> hint;
        if (const Engine::GameObject* h = chain.hint.Get()) hint = h->GetTransform().Position();
        // The reach is solved before the end bone is oriented, because turning the upper and lower
        // bones carries the end along and would spoil a rotation set earlier.
        Engine::SolveTwoBoneIK(upper->GetTransform(), lower->GetTransform(), end->GetTransform(),
                               target->GetTransform().Position(), hint, weight);
        // The hand or foot takes the hold's orientation as well.
        end->GetTransform().SetRotation(glm::slerp(end->GetTransform().Rotation(), target->GetTransform().Rotation(), weight));
    }
}

} // namespace Frostmere
