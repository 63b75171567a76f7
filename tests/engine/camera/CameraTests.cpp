/*
 * Checks how blend weights develop over time and how the brain moves the real camera between
 * virtual ones. The fixture holds one real camera with a brain and two virtual cameras that differ
 * in position, field of view and priority. Tests change priorities, settings or the enabled state,
 * step the runtime, and read the result from the real camera. Changes show only after a step,
 * since the camera is updated during a frame.
 */
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

TEST(CameraBlend, WeightsOverTime) {
    // All cases use a two-second blend. Ease-in-out at 0.5 s is t = 0.25, and 3t² - 2t³ gives
    // 0.15625; at t = 0.5, ease-in gives t² = 0.25 and ease-out 1 - (1 - t)² = 0.75.
    const struct {
        CameraBlendStyle style;
        float elapsed, expected;
    } cases[] = {
        {CameraBlendStyle::Linear, 0, 0},
        {CameraBlendStyle::Linear, 0.5f, 0.25f},
        {CameraBlendStyle::Linear, 3, 1},
        {CameraBlendStyle::EaseInOut, 1, 0.5f},
        {CameraBlendStyle::EaseInOut, 0.5f, 0.15625f},
        {CameraBlendStyle::EaseIn, 1, 0.25f},
        {CameraBlendStyle::EaseOut, 1, 0.75f},
        {CameraBlendStyle::Cut, 0, 1},
    };
    for (const auto& c : cases) {
        const CameraBlendDefinition blend{c.style, 2, {}};
        EXPECT_NEAR(blend.Weight(c.elapsed), c.expected, 1e-5f) << static_cast<int>(c.style) << " at " << c.elapsed;
    }
    CameraBlendDefinition custom{CameraBlendStyle::Custom, 1, [](float t) { return t < 0.5f ? 0.0f : 2.0f; }};
    EXPECT_EQ(custom.Weight(0.25f), 0.0f);
    EXPECT_EQ(custom.Weight(0.75f), 1.0f) << "clamped";
    custom.curve = [](float) { return 0.0f; };
    EXPECT_EQ(custom.Weight(1), 1.0f) << "a blend always ends on its target";
    // A blend of no length counts as a cut, whatever its style.
    EXPECT_TRUE((CameraBlendDefinition{CameraBlendStyle::Linear, 0, {}}).IsCut());
}

class CameraBrainTest : public ::testing::Test {
protected:
    // A starts as the winner, with priority 10 against B's 5.
    CameraBrainTest() {
        _runtime.AddSystem<CameraSystem>(_runtime);
        auto& main = _scene.CreateObject("Main");
        _camera = &main.AddComponent<Camera>();
        _brain = &main.AddComponent<CameraBrain>();
        _a = &MakeVirtual("A", {0, 0, 0}, 30, 10);
        _b = &MakeVirtual("B", {10, 0, 0}, 90, 5);
    }
    VirtualCamera& MakeVirtual(const char* name, const Vector3& at, float fov, int priority) {
        auto& o = _scene.CreateObject(name);
        o.GetTransform().SetPosition(at);
        auto& v = o.AddComponent<VirtualCamera>();
        v.lens.fieldOfView = fov;
        v.priority = priority;
        return v;
    }
    // Splits the time evenly over the frames: Step(0.5f, 5) runs five frames of 0.1 s.
    void Step(float seconds, int frames = 1) {
        for (int i = 0; i < frames; ++i) _runtime.Frame(seconds / frames);
    }
    Vector3 CameraPosition() const { return _camera->GetTransform().Position(); }

    Runtime _runtime;
    // Has to follow _runtime, because members are initialised in declaration order and this one
    // uses it.
    Scene& _scene = _runtime.Scenes().CreateScene("Test");
    Camera* _camera = nullptr;
    CameraBrain* _brain = nullptr;
    VirtualCamera* _a = nullptr;
    VirtualCamera* _b = nullptr;
};

TEST_F(CameraBrainTest, CutsToTheFirstCameraAndBlendsOnPriorityChange) {
    _brain->defaultBlend = {CameraBlendStyle::Linear, 1, {}};
    Step(0.1f);
    EXPECT_EQ(_brain->ActiveVirtualCamera(), _a);
    EXPECT_FALSE(_brain->IsBlending()) << "the first camera is cut to";
    EXPECT_EQ(_camera->fieldOfView, 30);

    _b->priority = 20;
    Step(0.1f);  // the switch frame shows the old view
    EXPECT_EQ(_brain->ActiveVirtualCamera(), _b);
    EXPECT_TRUE(_brain->IsBlending());
    EXPECT_NEAR(CameraPosition().x, 0, 1e-4f);
    Step(0.5f, 5);
    EXPECT_NEAR(_brain->BlendWeight(), 0.5f, 1e-3f);
    EXPECT_NEAR(CameraPosition().x, 5, 1e-3f);
    // Half way from 30 to 90 degrees.
    EXPECT_NEAR(_camera->fieldOfView, 60, 1e-2f);
    Step(0.5f, 5);
    // The switch frame added nothing to the blend, so ten steps of 0.1 s complete its one second.
    EXPECT_FALSE(_brain->IsBlending());
    EXPECT_NEAR(CameraPosition().x, 10, 1e-4f);
    EXPECT_EQ(_camera->fieldOfView, 90);
}

