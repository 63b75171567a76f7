/*
 * Runs a smooth curve through a list of points and addresses it by distance, so that equal steps
 * in percent cover about equal lengths. Points and the length table are kept in local space; the
 * transform is applied when a result is asked for, so moving the object needs no rebuild. Any
 * change to the points or to closedness must go through Rebuild, because Evaluate, Travel and
 * Project all rely on _lengths matching the curve. An empty table means there is no segment to
 * follow.
 */
#include "engine/spline/Spline.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {
// Table steps per segment: 3 segments give 3 * 24 + 1 = 73 entries.
constexpr int SamplesPerSegment = 24;
} // namespace

// Wraps into [0, 1): 1.25 gives 0.25, -0.25 gives 0.75 and 1 gives 0. A tiny negative value can
// round up to exactly 1 after the subtraction, which the last line turns into 0.
double Spline::Repeat01(double value) {
    if (value >= 0 && value < 1) return value;
    double f = value - std::floor(value);
    if (f < 0) f += 1;
    return f >= 1 ? 0 : f;
}

void Spline::SetPoints(std::vector<SplinePoint> points, SplineSpace space) {
    // Every point is checked before anything changes, so a bad one rejects the whole list and the
    // old curve stays.
    for (const auto& p : points)
        if (!Math::IsFinite(p.position) || !Math::IsFinite(p.normal)) {
            Log::Warning("[Spline] '{}' was given a point that is not finite; points unchanged", GetGameObject().Name());
            return;
        }
    if (space == SplineSpace::World) {
        const Transform& t = GetTransform();
        for (auto& p : points) {
            p.position = t.InverseTransformPoint(p.position);
            p.normal = t.InverseTransformDirection(p.normal);
        }
    }
    _points = std::move(points);
    Rebuild();
}

SplinePoint Spline::GetPoint(int index, SplineSpace space) const {
    if (_points.empty()) return {};
    // Out-of-range indices give the nearest end point.
    SplinePoint p = _points[static_cast<std::size_t>(std::clamp(index, 0, PointCount() - 1))];
    if (space == SplineSpace::World) {
        p.position = GetTransform().TransformPoint(p.position);
        p.normal = GetTransform().TransformDirection(p.normal);
    }
    return p;
}

void Spline::SetClosed(bool closed) {
    _closed = closed;
    Rebuild();
}

// Four points make 3 segments when open and 4 when closed, the last one leading back to point 0.
int Spline::SegmentCount() const {
    const int n = PointCount();
    if (n < 2) return 0;
    return _closed ? n : n - 1;
}

// Wraps both ways, because % keeps the sign in C++: with 4 points, -1 gives 3 and 4 gives 0. Needs
// at least one point.
const SplinePoint& Spline::At(int index) const {
    const int n = PointCount();
    return _points[static_cast<std::size_t>(((index % n) + n) % n)];
}

// Point positions with mirrored phantoms beyond the ends of an open spline.
Vector3 Spline::Control(int index) const {
    const int n = PointCount();
    if (_closed) return At(index).position;
    // Reflects the neighbour through the end point: ends at 0 and 3 put the phantom at -3. This
    // needs two points, which holds whenever there is a segment.
    if (index < 0) return 2.0f * _points[0].position - _points[1].position;
    if (index >= n)
        return 2.0f * _points[static_cast<std::size_t>(n - 1)].position - _points[static_cast<std::size_t>(n - 2)].position;
    return _points[static_cast<std::size_t>(index)].position;
}

