/*
 * Holds a builder for each ground environment and the particle systems kept per environment, and
 * listens for environment change events so that the set on show matches the active ground. The
 * active environment starts as Snow, before any event has arrived.
 */
#pragma once
// Weather particles on the camera rig, one set per ground environment, switched when the rider
// reaches other ground.
#include "game/shell/events/RunEvents.h"
#include "game/world/EnvironmentParticlesPair.h"

#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"

#include <map>
#include <vector>

namespace Frostmere {

class CameraParticleController final : public Engine::Component {
public:
    // Entries hold builder functions, so adding one creates no particles by itself. BuildCameraRig
    // adds Snow and Grass.
    std::vector<CameraEnvironmentParticlesPair> _environments;
    EnvironmentType _activeEnvironment = EnvironmentType::Snow;

    void SetEnvironment(EnvironmentType environment);
    void ApplyEnvironment();
    EnvironmentType ActiveEnvironment() const { return _activeEnvironment; }
    bool IsSpawned() const { return _spawned; }
    const std::vector<Engine::Ref<Engine::ParticleSystem>>* Systems(EnvironmentType type) const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "CameraParticleController"; }

private:
    void OnEnvironmentChanged(const EnvironmentChangedEvent& e);
    void ShowOnly(EnvironmentType environment);

    // One environment maps to a list, because a builder may place several systems under the object
    // it returns.
    std::map<EnvironmentType, std::vector<Engine::Ref<Engine::ParticleSystem>>> _particles;
    bool _spawned = false;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere
