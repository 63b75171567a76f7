#pragma once
// The slingshot's look: one pair of poles per visual level of its upgrade, and the rope drawn
// between the shown poles, pulled by the slingshot's rope force and weight.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "game/run/rider/Upgradable.h"

#include <functional>

namespace Frostmere {

class SlingshotUpgradeInfo final : public UpgradeInfo {
public:
    const char* TypeName() const override { return "SlingshotUpgradeInfo"; }
    Engine::Ref<Engine::GameObject> LeftPole, RightPole;
    float RopeWidth = 0.045f;
    Engine::Color RopeColor{0.35f, 0.22f, 0.12f, 1};
    // Bursts at the poles' tops as the level comes in, and along the rope once it is on.
    std::vector<Engine::Ref<Engine::ParticleSystem>> PoleParticles, RopeParticles;

protected:
    // The pole bursts leave the level's object for the slingshot's, so they show while the old poles go.
    void OnPreApply() override;
    void OnApply(bool fx) override;
};

// A spring rope: its middle follows the pull, sags with its weight and settles with its damping.
class SlingshotRope final : public Engine::Component {
public:
    const char* TypeName() const override { return "SlingshotRope"; }
    static constexpr int Segments = 8;
    // Where the rope hangs between the pole tops when nothing pulls it.
    Engine::Ref<Engine::GameObject> leftEnd, rightEnd;
    float width = 0.045f;
    Engine::Color color{0.35f, 0.22f, 0.12f, 1};
    // The slingshot's drive, read every frame.
    std::function<Engine::Vector3()> externalForce;
    std::function<float()> midPointWeight, damping;

    void SetEnds(Engine::GameObject* left, Engine::GameObject* right);
    void SetLook(float ropeWidth, const Engine::Color& ropeColor);
    Engine::Vector3 MidPoint() const { return _mid; }

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    void Place();
    std::vector<Engine::Ref<Engine::GameObject>> _pieces;
    Engine::Vector3 _mid{0}, _velocity{0};
    bool _placed = false;
    bool _unseen = false;
};

class SlingshotLook final : public Upgradable<SlingshotUpgradeInfo> {
public:
    const char* TypeName() const override { return "SlingshotLook"; }
    Engine::Ref<SlingshotRope> rope;
    // The poles now shown, for the upgrade's shake.
    Engine::GameObject* LeftPole() const { return _left.Get(); }
    Engine::GameObject* RightPole() const { return _right.Get(); }
    CallbackList<SlingshotUpgradeInfo&> OnLevelUpHook;

protected:
    void LevelUpFX(UpgradeInfo& info, bool fx) override;
    void OnLevelUpFX(UpgradeInfo& info) override;
    void OnLevelUp(SlingshotUpgradeInfo& info) override { OnLevelUpHook(info); }

private:
    Engine::Ref<Engine::GameObject> _left, _right;
    Engine::Tween _stretch;
};

} // namespace Frostmere
