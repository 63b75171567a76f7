#pragma once
// A smooth curve through its points (Catmull-Rom), open or closed, evaluated by the fraction of
// its length travelled. Points live in the object's local space; samples come out in world space.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace Engine {

struct SplinePoint {
    Vector3 position{0, 0, 0};
    Vector3 normal{0, 1, 0};
    float size = 1;
    Color color{1, 1, 1, 1};
};

struct SplineSample {
    Vector3 position{0, 0, 0};
    Vector3 forward{0, 0, 1}; // unit tangent, zero on a spline without length
    Vector3 up{0, 1, 0};
    float size = 1;
    double percent = 0;
};

enum class SplineSpace { Local, World };
enum class SplineDirection { Forward, Backward };

class Spline : public Component {
public:
    const std::vector<SplinePoint>& Points() const { return _points; }
    // Replaces the points and rebuilds at once. World points are taken into the local space.
    void SetPoints(std::vector<SplinePoint> points, SplineSpace space = SplineSpace::Local);
    int PointCount() const { return static_cast<int>(_points.size()); }
    SplinePoint GetPoint(int index, SplineSpace space = SplineSpace::World) const;

    bool IsClosed() const { return _closed; }
    void SetClosed(bool closed);

    SplineSample Evaluate(double percent) const;
    Vector3 EvaluatePosition(double percent) const { return Evaluate(percent).position; }
    // World-space length.
    float CalculateLength() const;
    // The percent reached after moving `distance` metres from `from`: a closed spline wraps into
    // [0, 1), an open one stops at its ends.
    double Travel(double from, float distance, SplineDirection direction = SplineDirection::Forward) const;
    // The sample nearest to a world point.
    SplineSample Project(const Vector3& worldPoint) const;

    // Recomputes the length table (after editing points in place through SetPoints it is automatic).
    void Rebuild();
    const char* TypeName() const override { return "Spline"; }

    // Wraps a value into [0, 1): the fractional part, made positive.
    static double Repeat01(double value);

private:
    int SegmentCount() const;
    Vector3 LocalPosition(int segment, float t) const;
    Vector3 LocalTangent(int segment, float t) const;
    const SplinePoint& At(int index) const;
    Vector3 Control(int index) const;
    // Segment and parameter at a local arc length.
    void Locate(double distance, int& segment, float& t) const;
    float WorldScale() const;

    std::vector<SplinePoint> _points;
    bool _closed = false;
    std::vector<double> _lengths; // cumulative local length at each table entry
};

} // namespace Engine
