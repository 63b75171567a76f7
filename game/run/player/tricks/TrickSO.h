#pragma once
// One rotation of the sled over a set time: degrees added to each Euler angle, along a curve.
#include "engine/core/Math.h"
#include "game/run/player/tricks/Ease.h"
#include "game/run/player/tricks/TrickDataSO.h"

#include <cstdint>

namespace Frostmere::Player::Tricks {

class TrickSO final : public TrickDataSO {
public:
    using TrickDataSO::TrickDataSO;

    float _duration = 1.0f;
    Engine::Vector3 _velocity{0, 0, 0};
    std::uint8_t _ease = Ease::InOutQuad;
    bool _useParticles = true;

    float Duration() const override { return _duration; }
    const Engine::Vector3& Velocity() const { return _velocity; }
    std::uint8_t GetEase() const { return _ease; }
    bool UseParticles() const { return _useParticles; }
    std::vector<std::unique_ptr<TrickInstance>> CreateInstances(Engine::Rigidbody* body, float durationMultiplier,
                                                                Engine::Random& random) const override;
};

} // namespace Frostmere::Player::Tricks
