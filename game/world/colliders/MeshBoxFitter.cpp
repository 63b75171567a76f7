/*
 * Looks for flat faces of a vertex cloud towards +Y, +X and -X and turns each into a slab-shaped
 * oriented box. Vertices are grouped by normal, the points of the best group are rotated into
 * candidate frames, and the frame with the smallest in-plane area shapes the box. No state is kept
 * between calls: boxes are appended to the vector handed down from Fit, and a face that fails a
 * check adds nothing. Input and output share one coordinate space.
 */
#include "game/world/colliders/MeshBoxFitter.h"

#include <cfloat>
#include <limits>

namespace Frostmere {
namespace {

using Engine::Quaternion;
using Engine::Vector3;

Vector3 SafeNormalize(const Vector3& v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vector3(0);
}

// The shortest rotation that turns unit vector a onto unit vector b.
Quaternion FromTo(const Vector3& a, const Vector3& b) {
    const Vector3 na = SafeNormalize(a), nb = SafeNormalize(b);
    if (glm::length(na) == 0 || glm::length(nb) == 0) return Quaternion(1, 0, 0, 0);
    const float d = glm::dot(na, nb);
    // For opposite vectors both 1 + d and the cross product shrink to nothing, so the formula
    // below has no axis to work with. A half turn about any perpendicular axis does the job; Y
    // stands in when na lies along X.
    if (d < -0.999999f) {
        Vector3 axis = glm::cross(Vector3(1, 0, 0), na);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(Vector3(0, 1, 0), na);
        return glm::angleAxis(Engine::Math::Pi, glm::normalize(axis));
    }
    const Vector3 c = glm::cross(na, nb);
    // With w = 1 + cos and xyz = sin times the axis, normalizing yields the half-angle quaternion
    // without trigonometry. For a right angle, (1, c) becomes 0.707 and 0.707 c.
    return glm::normalize(Quaternion(1 + d, c.x, c.y, c.z));
}

} // namespace

Vector3 MeshBoxFitter::AxisVector(int axis) {
    if (axis == 0) return {1, 0, 0};
    if (axis == 1) return {0, 1, 0};
    return {0, 0, 1};
}

// Multiplies the two extents that are not along the normal: (2, 0.1, 3) with axis 1 gives 6.
float MeshBoxFitter::InPlaneArea(const Vector3& e, int normalAxis) {
    if (normalAxis == 0) return e.y * e.z;
    if (normalAxis == 1) return e.x * e.z;
    return e.x * e.y;
}

void MeshBoxFitter::GetBounds(Points points, Vector3& min, Vector3& max) {
    // Starting inverted lets the first point set both corners. An empty span leaves min at +inf
    // and max at -inf.
    const float inf = std::numeric_limits<float>::infinity();
    min = Vector3(inf);
    max = Vector3(-inf);
    for (const auto& p : points) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
}

std::vector<BoxSpec> MeshBoxFitter::Fit(Points vertices, Points normals, const MeshBoxFitSettings& settings) {
    std::vector<BoxSpec> results;
    results.reserve(6);
    if (vertices.empty() || normals.empty() || vertices.size() != normals.size()) return results;
    // The order here is the order of the results, and the generator numbers its box objects by it.
    if (settings.FitTop) TryFitFace(vertices, normals, 1, +1, settings, results);
    if (settings.FitRight) TryFitFace(vertices, normals, 0, +1, settings, results);
    if (settings.FitLeft) TryFitFace(vertices, normals, 0, -1, settings, results);
    return results;
}

void MeshBoxFitter::TryFitFace(Points vertices, Points normals, int axis, float sign, const MeshBoxFitSettings& settings,
                               std::vector<BoxSpec>& results) {
    Vector3 n(0);
    const std::vector<int> cluster = FindFaceCluster(vertices, normals, axis, sign, settings, n);
    if (cluster.size() < 3) return;
    std::vector<Vector3> points;
    for (int i : cluster) AddUnique(points, vertices[static_cast<std::size_t>(i)]);
    const Quaternion q = FindFaceRotation(points, n, axis, sign);
    const Quaternion inv = glm::inverse(q);
    // The points turn about the origin and are not recentred, so AddBoxForBounds has to rotate the
    // centre back.
    for (auto& p : points) p = inv * p;
    AddBoxForBounds(points, axis, sign, q, settings, results);
}

std::vector<int> MeshBoxFitter::FindFaceCluster(Points vertices, Points normals, int axis, float sign,
                                                const MeshBoxFitSettings& settings, Vector3& normal) {
    normal = Vector3(0);
    const Vector3 a = AxisVector(axis);
    std::vector<std::vector<int>> groups;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // The absolute value lets both directions of the axis through; the sign counts only in the
        // score below. At 0.5 a normal may tilt up to 60 degrees, and a zero normal is dropped.
        if (std::abs(glm::dot(normals[i], a)) < settings.NormalDotThreshold) continue;
        bool joined = false;
        // A vertex joins the first group whose first member is within about 11 degrees (cosine
        // 0.98). Comparing with that fixed member keeps a curved surface from chaining into one
        // group, but makes the grouping depend on vertex order.
        for (auto& g : groups)
            if (glm::dot(normals[static_cast<std::size_t>(g.front())], normals[i]) >= 0.98f) {
                g.push_back(static_cast<int>(i));
                joined = true;
                break;
            }
        if (!joined) groups.push_back({static_cast<int>(i)});
    }
    if (groups.empty()) return {};
    std::size_t best = 0;
    float bestScore = -std::numeric_limits<float>::infinity();
    Vector3 bestNormal(0);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        Vector3 sum(0);
        for (int i : groups[g]) sum += normals[static_cast<std::size_t>(i)];
        const Vector3 mean = SafeNormalize(sum);
        const float score = glm::dot(mean, a * sign);
        if (score > bestScore) {
            bestScore = score;
            best = g;
            bestNormal = mean;
        }
    }
    normal = bestNormal;
    return groups[best];
}

