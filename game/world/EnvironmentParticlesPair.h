#pragma once
// One environment's particle set: the ground kind and the template that builds the set under a
// parent. Our particle sets are made in code, so a template is a builder function.
#include "game/shell/types/EnvironmentType.h"

#include <functional>

namespace Engine {
class GameObject;
}

namespace Frostmere {

using ParticlesTemplate = std::function<Engine::GameObject&(Engine::GameObject& parent)>;

struct EnvironmentParticlesPair {
    EnvironmentType _type = EnvironmentType::Snow;
    ParticlesTemplate _particlesPrefab;

    EnvironmentType Type() const { return _type; }
    const ParticlesTemplate& ParticlesPrefab() const { return _particlesPrefab; }
};

using CameraEnvironmentParticlesPair = EnvironmentParticlesPair;

} // namespace Frostmere
