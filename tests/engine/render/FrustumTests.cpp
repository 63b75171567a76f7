#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

// A camera at the origin looking down +z, 90° vertical field of view, square, 1…100 m.
TEST(Frustum, CullsATableOfBoxes) {
    const Matrix4 view = CameraViewMatrix({0, 0, 0}, Quaternion(1, 0, 0, 0));
    const Matrix4 projection = glm::perspective(90 * Math::Deg2Rad, 1.0f, 1.0f, 100.0f);
    const Frustum frustum(projection * view);
    const struct {
        Vector3 centre;
        float half;
        bool visible;
    } boxes[] = {
        {{0, 0, 10}, 1, true},      // straight ahead
        {{0, 0, -10}, 1, false},    // behind
        {{0, 0, 0.5f}, 0.2f, false},  // nearer than the near plane
        {{0, 0, 0.5f}, 1, true},    // straddles the near plane
        {{0, 0, 150}, 1, false},    // beyond the far plane
        {{0, 0, 100.5f}, 1, true},  // straddles the far plane
        {{20, 0, 10}, 1, false},    // off to the right
        {{10.5f, 0, 10}, 1, true},  // touching the right plane from outside
        {{0, -14, 10}, 1, false},   // below
        {{0, 11.5f, 10}, 2, true},  // poking in from above
        {{-50, 0, 50}, 1, true},    // left edge, far
        {{-60, 0, 50}, 1, false},   // past it
    };
    for (const auto& b : boxes) {
        const Bounds box{b.centre - Vector3(b.half), b.centre + Vector3(b.half)};
        EXPECT_EQ(frustum.Intersects(box), b.visible) << b.centre.x << "," << b.centre.y << "," << b.centre.z;
    }
    EXPECT_TRUE(frustum.Contains({0, 0, 50}));
    EXPECT_FALSE(frustum.Contains({0, 0, -1}));
}

TEST(Frustum, FollowsTheCameraAndItsRightHandSide) {
    // Turned 90° to the right (yaw), the camera looks down +x.
    const Quaternion yaw = Math::EulerDegrees({0, 90, 0});
    const Matrix4 vp = glm::perspective(60 * Math::Deg2Rad, 1.0f, 0.1f, 50.0f) * CameraViewMatrix({0, 0, 0}, yaw);
    const Frustum frustum(vp);
    const Vector3 forward = yaw * Vector3(0, 0, 1);
    EXPECT_TRUE(frustum.Contains(forward * 10.0f));
    EXPECT_FALSE(frustum.Contains(-forward * 10.0f));
    // The camera's right axis lands on the right half of the screen.
    const Vector3 right = yaw * Vector3(1, 0, 0);
    const Vector4 clip = vp * Vector4(forward * 10.0f + right * 2.0f, 1);
    EXPECT_GT(clip.x / clip.w, 0.0f);
}

TEST(Bounds, TransformedBoxCoversRotatedCorners) {
    const Bounds unit{{-1, -1, -1}, {1, 1, 1}};
    const Matrix4 m = glm::translate(Matrix4(1), Vector3(5, 0, 0)) * glm::mat4_cast(Math::EulerDegrees({0, 45, 0}));
    const Bounds b = unit.Transformed(m);
    EXPECT_NEAR(b.max.x, 5 + std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(b.min.z, -std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(b.max.y, 1, 1e-4f);
}

} // namespace
} // namespace Engine