TEST_F(CameraBrainTest, ReplacedDefaultBlendCutsAndOverridesWin) {
    Step(0.1f);
    _brain->defaultBlend = CameraBlendDefinition::Cut();
    _b->priority = 20;
    Step(0.1f);
    EXPECT_FALSE(_brain->IsBlending());
    EXPECT_NEAR(CameraPosition().x, 10, 1e-4f);

    _brain->blendOverride = [this](const VirtualCamera* from, const VirtualCamera& to) {
        EXPECT_EQ(from, _b);
        EXPECT_EQ(&to, _a);
        return CameraBlendDefinition{CameraBlendStyle::Linear, 2, {}};
    };
    // B still has the higher priority, 20 against 10, so only disabling it hands over to A. The
    // override must still receive B as the camera being left.
    _b->SetEnabled(false);
    Step(0.1f);
    Step(1.0f, 10);
    // One second of two, linearly from x = 10 to 0, gives 5; the default cut would already show 0.
    EXPECT_NEAR(CameraPosition().x, 5, 1e-3f) << "two-second override blend half way";
}

TEST_F(CameraBrainTest, InterruptedBlendStartsFromTheCurrentView) {
    _brain->defaultBlend = {CameraBlendStyle::Linear, 1, {}};
    Step(0.1f);
    _b->priority = 20;
    Step(0.1f);
    Step(0.5f, 5);
    ASSERT_NEAR(CameraPosition().x, 5, 1e-3f);
    // C sits at x = 5, the x of the interrupted view, so only y changes in the new blend: from 0
    // to 10, reaching 5 after half a second.
    auto& c = MakeVirtual("C", {5, 10, 0}, 60, 30);
    (void)c;
    Step(0.1f);
    EXPECT_NEAR(CameraPosition().x, 5, 1e-3f) << "no jump back to A or on to B";
    Step(0.5f, 5);
    EXPECT_NEAR(CameraPosition().y, 5, 1e-3f);
}

TEST_F(CameraBrainTest, FollowLookAtForcedPlacementAndNoise) {
    auto& rider = _scene.CreateObject("Rider");
    rider.GetTransform().SetPosition({0, 0, 50});
    _a->follow = &rider;
    _a->lookAt = &rider;
    _a->followOffset = {0, 3, -8};
    Step(0.1f);
    // The rider's z of 50 plus the offset (0, 3, -8) gives (0, 3, 42). From there the rider lies
    // along (0, -3, 8).
    EXPECT_NEAR(glm::length(CameraPosition() - Vector3(0, 3, 42)), 0, 1e-4f);
    const Vector3 forward = _camera->GetTransform().Forward();
    EXPECT_GT(glm::dot(forward, glm::normalize(Vector3(0, -3, 8))), 0.9999f);

    // Placed elsewhere with damping, the camera starts there and closes in.
    _a->positionDamping = 1;
    _a->ForceCameraPosition({0, 20, 0}, Quaternion(1, 0, 0, 0));
    Step(0.02f);
    EXPECT_NEAR(glm::length(CameraPosition() - Vector3(0, 20, 0)), 0, 1e-4f);
    Step(0.2f, 10);
    const float gap = glm::length(CameraPosition() - Vector3(0, 3, 42));
    // The gap starts at about 45.3. It must have shrunk after 0.2 s but not closed, which shows
    // that damping is at work.
    EXPECT_GT(gap, 1.0f);
    EXPECT_LT(gap, glm::length(Vector3(0, 20, 0) - Vector3(0, 3, 42)));

    // Noise off leaves the pose alone; on, it shakes within its amplitude.
    _a->positionDamping = 0;
    // Without damping the camera is back at its follow position, and the rider stands still, so
    // any later movement comes from the noise alone.
    Step(0.1f);
    const Vector3 still = CameraPosition();
    _a->noise.amplitudeGain = 1;
    float largest = 0;
    for (int i = 0; i < 20; ++i) {
        Step(0.05f);
        largest = std::max(largest, glm::length(CameraPosition() - still));
    }
    EXPECT_GT(largest, 0.005f);
    EXPECT_LT(largest, 0.2f);
}

} // namespace
} // namespace Engine
