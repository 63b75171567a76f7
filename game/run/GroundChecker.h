#pragma once
// Decides every physics step whether a body touches the ground, and reports landings and
// take-offs (only changes, plus one silent report at the first frame).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/shell/storage/CallbackList.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Engine {
class Collider;
}

namespace Frostmere {

class GroundChecker final : public Engine::Component {
public:
    static constexpr int MAX_COLLIDERS = 1;

    // (collider, silent) on landing; (silent) on take-off.
    CallbackList<Engine::Collider*, bool> OnEntered;
    CallbackList<bool> OnLeft;

    bool IsOnGround() const { return _isOnGround; }

    void SetReference(Engine::Transform* reference) { _transform = reference; }
    void SetGroundLayerMask(std::uint32_t mask) { _groundLayerMask = mask; }
    void SetRadius(float radius) { _radius = radius; }
    void SetOffsets(std::vector<Engine::Vector3> offsets) { _collidersOffsets = std::move(offsets); }

    // The test without reports, for callers that need the state now.
    void UpdateGroundStatus();
    // The collider the latest test found, or null.
    Engine::Collider* GroundCollider() const;

    void Start() override;
    void FixedUpdate() override;

private:
    void OnEnter(bool silent);
    void OnLeave(bool silent) { OnLeft(silent); }

    static std::array<Engine::Collider*, MAX_COLLIDERS> s_groundCheckColliders;

    Engine::Transform* _transform = nullptr;
    std::uint32_t _groundLayerMask = 1;
    float _radius = 0.5f;
    std::vector<Engine::Vector3> _collidersOffsets;
    std::vector<Engine::Vector3> _points;
    Engine::Collider* _found = nullptr;
    bool _isOnGround = false;
    bool _wasOnGround = false;
};

} // namespace Frostmere
