#pragma once
// Keeps the rider's hands and feet on the sled's holds: after animation, each limb target takes
// its sled point's pose and two two-bone chains (arms, legs) reach for the targets at the rigs'
// weights, which fade in and out.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <array>

namespace Frostmere {

struct LimbChain {
    Engine::Ref<Engine::GameObject> upper, lower, end;
    Engine::Ref<Engine::GameObject> hint; // where the elbow or knee points; optional
};

class IKController final : public Engine::Component {
public:
    enum Limb { LeftHand, RightHand, LeftLeg, RightLeg };

    // The chains and the limb targets that come with the skin model.
    void Configure(const std::array<LimbChain, 4>& chains, const std::array<Engine::GameObject*, 4>& targets);

    void SetActive(bool value, bool instant);
    bool IsActive() const { return _active; }
    void SetHandsTargets(Engine::GameObject* left, Engine::GameObject* right);
    void SetLegsTargets(Engine::GameObject* left, Engine::GameObject* right);

    float HandsWeight() const { return _handsWeight; }
    float LegsWeight() const { return _legsWeight; }
    float ToggleActiveDuration() const { return _toggleActiveDuration; }

    // Moves the targets and solves the chains; the frame's after-animation step.
    void Solve();

    void OnEnable() override { SetActive(_active, true); }
    void Update() override;
    void LateUpdate() override { Solve(); }
    const char* TypeName() const override { return "IKController"; }

private:
    std::array<LimbChain, 4> _chains;
    std::array<Engine::Ref<Engine::GameObject>, 4> _limbTargets;  // the rigs' own targets
    std::array<Engine::Ref<Engine::GameObject>, 4> _sledPoints;   // what they follow
    float _toggleActiveDuration = 0.5f;
    bool _active = false;
    float _handsWeight = 0, _legsWeight = 0;
    // The running fade: from, to, elapsed; none when elapsed < 0.
    float _fadeFrom = 0, _fadeTo = 0, _fadeElapsed = -1;
};

} // namespace Frostmere
