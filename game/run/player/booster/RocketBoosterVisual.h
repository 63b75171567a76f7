#pragma once
// The booster's rockets on the sled: one pair per visual level (up to three), their flame while
// boosting, and the throw-off when the last charge is spent.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"

#include <vector>

namespace Engine {
class GameObject;
class ParticleSystem;
} // namespace Engine

namespace Frostmere::Player {

class RocketBoosterVisual final : public Engine::Component {
public:
    static constexpr int MaxPairs = 3;

    // Builds the rocket meshes and flames under this object.
    void Build();
    void SetLevel(int level, bool immediately);
    void StartParticles();
    void StopParticles();
    // The rockets leave the sled with (0.75 of) the given velocity and fall away.
    void ThrowOff(const Engine::Vector3& velocity);
    void ResetRockets();

    int VisualLevel() const { return _level; }
    bool IsThrown() const { return _thrown; }
    bool IsFlaming() const { return _flaming; }

    void Update() override;
    const char* TypeName() const override { return "RocketBoosterVisual"; }

private:
    void Apply();

    std::vector<Engine::Ref<Engine::GameObject>> _rockets;
    std::vector<Engine::Ref<Engine::ParticleSystem>> _flames;
    Engine::Vector3 _throwVelocity{0};
    Engine::Vector3 _throwOffset{0};
    float _throwTime = 0;
    int _level = 0;
    bool _thrown = false;
    bool _flaming = false;
};

} // namespace Frostmere::Player
