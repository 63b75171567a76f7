/*
 * Checks three camera components in small worlds of their own, without a renderer. Each test
 * builds the objects in code, sets the component's references by hand and steps frames of 1/60 s,
 * then reads the result from transforms, lenses or the camera brain's default blend. Expected
 * positions are worked out from the inputs, and delays are tested by frame counts on both sides of
 * the due time.
 */
#include "game/world/ActionCamera.h"
#include "game/world/InteractionAreaCamera.h"
#include "game/world/ParallaxCamera.h"
#include "game/world/WorldTestSupport.h"

#include "engine/render/Camera.h"

#include <gtest/gtest.h>

namespace Frostmere {
namespace {

TEST(ActionCamera, EachToggleCutsAndRestoresTheBlendHalfASecondLater) {
    Testing::WorldRuntime world;
    auto& main = world.scene.CreateObject("Main");
    auto& brain = main.AddComponent<Engine::CameraBrain>();
    brain.defaultBlend = {Engine::CameraBlendStyle::EaseInOut, 1.5f, {}};
    auto& extra = world.scene.CreateObject("ActionView");
    extra.SetActive(false);
    auto& action = world.scene.CreateObject("ActionCamera").AddComponent<ActionCamera>();
    action._camera = &extra;

    action.Toggle();
    EXPECT_TRUE(extra.ActiveSelf());
    EXPECT_TRUE(brain.defaultBlend.IsCut());
    world.Frames(18); // 0.3 s
    // The second toggle comes while the blend is still a cut, so it must not take that cut for the
    // blend to restore. Its own restore is due at 0.8 s, the first one at 0.5 s. The checks fall
    // at 33 frames (0.55 s) and 63 frames (1.05 s), after one and then both.
    action.Toggle();
    EXPECT_FALSE(extra.ActiveSelf());
    world.Frames(15); // the first restore is due
    EXPECT_FALSE(brain.defaultBlend.IsCut()) << "the first toggle's restore";
    EXPECT_EQ(brain.defaultBlend.time, 1.5f);
    world.Frames(30);
    EXPECT_EQ(brain.defaultBlend.style, Engine::CameraBlendStyle::EaseInOut) << "and the second's, to the same blend";
}

TEST(InteractionAreaCamera, LeansTowardsTheRiderAndLooksStraightDown) {
    Testing::WorldRuntime world;
    auto& target = world.scene.CreateObject("Target");
    auto& rider = world.scene.CreateObject("Rider");
    rider.GetTransform().SetPosition({30, 0, 0});
    auto& object = world.scene.CreateObject("Area");
    object.AddComponent<Engine::Camera>().orthographic = true;
    auto& area = object.AddComponent<InteractionAreaCamera>();
    area._targetFollow = &target;
    area._offset = {2, 10, 4};
    EXPECT_EQ(area.WantedPosition(), Engine::Vector3(2, 10, 4)) << "without the rider: the target plus the offset";

    area._additionalTargetFollow = &rider;
    area._position = 0.5f;
    // The midpoint between 0 and 30 is 15, and half the offset's 2 makes 16. Across, half of 4
    // gives 2, while the height of 10 is kept whole.
    EXPECT_EQ(area.WantedPosition(), Engine::Vector3(16, 10, 2)) << "half way, with half the offset across";
    rider.GetTransform().SetPosition({10, 0, 0});
    EXPECT_EQ(area.WantedPosition(), Engine::Vector3(5, 10, 0)) << "close to the rider the offset fades out";

    world.Frames(1);
    EXPECT_EQ(object.GetTransform().Position(), Engine::Vector3(5, 10, 0));
    EXPECT_LT(glm::distance(object.GetTransform().Forward(), Engine::Vector3(0, -1, 0)), 1e-5f);

    area.isPaced = true;
    world.Frames(1);
    EXPECT_TRUE(area.PaceRunning());
    rider.GetTransform().SetPosition({30, 0, 0});
    // Counting the frame that started the pace, this makes 31 frames or 0.52 s, and the next 31
    // bring it to 1.03 s, just past the wait.
    world.Frames(30);
    EXPECT_EQ(object.GetTransform().Position(), Engine::Vector3(5, 10, 0)) << "paced: waits its second";
    world.Frames(31);
    EXPECT_EQ(object.GetTransform().Position(), Engine::Vector3(16, 10, 2));
    area.isPaced = false;
    world.Frames(1);
    EXPECT_FALSE(area.PaceRunning());
}

TEST(ParallaxCamera, CopiesTheReferenceWithScaledPosition) {
    Testing::WorldRuntime world;
    auto& reference = world.scene.CreateObject("Reference").AddComponent<Engine::Camera>();
    reference.fieldOfView = 72;
    reference.GetTransform().SetPositionAndRotation({10, 20, 30}, Engine::Math::EulerDegrees({10, 20, 0}));
    auto& object = world.scene.CreateObject("Backdrop");
    auto& own = object.AddComponent<Engine::Camera>();
    auto& parallax = object.AddComponent<ParallaxCamera>();
    parallax._referenceCamera = &reference;
    parallax._parallax = {0.1f, 0.5f, 0};
    world.Frames(1);
    // Each axis is scaled by itself: 10 * 0.1, 20 * 0.5 and 30 * 0, so a zero factor pins that
    // axis. Rotation and field of view are taken over unscaled.
    EXPECT_LT(glm::distance(object.GetTransform().Position(), Engine::Vector3(1, 10, 0)), 1e-5f);
    EXPECT_EQ(own.fieldOfView, 72.0f);
    EXPECT_LT(glm::distance(object.GetTransform().Forward(), reference.GetTransform().Forward()), 1e-5f);
}

} // namespace
} // namespace Frostmere
