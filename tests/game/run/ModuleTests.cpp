/*
 * Checks the rider's modules and their geometry helpers, first as plain functions with tables of
 * values, then on a rider in a small physics scene. The fixture builds a floor and a rider, hands
 * the crash module a feedback object that records sounds, and launches without force. Hit then
 * passes a handmade collision straight to the crash module, so a test chooses the layer and the
 * direction of the knock exactly instead of waiting for a real contact.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/run/GroundChecker.h"
#include "game/run/PhysicsUtility.h"
#include "RunFakes.h"
#include "game/run/RunScene.h"
#include "game/run/TriangleMath.h"
#include "game/run/player/PlayerController.h"
#include "game/run/player/modules/PlayerControlsModule.h"
#include "game/run/player/modules/PlayerCrashDetectionModule.h"
#include "game/run/player/modules/PlayerFrictionModule.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using namespace Frostmere::Player::Modules;
using Engine::Vector3;

TEST(RunModules, SledFrictionFallsWithTheSledLevel) {
    const PlayerFrictionModule::Settings s;
    // Levels count from 1 in groups of five: each full group takes off 1/30 and each further level
    // 1/300. Level 60 has 11 full groups and 4 levels more, so 0.5 - 11/30 - 4/300 = 0.12. Level 0
    // is treated as level 1, and from level 61 on the friction stays at its lower limit of 0.1.
    struct Case {
        int level;
        float friction;
    } cases[] = {{0, 0.5f},
                 {1, 0.5f},
                 {2, 0.5f - 1 / 300.0f},
                 {5, 0.5f - 4 / 300.0f},
                 {6, 0.5f - 1 / 30.0f},
                 {11, 0.5f - 2 / 30.0f},
                 {31, 0.3f},
                 {60, 0.12f},
                 {61, 0.1f},
                 {200, 0.1f}};
    for (const Case& c : cases) EXPECT_NEAR(PlayerFrictionModule::FrictionForLevel(s, c.level, 5), c.friction, 1e-5f) << c.level;
}

TEST(RunModules, TheStickDeadZoneMapsTheOuterHalf) {
    // The range beyond the threshold is stretched to 0..1 and the sign is kept: (0.75 - 0.5) / (1
    // - 0.5) = 0.5. A threshold of 1 leaves no range and yields 0 instead of dividing by zero, and
    // a negative one counts as 0.
    struct Case {
        float value, threshold, expected;
    } cases[] = {{0.4f, 0.5f, 0}, {0.75f, 0.5f, 0.5f}, {-1, 0.5f, -1}, {1, 1, 0}, {0.5f, -3, 0.5f}, {1, 0.5f, 1}};
    for (const Case& c : cases)
        EXPECT_NEAR(PlayerControlsModule::GetValue(c.value, c.threshold), c.expected, 1e-6f) << c.value << " " << c.threshold;
}

TEST(RunModules, TheClosestPointOnAnEdgeIsOnThatEdge) {
    const Vector3 a(0, 0, 0), b(2, 0, 0), c(0, 0, 2);
    // The point lies beyond the slanted edge from b to c, so the answer is the middle of that
    // edge, (1, 0, 1).
    const Vector3 onBc = TriangleMath::ClosestPointOnTriangle({2, 0, 2}, a, b, c);
    EXPECT_NEAR(onBc.x, 1, 1e-5f);
    EXPECT_NEAR(onBc.z, 1, 1e-5f);
    // Beyond a corner the corner itself is returned, hence the exact comparison.
    EXPECT_EQ(TriangleMath::ClosestPointOnTriangle({-1, 0, -1}, a, b, c), a);
    // Above the inside of the triangle the point just drops onto the plane, losing its height of
    // 3.
    const Vector3 inside = TriangleMath::ClosestPointOnTriangle({0.5f, 3, 0.5f}, a, b, c);
    EXPECT_NEAR(glm::length(inside - Vector3(0.5f, 0, 0.5f)), 0, 1e-5f);
}

namespace {

class RiderModulesTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::PhysicsWorld& world = Engine::InstallPhysics(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("Rider");
    RunTesting::RecordingRunFeedback feedback;
    PlayerController* player = nullptr;
    PlayerCrashDetectionModule* crash = nullptr;

    void SetUp() override {
        Engine::GameObject& floor = scene.CreateObject("Floor");
        // The box is 1 high and centred at -0.5, which puts the top of the floor at y = 0.
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<Engine::BoxCollider>().SetSize({400, 1, 400});
        Engine::GameObject& root = scene.CreateObject("Root");
        // Kept inactive until the feedback is set, so the rider never runs half wired.
        root.SetActive(false);
        GroundChecker* checker = nullptr;
        player = &RunSceneBuilder::BuildRider(root, checker);
        crash = player->GetGameObject().GetComponent<PlayerCrashDetectionModule>();
        crash->SetFeedback(&feedback);
        root.SetActive(true);
        Frames(3);
        player->Launch(Vector3(0));
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(0.02);
    }
    Engine::GameObject& Obstacle(int layer) {
        Engine::GameObject& o = scene.CreateObject("Obstacle");
        o.SetLayer(layer);
        return o;
    }
    // A contact whose knock-back points along d.
    void Hit(Engine::GameObject& other, const Vector3& d, bool withContact = true) {
        Engine::ContactPoint point;
        point.normal = d;
        Engine::Collision c;
        c.gameObject = &other;
        // The span only borrows the local contact point, so the collision must not be used after
        // this method returns.
        if (withContact) c.contacts = std::span<const Engine::ContactPoint>(&point, 1);
        c.impulse = d * 2.0f;
        c.relativeVelocity = d * 3.0f;
        crash->OnCollisionEnter(c);
    }
};

} // namespace

TEST_F(RiderModulesTest, CrashThresholdsOfPropsSpecialLayersAndOtherGeometry) {
    const Vector3 tilted(0.8f, 0.6f, 0); // up · d = 0.6
    // The same direction that crashes on a prop in the next test is only a hit here, so the layer
    // decides.
    Hit(Obstacle(RunLayers::Ground + 5), tilted);
    EXPECT_FALSE(player->IsCrashed()) << "0.6 is above the general threshold";
    EXPECT_EQ(feedback.sounds.size(), 1u) << "but below 0.75, so it plays the hit";
    // At the rider, louder the harder the knock (3 along d: above the loudest), heard 5 to 25 away.
    ASSERT_EQ(feedback.placed.size(), 1u);
    EXPECT_LT(glm::distance(feedback.placed[0].position, player->GetPosition()), 1e-4f);
    EXPECT_FLOAT_EQ(feedback.placed[0].volume, 1.0f);
    EXPECT_FLOAT_EQ(feedback.placed[0].minDistance, 5.0f);
    EXPECT_FLOAT_EQ(feedback.placed[0].maxDistance, 25.0f);
    Hit(Obstacle(RunLayers::Special), Vector3(0.954f, -0.3f, 0));
    EXPECT_TRUE(player->IsCrashed()) << "layer 11 crashes below -0.25";
}

TEST_F(RiderModulesTest, APropCrashesAtASixtyPercentAlignment) {
    Hit(Obstacle(RunLayers::Props), Vector3(0.8f, 0.6f, 0));
    EXPECT_TRUE(player->IsCrashed());
    // Taken after the first hit, since only the sound added by the second one is of interest.
    const std::size_t sounds = feedback.sounds.size();
    Hit(Obstacle(RunLayers::Props), Vector3(0.8f, 0.6f, 0));
    EXPECT_EQ(feedback.sounds.size(), sounds + 1) << "later hits still sound";
}

TEST_F(RiderModulesTest, TerrainContactsCountOnlyInTheAir) {
    Engine::GameObject& ground = Obstacle(RunLayers::Ground);
    ASSERT_TRUE(player->IsGrounded());
    Hit(ground, Vector3(0, -1, 0));
    EXPECT_FALSE(player->IsCrashed()) << "a grounded terrain contact is ignored";
    // The frames after the move let the ground check notice that the floor is gone; until then the
    // contact would still be ignored.
    player->Rigidbody()->GetTransform().SetPosition({0, 20, 0});
    Frames(2);
    ASSERT_FALSE(player->IsGrounded());
    Hit(ground, Vector3(0, -1, 0));
    EXPECT_TRUE(player->IsCrashed());
}

TEST_F(RiderModulesTest, AFlightPredictionThatHitsAtOnceReportsStepZero) {
    // At 30 m/s downwards one frame of 0.02 s covers 0.6 m, just the height given here.
    player->Rigidbody()->GetTransform().SetPosition({0, 0.6f, 0});
    player->Rigidbody()->SetVelocity({0, -30, 0});
    Frames(1);
    // Gravity and contact may have changed the velocity during the frame, so it is set again for
    // the prediction.
    player->Rigidbody()->SetVelocity({0, -30, 0});
    PhysicsUtility::PredictRaycastHitInfo info;
    ASSERT_TRUE(PhysicsUtility::PredictRaycastHit(*player->Rigidbody(), 100, 20, 1, -1, info));
    EXPECT_EQ(info.Step, 0);
    EXPECT_LE(info.StepFraction, 1.0f);
    player->Rigidbody()->SetVelocity({0, 30, 0});
    player->Rigidbody()->SetUseGravity(false);
    EXPECT_FALSE(PhysicsUtility::PredictRaycastHit(*player->Rigidbody(), 0, 20, 1, -1, info));
    // info still holds the hit from above, so these values show that a miss overwrites it with
    // step -1 and fraction 1.
    EXPECT_EQ(info.Step, -1);
    EXPECT_EQ(info.StepFraction, 1.0f);
}

TEST_F(RiderModulesTest, ACheckerThatStartsOnTheGroundReportsOnceSilently) {
    Engine::GameObject& probe = scene.CreateObject("Probe");
    // Inactive until the mask, the radius and both listeners are in place; otherwise the first
    // report could be missed.
    probe.SetActive(false);
    // With a radius of 0.3 the probe reaches 0.2 below the floor's top, so it touches the ground
    // from the start.
    probe.GetTransform().SetPosition({5, 0.1f, 5});
    auto& checker = probe.AddComponent<GroundChecker>();
    checker.SetGroundLayerMask(1);
    checker.SetRadius(0.3f);
    std::vector<bool> entered;
    int left = 0;
    auto onEntered = checker.OnEntered.Add([&](Engine::Collider*, bool silent) { entered.push_back(silent); });
    auto onLeft = checker.OnLeft.Add([&](bool) { ++left; });
    probe.SetActive(true);
    Frames(10);
    // Ten frames on the ground give a single entry, and it carries the silent flag.
    EXPECT_EQ(entered, (std::vector<bool>{true}));
    EXPECT_EQ(left, 0);
    probe.GetTransform().SetPosition({5, 5, 5});
    Frames(2);
    EXPECT_EQ(left, 1);
}