void MeshBoxFitter::AddUnique(std::vector<Vector3>& points, const Vector3& p) {
    for (const auto& q : points) {
        const Vector3 d = q - p;
        // Squared distance, so points within 0.0001 units count as one. Fewer points matter
        // because FindFaceRotation tests every pair against all of them.
        if (glm::dot(d, d) <= 1e-8f) return;
    }
    points.push_back(p);
}

Quaternion MeshBoxFitter::RotationWithForward(const Vector3& forward, const Vector3& outwardNormal, int normalAxis, float sign) {
    const Vector3 n = outwardNormal * sign;
    if (normalAxis == 1) return Engine::Math::LookRotation(forward, n);
    // The cross product supplies the up vector that leaves n on the local X axis: forward (0, 0,
    // 1) and n (1, 0, 0) give up (0, 1, 0).
    if (normalAxis == 0) return Engine::Math::LookRotation(forward, SafeNormalize(glm::cross(forward, n)));
    Vector3 up = forward;
    const float nn = glm::dot(n, n);
    if (nn >= FLT_MIN) up -= n * (glm::dot(up, n) / nn);
    return Engine::Math::LookRotation(n, SafeNormalize(up));
}

Quaternion MeshBoxFitter::FindFaceRotation(Points facePoints, const Vector3& outwardNormal, int normalAxis, float sign) {
    // This answer stands only if no pair of points yields a usable edge within the plane.
    Quaternion answer = FromTo(AxisVector(normalAxis) * sign, outwardNormal);
    const float nn = glm::dot(outwardNormal, outwardNormal);
    float bestArea = 0, bestDepth = -std::numeric_limits<float>::infinity();
    bool first = true;
    std::vector<Vector3> local(facePoints.size());
    for (std::size_t i = 0; i < facePoints.size(); ++i)
        for (std::size_t j = i + 1; j < facePoints.size(); ++j) {
            Vector3 e = facePoints[j] - facePoints[i];
            // Removing the part along the normal keeps the candidate direction in the face's
            // plane, even when the points are not quite coplanar.
            if (nn >= FLT_MIN) e -= outwardNormal * (glm::dot(e, outwardNormal) / nn);
            if (glm::dot(e, e) <= 1e-8f) continue;
            e = SafeNormalize(e);
            const Quaternion q = RotationWithForward(e, outwardNormal, normalAxis, sign);
            const Quaternion inv = glm::inverse(q);
            for (std::size_t k = 0; k < facePoints.size(); ++k) local[k] = inv * facePoints[k];
            Vector3 min, max;
            GetBounds(local, min, max);
            const Vector3 ext = max - min;
            const float area = InPlaneArea(ext, normalAxis), depth = ext.z;
            // Areas this close count as equal, and the longer z extent then decides, so rounding
            // noise does not pick the frame. An area of 2 gives a tolerance of 0.0002.
            const float tol = std::max(0.0001f * std::max(area, bestArea), 0.0001f);
            if (first || area < bestArea - tol || (std::abs(area - bestArea) <= tol && depth > bestDepth + 0.0001f)) {
                first = false;
                bestArea = area;
                bestDepth = depth;
                answer = q;
            }
        }
    return answer;
}

void MeshBoxFitter::AddBoxForBounds(Points localPoints, int normalAxis, float sign, const Quaternion& rotation,
                                    const MeshBoxFitSettings& settings, std::vector<BoxSpec>& results) {
    Vector3 min, max;
    GetBounds(localPoints, min, max);
    Vector3 size = (max - min) + Vector3(settings.Padding);
    size[normalAxis] += settings.FaceThickness;
    if (size.x < settings.MinBoxExtent || size.y < settings.MinBoxExtent || size.z < settings.MinBoxExtent) return;
    Vector3 centre = (min + max) * 0.5f;
    // Half the thickness inwards keeps the outer side at the face plus half the padding. A flat
    // top at y = 1 with the default settings gets height 0.12 and centre 0.95, so it spans 0.89 to
    // 1.01.
    centre[normalAxis] -= 0.5f * settings.FaceThickness * sign;
    results.emplace_back(rotation * centre, rotation, size);
}

} // namespace Frostmere
