#pragma once
// Fits a few oriented boxes to a prop's mesh: a thin slab under its top face and one behind each
// of its left and right faces. Stateless; the generator component turns the result into colliders.
#include "engine/core/Math.h"

#include <span>
#include <vector>

namespace Frostmere {

struct BoxSpec {
    Engine::Vector3 Center{0, 0, 0};
    Engine::Quaternion Rotation{1, 0, 0, 0};
    Engine::Vector3 Size{1, 1, 1}; // full edge lengths along the box's own axes
    BoxSpec() = default;
    BoxSpec(const Engine::Vector3& center, const Engine::Quaternion& rotation, const Engine::Vector3& size)
        : Center(center), Rotation(rotation), Size(size) {}
};

struct MeshBoxFitSettings {
    float Padding = 0.02f;
    float MinBoxExtent = 0.02f;
    float NormalDotThreshold = 0.5f;
    float FaceThickness = 0.1f;
    bool FitTop = true, FitLeft = true, FitRight = true;
};

class MeshBoxFitter {
public:
    using Points = std::span<const Engine::Vector3>;

    // Empty when either array is missing, empty, or the two differ in length.
    static std::vector<BoxSpec> Fit(Points vertices, Points normals, const MeshBoxFitSettings& settings);

    static void TryFitFace(Points vertices, Points normals, int axis, float sign, const MeshBoxFitSettings& settings,
                           std::vector<BoxSpec>& results);
    static std::vector<int> FindFaceCluster(Points vertices, Points normals, int axis, float sign,
                                            const MeshBoxFitSettings& settings, Engine::Vector3& normal);
    static void AddUnique(std::vector<Engine::Vector3>& points, const Engine::Vector3& p);
    // The orientation of the face's box with the smallest in-plane area.
    static Engine::Quaternion FindFaceRotation(Points facePoints, const Engine::Vector3& outwardNormal, int normalAxis,
                                               float sign);
    static Engine::Quaternion RotationWithForward(const Engine::Vector3& forward, const Engine::Vector3& outwardNormal,
                                                  int normalAxis, float sign);
    static void AddBoxForBounds(Points localPoints, int normalAxis, float sign, const Engine::Quaternion& rotation,
                                const MeshBoxFitSettings& settings, std::vector<BoxSpec>& results);
    static void GetBounds(Points points, Engine::Vector3& min, Engine::Vector3& max);
    static float InPlaneArea(const Engine::Vector3& extents, int normalAxis);
    static Engine::Vector3 AxisVector(int axis);
};

} // namespace Frostmere
