// What lives on the hill: the train's pass check and stop, the car's braking behind a stopped
// car, the animals' distance hysteresis, the spline baker's ground refinement and the box fitter.
#include "game/world/WorldTestSupport.h"
#include "game/world/animals/Animals.h"
#include "game/world/cars/Cars.h"
#include "game/world/colliders/MeshBoxFitter.h"
#include "game/world/colliders/MeshToBoxColliderGenerator.h"
#include "game/world/movers/Movers.h"
#include "game/world/trains/Train.h"

#include "game/shell/counters/PlayerProvider.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RunEvents.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineFollower.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Frostmere {
namespace {

using Engine::Vector3;
namespace TrainNs = Runtime::Features::LevelsDesign::Train;
namespace CarsNs = Runtime::Features::LevelsDesign::Cars;
namespace AnimalsNs = Runtime::Features::LevelsDesign::Animals;

Engine::MaterialPtr Lit() { return std::make_shared<Engine::Material>(Engine::ShaderKind::Lit); }

// --- trains ---

struct TrainFixture : Testing::WorldRuntime {
    // Builds a three-wagon train and a two-post crossing. The yaw of 90 degrees turns local z onto
    // world +x, so the wagons, 10 m long, stand at x -60, -71 and -82 and the tail starts near x =
    // -87. The scene, rider and provider are usable here because the base class and the member
    // initialisers run before this body.
    TrainFixture() {
        rider.GetTransform().SetPosition({0, 0, 20});
        auto& root = scene.CreateObject("Train");
        root.GetTransform().SetPositionAndRotation({-60, 0, 0}, Engine::Math::EulerDegrees({0, 90, 0}));
        train = &root.AddComponent<TrainNs::TrainController>();
        train->_speed = 50;
        for (int i = 0; i < 3; ++i) {
            auto& wagon = root.CreateChild("Wagon" + std::to_string(i));
            wagon.GetTransform().SetLocalPosition({0, 1.5f, -11.0f * static_cast<float>(i)});
            wagon.AddComponent<Engine::MeshRenderer>(Engine::Primitives::Box({3, 3, 10}), Lit());
            train->_wagons.emplace_back(&wagon.AddComponent<TrainNs::WagonController>());
        }
        train->Construct(provider);
        auto& crossing = scene.CreateObject("Crossing");
        crossing.SetActive(false);
        cross = &crossing.AddComponent<TrainNs::RailCrossController>();
        cross->_trainController = train;
        for (float x : {-3.0f, 3.0f}) {
            auto& post = crossing.CreateChild("Post");
            post.GetTransform().SetPosition({x, 0, x > 0 ? 6.0f : -6.0f});
            auto& signal = post.AddComponent<TrainNs::RailCrossSignalController>();
            signal._signalDuration = 0.25f;
            for (int l = 0; l < 2; ++l) signal._signals.emplace_back(&post.CreateChild("Lamp"));
            auto& barrier = post.CreateChild("Barrier");
            signal._barrierTransform = &barrier;
            cross->_signalControllers.emplace_back(&signal);
        }
        // The crossing subscribes when it wakes, with its references in place.
        crossing.SetActive(true);
        Frames(1);
    }
    // The train runs towards +x, so the smallest x over the wagons' world bounds is its rear end
    // at the moment of the call.
    float TailMinX() const {
        float x = 1e9f;
        for (auto& w : train->_wagons) x = std::min(x, w->GetBounds().Min().x);
        return x;
    }
    Engine::GameObject& rider = scene.CreateObject("Rider");
    // Refers to rider, so it must stay declared after it: members are initialised in declaration
    // order.
    PlayerProvider provider{Engine::Ref<Engine::GameObject>(&rider)};
    TrainNs::TrainController* train = nullptr;
    TrainNs::RailCrossController* cross = nullptr;
};

TEST(TrainTests, PassesOnceWhenItsNearestPartIsBeyondTheCrossingAndStopsAt500m) {
    TrainFixture f;
    int passed = 0;
    float tailAtPass = -1e9f;
    auto connection = f.train->OnPassed.Add([&] {
        ++passed;
        // Measured inside the callback, because the train has driven on to its stop by the time
        // Frames returns.
        tailAtPass = f.TailMinX();
    });
    f.cross->LaunchTrain();
    EXPECT_TRUE(f.train->IsRunning());
    EXPECT_TRUE(f.cross->_signalControllers[0]->IsBlinking());
    EXPECT_EQ(f.train->_signalPosition, Vector3(0, 0, 0));
    // Twelve seconds at 60 frames a second. 500 m at 50 m/s take 10 s, so the train has stopped
    // well before the checks.
    f.Frames(60 * 12);
    EXPECT_EQ(passed, 1);
    // The rider at the crossing sees the tail clear it before the pass is called.
    EXPECT_GT(tailAtPass, 0.0f);
    EXPECT_LT(tailAtPass, 5.0f);
    EXPECT_FALSE(f.cross->_signalControllers[0]->IsBlinking());
    EXPECT_EQ(f.train->WhistleCount(), 2); // at launch and 15 m before the crossing
    EXPECT_FALSE(f.train->IsRunning());
    const float travelled = glm::length(f.train->GetTransform().Position() - f.train->_startPosition);
    // The train moves in steps of 50 / 60 = 0.83 m, so it can end a little beyond 500 m. The 2 m
    // window leaves room for two steps.
    EXPECT_GE(travelled, 500.0f);
    EXPECT_LT(travelled, 502.0f);
    // It stays where it stopped.
    const Vector3 stopped = f.train->GetTransform().Position();
    f.Frames(30);
    EXPECT_EQ(f.train->GetTransform().Position(), stopped);
}

TEST(TrainTests, RestartMidSequenceDarkensTheCrossingAtOnceAndReturnsTheTrain) {
    TrainFixture f;
    f.cross->LaunchTrain();
    f.Frames(30);
    // No frame runs between the event and the checks, so the train and the crossing have to reset
    // inside their handlers and cannot leave it to the next update.
    EventBus<RestartEvent>::Raise();
    EXPECT_FALSE(f.train->IsRunning());
    EXPECT_EQ(f.train->GetTransform().Position(), Vector3(-60, 0, 0));
    for (auto& s : f.cross->_signalControllers) {
        EXPECT_FALSE(s->IsBlinking());
        for (auto& lamp : s->_signals) EXPECT_FALSE(lamp->ActiveSelf());
        const Vector3 e = Engine::Math::ToEulerDegrees(s->_barrierTransform->GetTransform().LocalRotation());
        EXPECT_NEAR(e.y, -90.0f, 0.01f);
    }
}

TEST(TrainTests, ClosestPointKeepsTheEarlierWagonOnATieAndPassingNeedsTheFarSide) {
    const std::vector<Engine::Bounds> boxes{Engine::Bounds::FromMinMax({-1, 0, 0}, {0, 1, 1}),
                                            Engine::Bounds::FromMinMax({2, 0, 0}, {3, 1, 1})};
    // The point at x = 1 is 1 m from the first box, which ends at 0, and 1 m from the second,
    // which begins at 2.
    EXPECT_EQ(TrainNs::TrainController::ClosestPoint(boxes, {1, 0.5f, 0.5f}).wagon, 0);
    EXPECT_EQ(TrainNs::TrainController::ClosestPoint({}, {1, 2, 3}).point, Vector3(0));
    const Vector3 start(-50, 0, 0), signal(0, 0, 0);
    EXPECT_FALSE(TrainNs::TrainController::HasPassed(start, signal, {-5, 0, 2}));
    // This point is already beyond the signal, but 1 m is not enough, while 4 m is in the next
    // line. Drawing level with the signal therefore does not count as a pass.
    EXPECT_FALSE(TrainNs::TrainController::HasPassed(start, signal, {1, 0, 2}));
    EXPECT_TRUE(TrainNs::TrainController::HasPassed(start, signal, {4, 0, 2}));
    EXPECT_FALSE(TrainNs::TrainController::HasPassed(start, signal, signal)); // zero direction
}

// --- traffic ---

TEST(TrafficTests, RequiredDecelerationIsNeverNaN) {
    // Expected values follow speed² / (2 × (distance - 2)), with the safe distance of 2 passed
    // below: 20 m/s at 12 m gives 400 / 20 = 20. With no room left, a standing car needs 0, where
    // the plain formula would give 0 / 0 at 2 m, and a moving car needs infinity, also at 0.5 m,
    // where the formula would turn negative.
    struct Case {
        float speed, distance, expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c :
         {Case{20, 12, 20.0f}, Case{0, 12, 0}, Case{0, 2, 0}, Case{0, 1, 0}, Case{10, 2, inf}, Case{10, 0.5f, inf}}) {
        const float d = CarsNs::CarTrafficSensor::RequiredDeceleration(c.speed, c.distance, 2);
        EXPECT_FALSE(std::isnan(d));
        EXPECT_EQ(d, c.expected) << c.speed << " m/s at " << c.distance << " m";
    }
}

struct RoadFixture : Testing::WorldRuntime {
    RoadFixture() {
        Engine::InstallPhysics(runtime);
        auto& road = scene.CreateObject("Road");
        track = &road.AddComponent<Engine::Spline>();
        track->SetPoints({{{0, 0, 0}}, {{0, 0, 400}}});
    }
    // Builds the car inactive and wakes it once its spline, collider, bumper point and following
    // flag are set, so that it does not start with half of them. The scene owns the car.
    CarsNs::CarController& AddCar(const std::string& name, float z, bool following) {
        auto& car = scene.CreateObject(name);
        car.SetLayer(12);
        car.SetActive(false);
        auto& follower = car.AddComponent<Engine::SplineFollower>();
        follower.SetSpline(track);
        // The follower takes a share of the road from 0 to 1, so z = 100 becomes 0.25.
        follower.SetPercent(z / 400.0);
        car.AddComponent<Engine::BoxCollider>().SetSize({2, 1.5f, 4});
        auto& bumper = car.CreateChild("Bumper");
        // The collider is 4 m long, so its front face is at local z = 2. The bumper point lies
        // 0.05 m ahead, outside the car's own box.
        bumper.GetTransform().SetLocalPosition({0, 0, 2.05f});
        auto& c = car.AddComponent<CarsNs::CarController>();
        c._trafficSensor._frontBumperPoint = &bumper;
        c.IsFollowing = following;
        car.SetActive(true);
        return c;
    }
    Engine::Spline* track = nullptr;
};

TEST(TrafficTests, AFollowingCarHaltsTheSafeDistanceBehindAStoppedOne) {
    RoadFixture f;
    auto& stopped = f.AddCar("Stopped", 100, false);
    auto& car = f.AddCar("Car", 0, true);
    // Zero stands for not braked yet, so the loop keeps the value from the first frame in which
    // the car has left following.
    float firstBrake = 0;
    for (int i = 0; i < 60 * 15; ++i) {
        f.Frames(1);
        ASSERT_FALSE(std::isnan(car.Speed()));
        ASSERT_FALSE(std::isnan(car.GetTransform().Position().z));
        if (!car.IsFollowing && firstBrake == 0) firstBrake = car._brakeForce;
    }
    EXPECT_EQ(car.HornCount(), 1);
    EXPECT_EQ(car.Speed(), 0.0f);
    // Decelerating at least as hard as its own brakes, since it looks only that far ahead.
    EXPECT_GE(firstBrake, 25.0f);
    // The gap runs from the stopped car's rear face at z = 98 to the other car's bumper point. The
    // limits of 1 and 2.6 m put that bumper between z = 95.4 and 97.
    const float gap = (stopped.GetTransform().Position().z - 2) - (car.GetTransform().Position().z + 2.05f);
    EXPECT_GT(gap, 1.0f);
    EXPECT_LT(gap, 2.6f);
    // The next run puts the configured brakes back.
    car.Follow();
    EXPECT_EQ(car._brakeForce, 25.0f);
}

TEST(TrafficTests, ACarAlreadyInsideTheSafeDistanceStopsAtOnceAndAMovingCarAheadNeverBrakesIt) {
    RoadFixture f;
    f.AddCar("Stopped", 100, false);
    // Its bumper point is at 95 + 2.05 = 97.05 and the stopped car's rear face at 98. The gap of
    // 0.95 m leaves no braking distance, the case where the needed deceleration is infinite.
    auto& close = f.AddCar("Close", 95, true);
    auto& slow = f.AddCar("Slow", 40, true);
    // Its bumper at 32.05 is just under 6 m behind the slow car's rear face at 38. The slow car
    // still has IsFollowing set, so it must not count as an obstacle.
    auto& behind = f.AddCar("Behind", 30, true);
    slow._maxSpeed = 1; // still driving, however slowly
    f.Frames(1);
    EXPECT_FALSE(close.IsFollowing);
    f.Frames(1);
    EXPECT_EQ(close.Speed(), 0.0f);
    EXPECT_FALSE(std::isnan(close.GetTransform().Position().z));
    f.Frames(5);
    EXPECT_TRUE(behind.IsFollowing);
}

// --- animals ---

TEST(AnimalTests, ActivationSwitchesOnInsideItsDistanceAndOffOnlyBeyondTheMargin) {
    Testing::WorldRuntime w;
    auto& group = w.scene.CreateObject("Animals");
    auto& deer = group.CreateChild("Deer");
    deer.AddComponent<Engine::MeshRenderer>(Engine::Primitives::Box(), Lit());
    auto& hidden = deer.CreateChild("Antlers");
    hidden.AddComponent<Engine::MeshRenderer>(Engine::Primitives::Box(), Lit()).SetEnabled(false);
    deer.AddComponent<AnimalsNs::HitableAnimal>();
    auto& animals = group.AddComponent<AnimalsNs::AnimalsController>();
    w.Frames(1); // gathers at its first frame (no camera: nothing switches yet)
    ASSERT_EQ(animals._animals.size(), 1u);
    auto& lod = animals._animals[0];
    // The steps share one state, so their order matters. Visibility comes on at 300 m and goes off
    // between 324 and 326; simulation comes on at 150 and goes off between 175 and 176. That is
    // why 310 m is visible in the first step, while 301 m, reached after the switch-off, is not.
    struct Step {
        float distance;
        bool visible, simulating;
    };
    // Starts visible and simulating, so the first look uses the switch-off distances.
    for (const Step& s :
         {Step{310, true, false}, Step{324, true, false}, Step{326, false, false}, Step{301, false, false},
          Step{300, true, false}, Step{151, true, false}, Step{150, true, true}, Step{175, true, true}, Step{176, true, false}}) {
        animals.Evaluate({0, 0, -s.distance});
        EXPECT_EQ(lod.IsVisible, s.visible) << s.distance;
        EXPECT_EQ(lod.IsSimulating, s.simulating) << s.distance;
        EXPECT_EQ(deer.GetComponent<Engine::MeshRenderer>()->Enabled(), s.visible) << s.distance;
        EXPECT_EQ(deer.GetComponent<AnimalsNs::HitableAnimal>()->Enabled(), s.simulating) << s.distance;
    }
    // A renderer that was off when the group gathered stays off.
    EXPECT_FALSE(hidden.GetComponent<Engine::MeshRenderer>()->Enabled());
}

TEST(AnimalTests, PingPongAndLoopPathsVisitTheirWaypointsInOrder) {
    Testing::WorldRuntime w;
    auto& o = w.scene.CreateObject("Goat");
    auto& walk = o.AddComponent<AnimalsNs::WalkableAnimal>();
    walk._waypointPositions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    std::vector<int> visits{walk._currentWaypointIndex};
    walk._pathType = AnimalsNs::AnimalPathType::PingPong;
    for (int i = 0; i < 5; ++i) {
        walk.Advance();
        visits.push_back(walk._currentWaypointIndex);
    }
    EXPECT_EQ(visits, (std::vector<int>{0, 1, 2, 1, 0, 1}));
    // The index is 1 after the ping-pong part. Without this reset the first recorded step of the
    // loop would be 2, not 1.
    walk.ResetWalking();
    walk._pathType = AnimalsNs::AnimalPathType::Loop;
    visits = {0};
    for (int i = 0; i < 4; ++i) {
        walk.Advance();
        visits.push_back(walk._currentWaypointIndex);
    }
    EXPECT_EQ(visits, (std::vector<int>{0, 1, 2, 0, 1}));
}

// --- the spline baker ---

TEST(SplineBakerTests, FlatGroundKeepsOnePointAWaypointAndABumpIsRefined) {
    Testing::WorldRuntime w;
    auto& o = w.scene.CreateObject("Baker");
    auto& baker = o.AddComponent<Runtime::Utils::AdaptiveSplineBaker>();
    float bump = 0;
    int rays = 0;
    // Takes the place of the ground ray. It captures bump by reference, so raising bump later
    // changes the ground under the same baker. The raised part covers x from about 3.99 to 6.01.
    baker.probe = [&](const Vector3& origin, float) -> std::optional<Runtime::Utils::GroundHit> {
        ++rays;
        const float h = std::abs(origin.x - 5) < 1.01f ? bump : 0.0f;
        return Runtime::Utils::GroundHit{{origin.x, h, origin.z}, {0, 1, 0}};
    };
    const std::vector<Vector3> waypoints{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    EXPECT_EQ(baker.BuildPath(waypoints, 10).size(), 3u);

    bump = 3;
    const auto path = baker.BuildPath(waypoints, 10);
    ASSERT_GT(path.size(), 3u);
    bool hasBumpTop = false;
    // Strictly rising x shows that refined points go in between their neighbours and that the
    // waypoint shared by both segments is not written twice.
    for (std::size_t i = 1; i < path.size(); ++i) EXPECT_LT(path[i - 1].position.x, path[i].position.x);
    // Exact comparison works because halving the segment from 0 to 10 gives 5 without rounding,
    // and the probe hands that x back unchanged.
    for (const auto& p : path) hasBumpTop |= p.position.x == 5.0f && p.position.y == 3.0f;
    EXPECT_TRUE(hasBumpTop);
    EXPECT_EQ(path.front().position, Vector3(0, 0, 0));
    EXPECT_EQ(path.back().position, Vector3(20, 0, 0));
    // Never more than 2^depth − 1 points inside a waypoint segment.
    EXPECT_LE(path.size(), 3u + 2 * 63u);
    baker._maxSubdivisions = 0;
    EXPECT_EQ(baker.BuildPath(waypoints, 10).size(), 3u);
    (void)rays;
}

// --- the box fitter ---

struct MeshCase {
    const char* name;
    Engine::MeshPtr mesh;
    Engine::Quaternion rotation;
    std::size_t boxes;
    Vector3 topSize;  // expected top box, within tolerance
    float topYaw;     // degrees, modulo the mesh's symmetry
    // A box looks the same after a quarter turn; the 16-sided cylinder repeats every 360 / 16 =
    // 22.5 degrees.
    float symmetry = 90;
};

// Rotates without scale or shift, so normals can be turned just like positions. It appends to v
// and n, so callers pass empty vectors. Fit needs both arrays to be equally long.
void World(const Engine::Mesh& mesh, const Engine::Quaternion& q, std::vector<Vector3>& v, std::vector<Vector3>& n) {
    for (const auto& p : mesh.positions) v.push_back(q * p);
    for (const auto& x : mesh.normals) n.push_back(q * x);
}

Engine::MeshPtr LShape() {
    // Two blocks: 3 × 1 × 1 and 1 × 1 × 2 sharing a corner, all faces flat.
    auto mesh = std::make_shared<Engine::Mesh>();
    // This block fills x 0 to 3 and z 0 to 1, the next one x 0 to 1 and z 1 to 3. Together they
    // span 3 × 3, so the top box covers the empty corner too.
    mesh->Append(*Engine::Primitives::Box({3, 1, 1}), glm::translate(Engine::Matrix4(1), Vector3(1.5f, 0.5f, 0.5f)));
    mesh->Append(*Engine::Primitives::Box({1, 1, 2}), glm::translate(Engine::Matrix4(1), Vector3(0.5f, 0.5f, 2.0f)));
    return mesh;
}

TEST(MeshBoxFitterTests, FitsTopAndSideBoxesToATableOfMeshes) {
    const Engine::Quaternion none(1, 0, 0, 0);
    // Expected edges hold 0.02 of padding, so 1 becomes 1.02 and 3 becomes 3.02. Opposite edges of
    // the cylinder's cap are 2 × 0.5 × cos(11.25°) = 0.98 apart, which makes 1.00 with padding.
    const std::vector<MeshCase> cases{
        {"box", Engine::Primitives::Box(), none, 3, {1.02f, 0.12f, 1.02f}, 0},
        {"rotated box", Engine::Primitives::Box(), Engine::Math::EulerDegrees({0, 30, 0}), 3, {1.02f, 0.12f, 1.02f}, 30},
        {"L-shape", LShape(), none, 3, {3.02f, 0.12f, 3.02f}, 0},
        // A round side has no face: only where the seam doubles a column of vertices is there
        // a cluster of three or more, so one side box only.
        // The smallest area lies along one of the 16 edges of its cap.
        {"cylinder", Engine::Primitives::Cylinder(0.5f, 2, 16), none, 2, {1.0f, 0.12f, 1.0f}, 11.25f, 22.5f},
    };
    for (const auto& c : cases) {
        std::vector<Vector3> v, n;
        World(*c.mesh, c.rotation, v, n);
        const auto boxes = MeshBoxFitter::Fit(v, n, {});
        ASSERT_EQ(boxes.size(), c.boxes) << c.name;
        const BoxSpec& top = boxes[0];
        EXPECT_NEAR(top.Size.y, c.topSize.y, 1e-3f) << c.name;
        // The in-plane edges, in either order (the search may turn the box a quarter).
        const float a = std::min(top.Size.x, top.Size.z), b = std::max(top.Size.x, top.Size.z);
        EXPECT_NEAR(a, std::min(c.topSize.x, c.topSize.z), 0.04f) << c.name;
        EXPECT_NEAR(b, std::max(c.topSize.x, c.topSize.z), 0.04f) << c.name;
        // Its top sits half the padding above the mesh's top.
        float meshTop = -1e9f;
        for (const auto& p : v) meshTop = std::max(meshTop, p.y);
        EXPECT_NEAR(top.Center.y + top.Size.y / 2, meshTop + 0.01f, 1e-3f) << c.name;
        const Vector3 e = Engine::Math::ToEulerDegrees(top.Rotation);
        // fmod keeps the sign of its first argument, so the second step moves negative remainders
        // into the range from 0 to symmetry. A yaw of 29.9 for an expected 30 gives -0.1, then
        // 89.9, which is why values near either end match.
        const float yaw = std::fmod(std::fmod(e.y - c.topYaw, c.symmetry) + c.symmetry, c.symmetry);
        EXPECT_TRUE(yaw < 0.5f || yaw > c.symmetry - 0.5f) << c.name << " yaw " << e.y;
        for (const auto& box : boxes)
            EXPECT_TRUE(Engine::Math::IsFinite(box.Center) && Engine::Math::IsFinite(box.Rotation)) << c.name;
    }
    // Side boxes of the unit cube: 0.12 deep, 1.02 across.
    std::vector<Vector3> v, n;
    World(*Engine::Primitives::Box(), Engine::Quaternion(1, 0, 0, 0), v, n);
    const auto boxes = MeshBoxFitter::Fit(v, n, {});
    for (std::size_t i = 1; i < 3; ++i) {
        const Vector3 s = Engine::Math::EulerDegrees({0, 0, 0}) * boxes[i].Size;
        EXPECT_NEAR(std::min({s.x, s.y, s.z}), 0.12f, 1e-3f);
        EXPECT_NEAR(std::max({s.x, s.y, s.z}), 1.02f, 1e-3f);
    }
    // Mismatched or empty arrays give nothing.
    n.pop_back();
    EXPECT_TRUE(MeshBoxFitter::Fit(v, n, {}).empty());
    EXPECT_TRUE(MeshBoxFitter::Fit({}, {}, {}).empty());
}

// The boxes hang in one container shared by the scene, below a child named after the prop's stable
// id. That id lets a second prop find the boxes made for the first.
TEST(MeshBoxFitterTests, GeneratingAgainOrLoadingAgainNeverDoublesTheBoxes) {
    Testing::WorldRuntime w;
    // The reference in the return type matters: without it the lambda would return a copy of the
    // component.
    auto make = [&](const std::string& name) -> MeshToBoxColliderGenerator& {
        auto& prop = w.scene.CreateObject(name);
        prop.SetActive(false);
        prop.AddComponent<Engine::MeshRenderer>(Engine::Primitives::Box(), Lit());
        auto& g = prop.AddComponent<MeshToBoxColliderGenerator>();
        g._stableId = "prop-1";
        prop.SetActive(true);
        return g;
    };
    auto& first = make("Bale");
    first.GenerateBoxes(true);
    w.Frames(1);
    auto* container = MeshToBoxColliderGenerator::FindSharedContainer(w.scene);
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->Children().size(), 1u);
    EXPECT_EQ(container->Children()[0]->Name(), "GeneratedBoxColliders_prop-1");
    EXPECT_EQ(container->Children()[0]->Children().size(), 3u);
    // The same prop made again (a second load of its level) finds its boxes and keeps them.
    make("Bale");
    w.Frames(1);
    EXPECT_EQ(container->Children().size(), 1u);
    // Overrides replace the fit.
    first._boxOverrides = {BoxOverride{}};
    first.GenerateBoxes(true);
    w.Frames(1);
    ASSERT_EQ(container->Children().size(), 1u);
    ASSERT_EQ(container->Children()[0]->Children().size(), 1u);
    EXPECT_EQ(container->Children()[0]->Children()[0]->Name(), "GeneratedBox_0");
}

// The lift sends a cabin every interval for as long as it lives: switching the component off
// stops the cabins' travel with its frame update, not the departures.
TEST(GondolaLift, DeparturesRepeatWhileTheLiftIsSwitchedOff) {
    Testing::WorldRuntime world;
    auto& line = world.scene.CreateObject("Gondola");
    line.SetActive(false);
    auto& a = line.CreateChild("A");
    auto& b = line.CreateChild("B");
    // The counts below equal the departures only while no cabin arrives, so the line must be too
    // long for the 3.5 s tested.
    b.GetTransform().SetPosition({0, 0, 400});
    auto& lift = line.AddComponent<Experiments::Enviroment::Gondola>();
    lift._gondola = nlohmann::json{{"name", "Cabin"}};
    lift._spawnPoint = &a;
    lift._targetPoint = &b;
    lift._spawnInterval = 1;
    lift._initialSpawnCount = 0;
    line.SetActive(true);
    EventBus<LevelLoadingEndEvent>::Raise({});
    ASSERT_TRUE(lift.IsRunning());
    EXPECT_EQ(lift.TravellingCount(), 1u) << "the first departure goes at once";
    lift.SetEnabled(false);
    // Departures fall at 0, 1, 2 and 3 s. Counting at 2.5 s and again at 3.5 s stays half an
    // interval away from each of them, so a frame more or less changes nothing.
    world.Frames(150); // 2.5 s
    EXPECT_EQ(lift.TravellingCount(), 3u);
    lift.SetEnabled(true);
    world.Frames(60);
    EXPECT_EQ(lift.TravellingCount(), 4u);
}

} // namespace
} // namespace Frostmere