// Uniform Catmull-Rom: t = 0 gives point s and t = 1 gives point s + 1, so the curve passes
// through its points.
Vector3 Spline::LocalPosition(int s, float t) const {
    const Vector3 p0 = Control(s - 1), p1 = Control(s), p2 = Control(s + 1), p3 = Control(s + 2);
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f *
           ((2.0f * p1) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 + (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

// The derivative of LocalPosition by t; its length varies, so Evaluate normalises it.
Vector3 Spline::LocalTangent(int s, float t) const {
    const Vector3 p0 = Control(s - 1), p1 = Control(s), p2 = Control(s + 1), p3 = Control(s + 2);
    const float t2 = t * t;
    return 0.5f *
           ((p2 - p0) + 2.0f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t + 3.0f * (3.0f * p1 - p0 - 3.0f * p2 + p3) * t2);
}

// Entry i holds the summed chord length from the start to sample i, so the table never decreases,
// as the binary search in Locate requires.
void Spline::Rebuild() {
    _lengths.clear();
    const int segments = SegmentCount();
    if (segments == 0) return;
    _lengths.reserve(static_cast<std::size_t>(segments) * SamplesPerSegment + 1);
    _lengths.push_back(0);
    double total = 0;
    Vector3 previous = LocalPosition(0, 0);
    for (int s = 0; s < segments; ++s)
        for (int i = 1; i <= SamplesPerSegment; ++i) {
            const Vector3 p = LocalPosition(s, static_cast<float>(i) / SamplesPerSegment);
            total += glm::length(p - previous);
            previous = p;
            _lengths.push_back(total);
        }
}

// The mean of the three axis scales, exact for even scaling: (2, 2, 2) gives 2.
float Spline::WorldScale() const {
    const Vector3 s = GetTransform().LossyScale();
    return (std::abs(s.x) + std::abs(s.y) + std::abs(s.z)) / 3.0f;
}

float Spline::CalculateLength() const { return _lengths.empty() ? 0.0f : static_cast<float>(_lengths.back()) * WorldScale(); }

void Spline::Locate(double distance, int& segment, float& t) const {
    const double total = _lengths.back();
    distance = std::clamp(distance, 0.0, total);
    auto it = std::upper_bound(_lengths.begin(), _lengths.end(), distance);
    std::size_t i = it == _lengths.begin() ? 0 : static_cast<std::size_t>(it - _lengths.begin()) - 1;
    // At the full length the search runs past the end; this steps back to the last span, giving t
    // = 1 on the last segment.
    i = std::min(i, _lengths.size() - 2);
    const double span = _lengths[i + 1] - _lengths[i];
    const double local = span > 0 ? (distance - _lengths[i]) / span : 0;
    segment = static_cast<int>(i / SamplesPerSegment);
    t = (static_cast<float>(i % SamplesPerSegment) + static_cast<float>(local)) / SamplesPerSegment;
}

SplineSample Spline::Evaluate(double percent) const {
    SplineSample sample;
    const Transform& transform = GetTransform();
    if (_points.empty()) {
        sample.position = transform.Position();
        sample.forward = {0, 0, 0};
        return sample;
    }
    if (_lengths.empty()) {
        sample.position = transform.TransformPoint(_points[0].position);
        sample.forward = {0, 0, 0};
        sample.up = glm::normalize(transform.TransformDirection(_points[0].normal));
        sample.size = _points[0].size;
        return sample;
    }
    // Also catches the 0 / 0 that Project passes when all points coincide.
    percent = std::isfinite(percent) ? std::clamp(percent, 0.0, 1.0) : 0.0;
    int segment = 0;
    float t = 0;
    Locate(percent * _lengths.back(), segment, t);
    sample.percent = percent;
    sample.position = transform.TransformPoint(LocalPosition(segment, t));
    const Vector3 tangent = transform.TransformDirection(LocalTangent(segment, t));
    sample.forward = glm::length(tangent) > 1e-6f ? glm::normalize(tangent) : Vector3(0, 0, 0);
    const SplinePoint& a = At(segment);
    // On the closing segment this wraps to point 0.
    const SplinePoint& b = At(segment + 1);
    const Vector3 up = transform.TransformDirection(glm::mix(a.normal, b.normal, t));
    // Opposite normals can cancel out halfway, and normalising a zero vector would give NaN.
    sample.up = glm::length(up) > 1e-6f ? glm::normalize(up) : Vector3(0, 1, 0);
    sample.size = Math::Lerp(a.size, b.size, t);
    return sample;
}

// Distance is in world units, while from and the result are fractions of the length. On a length
// of 20, going 4 forward from 0.9 reaches 1.1, which is 0.1 when closed and 1 when open.
double Spline::Travel(double from, float distance, SplineDirection direction) const {
    if (_lengths.empty() || _lengths.back() <= 0 || !std::isfinite(distance) || !std::isfinite(from)) return from;
    const double total = static_cast<double>(CalculateLength());
    const double delta = (direction == SplineDirection::Forward ? 1.0 : -1.0) * distance / total;
    const double to = from + delta;
    return _closed ? Repeat01(to) : std::clamp(to, 0.0, 1.0);
}

SplineSample Spline::Project(const Vector3& worldPoint) const {
    if (_lengths.size() < 2) return Evaluate(0);
    const Vector3 local = GetTransform().InverseTransformPoint(worldPoint);
    // Nearest table entry, then a refinement on the two spans beside it.
    const int segments = SegmentCount();
    const int entries = segments * SamplesPerSegment;
    int best = 0;
    float bestDistance = INFINITY;
    for (int i = 0; i <= entries; ++i) {
        // The final entry belongs to the last segment at t = 1: with 2 segments, entry 48 gives s
        // = 1 and t = (48 - 24) / 24.
        const int s = std::min(i / SamplesPerSegment, segments - 1);
        const float t = static_cast<float>(i - s * SamplesPerSegment) / SamplesPerSegment;
        const float d = glm::length(LocalPosition(s, t) - local);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    double bestLength = _lengths[static_cast<std::size_t>(best)];
    const double lo = _lengths[static_cast<std::size_t>(std::max(best - 1, 0))];
    const double hi = _lengths[static_cast<std::size_t>(std::min(best + 1, entries))];
    // Tries 33 evenly spaced lengths; a candidate must be strictly nearer to replace the table
    // entry, so ties keep the earlier find.
    for (int k = 0; k <= 32; ++k) {
        const double length = lo + (hi - lo) * k / 32.0;
        int s = 0;
        float t = 0;
        Locate(length, s, t);
        const float d = glm::length(LocalPosition(s, t) - local);
        if (d < bestDistance) {
            bestDistance = d;
            bestLength = length;
        }
    }
    return Evaluate(bestLength / _lengths.back());
}

} // namespace Engine
