/*
 * Checks when a rider's run comes to a stop and what launch, stop and restart do to its velocity,
 * modules and events. Each test calls Build first, as the player pointer is null until then, then
 * launches without force and sets the velocity by hand on a floor without friction. Frames last
 * 0.02 s, so the 60 frames that several tests step first are 1.2 s and leave behind the opening
 * second in which a run does not stop.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/run/GroundChecker.h"
#include "game/run/RunScene.h"
#include "game/run/player/PlayerController.h"
#include "game/run/player/PlayerPhysicsBody.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using Engine::Vector3;

namespace {

// Adds up all three hooks in one number, which is enough for a test that expects none of them.
class CountingModule final : public Player::PlayerControllerModule {
public:
    int hooks = 0;
    void OnLaunch(Vector3) override { ++hooks; }
    void OnStop() override { ++hooks; }
    void OnRestart() override { ++hooks; }
};

// A rider on a frictionless floor, so velocities stay as set.
class PlayerControllerTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::PhysicsWorld& world = Engine::InstallPhysics(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("Rider");
    PlayerController* player = nullptr;
    CountingModule* inactive = nullptr;

    void Build(bool improvedDetection) {
        Engine::GameObject& floor = scene.CreateObject("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        auto& box = floor.AddComponent<Engine::BoxCollider>();
        box.SetSize({400, 1, 400});
        auto ice = std::make_shared<Engine::PhysicMaterial>(0.0f, 0.0f, 0.0f);
        // Minimum takes the lower of the two frictions, so the floor's zero wins over the rider's
        // material.
        ice->SetFrictionCombine(Engine::PhysicMaterialCombine::Minimum);
        box.SetSharedMaterial(ice);

        Engine::GameObject& root = scene.CreateObject("Root");
        root.SetActive(false);
        GroundChecker* checker = nullptr;
        player = &RunSceneBuilder::BuildRider(root, checker);
        player->Construct(nullptr, improvedDetection);
        // Switched off before the root becomes active, so this module is at no time active in the
        // scene.
        Engine::GameObject& off = player->GetGameObject().CreateChild("Off");
        inactive = &off.AddComponent<CountingModule>();
        off.SetActive(false);
        root.SetActive(true);
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(0.02);
    }
    // The frame in between lets the launch take effect first, so that it does not replace the
    // velocity set here.
    void LaunchWith(const Vector3& velocity) {
        player->Launch(Vector3(0));
        Frames(1);
        player->Rigidbody()->SetVelocity(velocity);
    }
    double Now() const { return runtime.GetTime().GameSeconds(); }
};

} // namespace

TEST_F(PlayerControllerTest, WithinTheFirstSecondTheRunNeverStops) {
    Build(true);
    LaunchWith({0, 0, 0});
    // With the frame in LaunchWith this makes 45 frames, or 0.9 s. The next 8 lead to 1.06 s, just
    // past the protected second.
    Frames(44);
    EXPECT_FALSE(player->IsStopped());
    Frames(8);
    EXPECT_TRUE(player->IsStopped());
}

TEST_F(PlayerControllerTest, ACrashGetsHalfASecondOnlyWithTheImprovedDetection) {
    for (bool improved : {true, false}) {
        SCOPED_TRACE(improved);
        Build(improved);
        LaunchWith({0, 0, 3});
        Frames(60);
        ASSERT_FALSE(player->IsStopped());
        player->Rigidbody()->SetVelocity({0, 0, 0});
        player->Crash();
        Frames(1);
        EXPECT_EQ(player->IsStopped(), !improved);
        // Now 21 frames, 0.42 s, after the crash: still inside the half second. The 10 that follow
        // make it 0.62 s.
        Frames(20);
        EXPECT_EQ(player->IsStopped(), !improved);
        Frames(10);
        EXPECT_TRUE(player->IsStopped());
        // The second pass builds its own floor and rider in the same scene, so the first ones have
        // to go.
        for (auto& o : scene.RootObjects()) Engine::Destroy(*o);
        Frames(1);
    }
}

TEST_F(PlayerControllerTest, SlidingBackwardsCountsAsStandingStill) {
    Build(true);
    LaunchWith({0, 0, 3});
    Frames(60);
    ASSERT_FALSE(player->IsStopped());
    // A forward rider at 1 m/s would still be running, as its limit is 0.5 m/s. Here the direction
    // ends the run.
    player->Rigidbody()->SetVelocity({0, 0, -1});
    Frames(1);
    EXPECT_TRUE(player->IsStopped());
}

TEST_F(PlayerControllerTest, SlowRidersAreBrakedToAStopAndFastOnesLeftAlone) {
    Build(true);
    LaunchWith({0, 0, 3});
    Frames(100);
    EXPECT_FALSE(player->IsStopped()) << "2 m/s or more is never braked";
    EXPECT_NEAR(player->Speed(), 3.0f, 0.05f);

    player->Rigidbody()->SetVelocity({0, 0, 1});
    // Five steps leave 0.98^5, about 0.90 m/s. After 45 steps it is about 0.40, below the limit of
    // 0.5.
    Frames(5);
    EXPECT_FALSE(player->IsStopped());
    EXPECT_LT(player->Speed(), 0.95f); // each step keeps 98 % of it
    Frames(40);
    EXPECT_TRUE(player->IsStopped()) << "below 0.5 m/s the run ends";
}

TEST_F(PlayerControllerTest, InTheAirOnlyAVerySlowRiderStops) {
    Build(true);
    LaunchWith({0, 0, 3});
    Frames(60);
    player->Rigidbody()->SetUseGravity(false);
    player->Rigidbody()->GetTransform().SetPosition({0, 30, 20});
    player->Rigidbody()->SetVelocity({0, 0, 3});
    Frames(10);
    EXPECT_FALSE(player->IsStopped());
    // On the ground a rider at this speed would keep going until 0.5 m/s; in the air the run ends
    // earlier.
    player->Rigidbody()->SetVelocity({0, 0, 0.9f});
    Frames(2);
    EXPECT_TRUE(player->IsStopped());
}

TEST_F(PlayerControllerTest, AFinishKeepsTheVelocityAndAnOrdinaryStopZeroesIt) {
    Build(true);
    LaunchWith({0, 0, 3});
    Frames(10);
    player->Stop(true);
    EXPECT_NEAR(player->Rigidbody()->Velocity().z, 3.0f, 0.1f);
    player->Restart();
    LaunchWith({0, 0, 3});
    Frames(10);
    player->Stop(false);
    // Exactly zero, because the velocity is cleared and not braked down.
    EXPECT_EQ(glm::length(player->Rigidbody()->Velocity()), 0.0f);
}

TEST_F(PlayerControllerTest, InactiveModulesGetNoHooksButAreFound) {
    Build(true);
    LaunchWith({0, 0, 0});
    player->Stop(false);
    player->Restart();
    // Launch, stop and restart have all been called by now, so an active module would have counted
    // them.
    EXPECT_EQ(inactive->hooks, 0);
    CountingModule* found = nullptr;
    EXPECT_TRUE(player->TryGetModule(found));
    EXPECT_EQ(found, inactive);
}

TEST_F(PlayerControllerTest, RestartAnnouncesTheStopEvenWhenAlreadyStopped) {
    Build(true);
    std::vector<std::pair<bool, bool>> seen;
    auto heard = EventBus<StopStateChangedEvent>::Register(
        this, [&](const StopStateChangedEvent& e) { seen.emplace_back(e.stopped, e.finished); });
    // The rider was never launched, so it is stopped already. The event is still raised, as
    // stopped but not finished.
    player->Restart();
    heard.Release();
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}}));
}

TEST_F(PlayerControllerTest, VerticalSpeedIsTheWorldUpPartOfTheVelocity) {
    Build(true);
    LaunchWith({0, 0, 0});
    player->Rigidbody()->SetUseGravity(false);
    player->Rigidbody()->GetTransform().SetPosition({0, 30, 0});
    // A 3-4-5 triangle: the speed is 5 while the vertical part is -3, so its sign must survive.
    player->Rigidbody()->SetVelocity({0, -3, 4});
    float speed = 0, vertical = 0;
    auto heard = EventBus<SpeedChangedEvent>::Register(this, [&](const SpeedChangedEvent& e) {
        speed = e.speed;
        vertical = e.verticalSpeed;
    });
    Frames(1);
    heard.Release();
    EXPECT_NEAR(speed, 5.0f, 0.05f);
    EXPECT_NEAR(vertical, -3.0f, 0.05f);
}
