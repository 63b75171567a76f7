#pragma once
// Sets the sled's friction from the sled upgrade, the surface below (snow, ice) and a flat-ground
// correction, and reports the surface environment.
#include "engine/di/IInjectable.h"
#include "game/run/player/PlayerControllerModule.h"
#include "game/shell/types/EnvironmentType.h"
#include "game/shell/types/ISurfaceEffects.h"

#include "engine/core/Connection.h"

#include <cstdint>
#include <vector>
#include <memory>

namespace Engine {
class PhysicMaterial;
}

namespace Frostmere {
class IRunUpgrades;
}

namespace Frostmere::Player::Modules {

class PlayerFrictionModule final : public PlayerControllerModule, public Engine::IInjectable {
public:
    static constexpr int SPECIAL_LAYER = 11;
    static constexpr std::uint32_t SURFACE_MASK = 2049;
    // The sled's origin sits a few millimetres into what it rides: the probe starts this far
    // above it, or it would pass under a thin sheet laid over the snow (the ice sheets).
    static constexpr float PROBE_LIFT = 0.1f;

    struct Settings {
        float frictionBase = 0.5f;
        float frictionMin = 0.1f;
        float frictionOnIce = 0.1f;
        int frictionLevelsToMax = 60;
        int frictionCorrectionSteps = 10;
    };
    void Configure(const Settings& settings) { _settings = settings; }
    void SetUpgrades(IRunUpgrades* upgrades) { _upgrades = upgrades; }
    void Inject(Engine::Container& container) override;
    // The spray under the sled, when the world has one for it.
    void SetSurfaceEffects(ISurfaceEffects* effects) { _surfaceEffects = effects; }

    // The friction of a sled level with the given cycle size.
    static float FrictionForLevel(const Settings& settings, int level, int cycleSize);
    void SetFriction(int level);
    void UpdateFriction();
    bool TryGetIceFactor(float& iceFactor) const;
    bool TryGetIceFactor(float& iceFactor, EnvironmentType& environment) const;

    float Friction() const { return _friction; }
    const std::shared_ptr<Engine::PhysicMaterial>& Material() const { return _physicMaterial; }

    void OnInit() override;
    void OnDestroy() override;
    void FixedUpdate() override;

private:
    ISurfaceEffects* _surfaceEffects = nullptr;
    void UpdateSurfaceEffects();

    Settings _settings;
    IRunUpgrades* _upgrades = nullptr;
    std::shared_ptr<Engine::PhysicMaterial> _physicMaterial;
    Engine::Transform* _transform = nullptr;
    float _friction = 0.5f;
    // Oldest first; a vector, so that the window stops allocating once it is full.
    std::vector<float> _verticalVelocityQueue;
    Engine::Connection _upgradeSubscription;
};

} // namespace Frostmere::Player::Modules
