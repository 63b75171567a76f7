/*
 * Carries an object along a spline. All three ticks run, but only the one that matches the chosen
 * update method turns its time step into a distance, lets the spline convert that into a new
 * percent, and places the object there. The percent is the state that moves; the sample and the
 * transform are derived from it in Place.
 */
#include "engine/spline/SplineFollower.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <cmath>

namespace Engine {

void SplineFollower::SetFollowSpeed(float speed) {
    if (!std::isfinite(speed)) {
        Log::Warning("[Spline] Follow speed for '{}' is not a finite number; ignored", GetGameObject().Name());
        return;
    }
    _followSpeed = speed;
}

// A closed spline takes 1.25 as 0.25; an open one, or none at all, clamps it to 1.
void SplineFollower::SetPercent(double percent) {
    if (!std::isfinite(percent)) return;
    Spline* spline = _spline.Get();
    _percent = spline && spline->IsClosed() ? Spline::Repeat01(percent) : std::clamp(percent, 0.0, 1.0);
    Place();
}

void SplineFollower::Advance(float seconds) {
    Spline* spline = _spline.Get();
    if (!spline) return;
    const float distance = _followSpeed * seconds;
    // Travel gets a length without a sign, so the sign becomes the direction: -5 m/s for 0.02 s is
    // 0.1 m backward.
    _percent = spline->Travel(_percent, std::abs(distance), distance >= 0 ? SplineDirection::Forward : SplineDirection::Backward);
    Place();
}

void SplineFollower::Place() {
    Spline* spline = _spline.Get();
    if (!spline) return;
    _result = spline->Evaluate(_percent);
    Transform& t = GetTransform();
    // A zero tangent gives no direction to look in, so the object then keeps its rotation.
    if (_faceDirection && glm::dot(_result.forward, _result.forward) > 0.001f) {
        const Vector3 forward = _followSpeed < 0 ? -_result.forward : _result.forward;
        t.SetPositionAndRotation(_result.position, Math::LookRotation(forward, _result.up));
    } else {
        t.SetPosition(_result.position);
    }
}

void SplineFollower::Update() {
    if (_updateMethod == SplineUpdateMethod::Update) Advance(GetTime().DeltaTime());
}

void SplineFollower::FixedUpdate() {
    if (_updateMethod == SplineUpdateMethod::FixedUpdate) Advance(GetTime().FixedDeltaTime());
}

void SplineFollower::LateUpdate() {
    if (_updateMethod == SplineUpdateMethod::LateUpdate) Advance(GetTime().DeltaTime());
}

} // namespace Engine
