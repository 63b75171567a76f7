/*
 * Each fixed step shifts the last result into _wasOnGround, tests spheres against the ground mask,
 * and reports when the two results differ. Start runs the same test but reports whichever state it
 * finds, marked silent. The spheres sit at the offsets around the reference transform, or at its
 * position when there are no offsets.
 */
#include "game/run/GroundChecker.h"

#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

namespace Frostmere {

// One buffer shared by all checkers, so its content counts only within a single test; _found keeps
// the result for each checker.
std::array<Engine::Collider*, GroundChecker::MAX_COLLIDERS> GroundChecker::s_groundCheckColliders{};

void GroundChecker::UpdateGroundStatus() {
    _wasOnGround = _isOnGround;
    // Cleared first, so a miss or an absent physics world reads as airborne.
    s_groundCheckColliders.fill(nullptr);
    _found = nullptr;
    Engine::PhysicsWorld* world = GetRuntime().GetSystem<Engine::PhysicsWorld>();
    Engine::Transform& reference = _transform ? *_transform : GetTransform();
    if (world) {
        auto test = [&](const Engine::Vector3& point) {
            return world->OverlapSphere(point, _radius, s_groundCheckColliders, _groundLayerMask,
                                        Engine::QueryTriggerInteraction::Ignore) > 0;
        };
        if (!_collidersOffsets.empty()) {
            _points.clear();
            for (const auto& offset : _collidersOffsets) _points.push_back(reference.TransformPoint(offset));
            // Lowest first, ties in order; a handful of points, sorted in place without a buffer.
            for (std::size_t i = 1; i < _points.size(); ++i)
                for (std::size_t j = i; j > 0 && _points[j].y < _points[j - 1].y; --j) std::swap(_points[j], _points[j - 1]);
            // One touching point is enough, so the search ends at the first hit and _found belongs
            // to the lowest point that touches.
            for (const auto& point : _points)
                if (test(point)) break;
        } else {
            test(reference.Position());
        }
    }
    _found = s_groundCheckColliders[0];
    _isOnGround = _found != nullptr;
}

Engine::Collider* GroundChecker::GroundCollider() const { return _found; }

void GroundChecker::Start() {
    UpdateGroundStatus();
    _wasOnGround = _isOnGround;
    if (_isOnGround) OnEnter(true);
    else OnLeave(true);
}

void GroundChecker::FixedUpdate() {
    UpdateGroundStatus();
    if (_wasOnGround && !_isOnGround) OnLeave(false);
    else if (!_wasOnGround && _isOnGround) OnEnter(false);
}

void GroundChecker::OnEnter(bool silent) { OnEntered(_found, silent); }

} // namespace Frostmere
