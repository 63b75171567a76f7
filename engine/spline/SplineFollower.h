#pragma once
// Moves its object along a spline at a follow speed (metres per second; negative runs
// backwards), optionally facing along it. Closed splines loop; open ones stop at the end.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/spline/Spline.h"

#include <cstdint>

namespace Engine {

enum class SplineUpdateMethod : std::uint8_t { Update, FixedUpdate, LateUpdate };

class SplineFollower : public Component {
public:
    Spline* GetSpline() const { return _spline.Get(); }
    void SetSpline(Spline* spline) { _spline = spline; }
    float FollowSpeed() const { return _followSpeed; }
    void SetFollowSpeed(float speed);
    double Percent() const { return _percent; }
    // Jumps to a fraction of the spline and places the object there.
    void SetPercent(double percent);
    bool FaceDirection() const { return _faceDirection; }
    void SetFaceDirection(bool face) { _faceDirection = face; }
    SplineUpdateMethod UpdateMethod() const { return _updateMethod; }
    void SetUpdateMethod(SplineUpdateMethod method) { _updateMethod = method; }
    // The latest sample the object was placed at.
    const SplineSample& Result() const { return _result; }

    // Moves by `seconds` of following; the ticks call this with their step.
    void Advance(float seconds);

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "SplineFollower"; }

private:
    void Place();

    Ref<Spline> _spline;
    float _followSpeed = 5;
    double _percent = 0;
    bool _faceDirection = true;
    SplineUpdateMethod _updateMethod = SplineUpdateMethod::Update;
    SplineSample _result;
};

} // namespace Engine
