#pragma once
// The sled's ground spray, one view per environment, driven by the friction module through the
// grounded and emit flags and turned to face the direction of travel.
#include "game/world/EnvironmentParticlesPair.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"

#include <map>
#include <vector>

namespace Frostmere {

class PlayerParticlesView;

class PlayerParticlesController final : public Engine::Component {
public:
    std::vector<EnvironmentParticlesPair> _environments;
    EnvironmentType _activeEnvironment = EnvironmentType::Snow;

    void SetEnvironment(EnvironmentType environment);
    void SetEmit(bool emit);
    void SetGrounded(bool grounded);
    void ApplyEnvironment();

    EnvironmentType ActiveEnvironment() const { return _activeEnvironment; }
    PlayerParticlesView* View(EnvironmentType type) const;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "PlayerParticlesController"; }

private:
    void ApplyEmitState();
    void ShowOnly(EnvironmentType environment);

    std::map<EnvironmentType, Engine::Ref<PlayerParticlesView>> _views;
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    bool _emitting = false;
    bool _grounded = false;
    bool _spawned = false;
};

} // namespace Frostmere
