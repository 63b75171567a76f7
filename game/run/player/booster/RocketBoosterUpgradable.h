#pragma once
// The booster's look on the rider: one level object per booster level (none, then one, two and
// three pairs of rockets), their flames while boosting, and the rockets thrown off as loose bodies
// when the boost is spent, put back on the next run.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/run/rider/Upgradable.h"

#include <vector>

namespace Engine {
class Collider;
class ParticleSystem;
class Rigidbody;
class Transform;
} // namespace Engine

namespace Frostmere {

class RocketBoosterUpgradeInfo final : public UpgradeInfo {
public:
    const char* TypeName() const override { return "RocketBoosterUpgradeInfo"; }
    std::vector<Engine::Ref<Engine::ParticleSystem>> particleSystems;
    std::vector<Engine::Ref<Engine::Rigidbody>> rockets;

    void Awake() override { Record(); }
    // Loose in the world: each keeps its world pose, falls, and leaves with three quarters of the
    // given velocity plus a small hop along the level's up.
    void DetachRockets(const Engine::Vector3& velocity);
    // Back where they were recorded, carried again.
    void ResetRockets();
    // Emitting, or no longer emitting with the flames already out living theirs.
    void SetParticlesActive(bool active);

private:
    // Where the rockets sit on the rider, taken once.
    void Record();
    void MakeRoomForThrow();
    Engine::Ref<Engine::GameObject> _rocketsParent;
    std::vector<Engine::Vector3> _rocketsInitPositions;
    std::vector<Engine::Quaternion> _rocketsInitRotations;
};

class RocketBoosterUpgradable final : public Upgradable<RocketBoosterUpgradeInfo> {
public:
    const char* TypeName() const override { return "RocketBoosterUpgradable"; }
    RocketBoosterUpgradeInfo* CurrentUpgrade() const { return _currentUpgrade.Get(); }
    // The rockets of a level, with no effect and no event (a pickup's boost shows its own level).
    void SetVisualLevelSilently(int level);
    // The current level's rockets first, then every level's.
    void ResetRockets();

protected:
    void OnLevelUp(RocketBoosterUpgradeInfo& info) override;
    void OnLevelSet(RocketBoosterUpgradeInfo& info) override { _currentUpgrade = Engine::Ref<RocketBoosterUpgradeInfo>(&info); }

private:
    Engine::Ref<RocketBoosterUpgradeInfo> _currentUpgrade;
};

// The look's levels under parent, each with its rockets, flames and showcase camera; loose rockets
// are put on debrisLayer.
RocketBoosterUpgradable& BuildRocketBooster(Engine::GameObject& parent, int debrisLayer);

} // namespace Frostmere
