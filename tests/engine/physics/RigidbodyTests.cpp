/*
 * Checks rigid bodies, colliders, materials and joints by running small scenes through the physics
 * world and comparing the outcome with values worked out by hand. A test builds objects with the
 * fixture's helpers, gives some of them bodies, advances the world with Step and reads poses or
 * velocities back. One step is 0.02 s, so 50 steps make one second, and the expected speeds and
 * distances rest on that. A setting or force has to come before the step meant to act on it. Later
 * tests load bodies from JSON, feed in non-finite and degenerate input, and query single colliders
 * directly.
 */
#include "PhysicsFixture.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Engine;

namespace {

// Must match the gravity the fixture's world runs with, since the slope tests derive their
// expected speeds from it.
constexpr float G = 9.81f;
const float Slope = 30.0f * Math::Deg2Rad;

// A negative staticFriction means "same as friction", so a caller gives it only when the two
// differ.
std::shared_ptr<PhysicMaterial> Material(float friction, PhysicMaterialCombine combine, float staticFriction = -1) {
    auto m = std::make_shared<PhysicMaterial>(friction, staticFriction < 0 ? friction : staticFriction, 0.0f);
    m->SetFrictionCombine(combine);
    return m;
}

struct SlideCase {
    const char* name;
    float boxFriction, slopeFriction;
    PhysicMaterialCombine boxCombine, slopeCombine;
    float effectiveFriction; // what the pair must act with
    // The -1 is passed on to Material(), which then uses boxFriction for static friction as well.
    float boxStatic = -1;    // static friction of the box when it differs
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SlideCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.name; }

class SlopeSlide : public PhysicsFixture, public ::testing::WithParamInterface<SlideCase> {};

// A box let go on a 30° slope accelerates at g (sin θ − μ cos θ), or stays when friction holds it.
TEST_P(SlopeSlide, SpeedMatchesTheAnalyticValue) {
    const SlideCase& c = GetParam();
    const Quaternion tilt = glm::angleAxis(Slope, Vector3(0, 0, 1)); // surface falls towards −x
    GameObject& slope = Box("slope", {0, 0, 0}, {200, 1, 20}, tilt);
    slope.GetComponent<Collider>()->SetSharedMaterial(Material(c.slopeFriction, c.slopeCombine));
    const Vector3 up = tilt * Vector3(0, 1, 0);
    // The slope and the box are both 1 thick, so centres 0.5 + 0.5 = 1 apart along the surface
    // normal put the two faces just in contact.
    GameObject& box = Box("box", up * 1.0f, {1, 1, 1}, tilt);
    box.GetComponent<Collider>()->SetSharedMaterial(Material(c.boxFriction, c.boxCombine, c.boxStatic));
    Rigidbody& body = Body(box, 10);
    // A box that friction holds hardly moves; keeping it awake means its speed comes from the
    // contact, not from the body being put to sleep.
    body.SetSleepingAllowed(false);

    Step(10); // settle onto the surface
    const float v0 = glm::length(body.Velocity());
    Step(50);
    // The 50 steps since v0 last 50 * 0.02 = 1 s, so dividing the gain in speed by 1.0f gives the
    // acceleration.
    const float measured = (glm::length(body.Velocity()) - v0) / 1.0f;
    // "average" gives 9.81 * (0.5 - 0.25 * 0.866) = 2.78 m/s². Where friction exceeds the pull the
    // formula turns negative, but a resting box does not accelerate uphill, hence the clamp at 0.
    const float expected = std::max(0.0f, G * (std::sin(Slope) - c.effectiveFriction * std::cos(Slope)));
    EXPECT_NEAR(measured, expected, 0.05f * G * std::sin(Slope)) << c.name;
}

// The two colliders may ask for different combine modes, and the cases fix which one wins:
// Minimum, Multiply and Maximum each beat Average, and Maximum beats Minimum. In "minimum" the
// pair acts with min(0.4, 0.1) = 0.1, where averaging would give 0.25. In the last case static
// friction is max(0.9, 0.9) = 0.9, above tan 30° = 0.577, so the box stays; its effective value of
// 1.0 only has to be large enough for the expected acceleration to clamp to 0.
INSTANTIATE_TEST_SUITE_P(
    MaterialsAndCombineModes, SlopeSlide,
    ::testing::Values(SlideCase{"frictionless", 0, 0, PhysicMaterialCombine::Average, PhysicMaterialCombine::Average, 0},
                      SlideCase{"average", 0.4f, 0.1f, PhysicMaterialCombine::Average, PhysicMaterialCombine::Average, 0.25f},
                      SlideCase{"minimum", 0.4f, 0.1f, PhysicMaterialCombine::Minimum, PhysicMaterialCombine::Average, 0.1f},
                      SlideCase{"multiply", 0.4f, 0.5f, PhysicMaterialCombine::Average, PhysicMaterialCombine::Multiply, 0.2f},
                      SlideCase{"maximum", 0.4f, 0.1f, PhysicMaterialCombine::Maximum, PhysicMaterialCombine::Minimum, 0.4f},
                      SlideCase{"static friction holds", 0.1f, 0.9f, PhysicMaterialCombine::Maximum,
                                PhysicMaterialCombine::Average, 1.0f, 0.9f}),
    [](const ::testing::TestParamInfo<SlideCase>& param) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "static
        // friction holds" becomes "static_friction_holds".
        std::string name = param.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

using RigidbodyTests = PhysicsFixture;

// Friction can be changed while the box slides: the next steps use the new value.
TEST_F(RigidbodyTests, MaterialChangesApplyWhileSliding) {
    const Quaternion tilt = glm::angleAxis(Slope, Vector3(0, 0, 1));
    Box("slope", {0, 0, 0}, {200, 1, 20}, tilt)
        .GetComponent<Collider>()
        ->SetSharedMaterial(Material(0, PhysicMaterialCombine::Maximum));
    // The pointer is kept so that the material can be edited after the collider has it. The slope
    // stays at 0 friction, and Maximum makes the pair follow the box: max(0, 0.3) = 0.3.
    auto material = Material(0, PhysicMaterialCombine::Maximum);
    GameObject& box = Box("box", tilt * Vector3(0, 1, 0), {1, 1, 1}, tilt);
    box.GetComponent<Collider>()->SetSharedMaterial(material);
    Rigidbody& body = Body(box);
    Step(20);
    material->SetDynamicFriction(0.3f);
    material->SetStaticFriction(0.3f);
    // Lets the new friction take hold before the starting speed is sampled.
    Step(2);
    const float v0 = glm::length(body.Velocity());
    Step(50);
    // About 9.81 * (0.5 - 0.3 * 0.866) = 2.36 m/s gained in the second that follows. Had the
    // change been missed, the gain would be about 4.9.
    const float expected = G * (std::sin(Slope) - 0.3f * std::cos(Slope));
    EXPECT_NEAR(glm::length(body.Velocity()) - v0, expected, 0.25f);
}

// A sled-sized body at 60 m/s meets a 5 cm ramp in one step's travel; continuous detection stops it.
TEST_F(RigidbodyTests, FastSledDoesNotTunnelThroughAThinRamp) {
    const Quaternion tilt = glm::angleAxis(20.0f * Math::Deg2Rad, Vector3(1, 0, 0));
    Box("ramp", {0, 0, 0}, {20, 0.05f, 20}, tilt);
    GameObject& sled = Box("sled", {0, 3, -1}, {0.6f, 0.3f, 1.6f});
    Rigidbody& body = Body(sled, 60);
    body.SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    // 60 m/s covers 1.2 m per step, 24 times the ramp's thickness, so checking only the poses at
    // the ends of a step could miss the contact.
    body.SetVelocity(glm::normalize(Vector3(0, -1, 0.3f)) * 60.0f);
    for (int i = 0; i < 25; ++i) {
        Step();
        // The ramp is centred on the origin, so undoing its rotation is enough to express the sled
        // in the ramp's frame, where y is the height over its middle plane.
        const Vector3 local = glm::inverse(tilt) * sled.GetTransform().Position();
        ASSERT_GT(local.y, 0.0f) << "below the ramp after step " << i;
    }
}

TEST_F(RigidbodyTests, ForceModesChangeVelocityAsDocumented) {
    world.SetGravity({0, 0, 0});
    // Force and Acceleration act over the step and so scale with 0.02 s, while Impulse and
    // VelocityChange do not. Force and Impulse are divided by the mass. In order this gives 0.1,
    // 0.2, 5 and 10 m/s.
    struct Case {
        ForceMode mode;
        float expected; // velocity after one 0.02 s step of (10, 0, 0) on a 2 kg body
    } cases[] = {{ForceMode::Force, 10 * 0.02f / 2},
                 {ForceMode::Acceleration, 10 * 0.02f},
                 {ForceMode::Impulse, 10.0f / 2},
                 {ForceMode::VelocityChange, 10}};
    float x = 0;
    for (const Case& c : cases) {
        // Each sphere is placed 10 further along x, so bodies from earlier cases, which keep
        // moving, do not run into it.
        GameObject& o = Sphere("s", {x += 10, 0, 0}, 0.5f);
        Rigidbody& b = Body(o, 2);
        Step();
        b.AddForce({10, 0, 0}, c.mode);
        Step();
        EXPECT_NEAR(b.Velocity().x, c.expected, 1e-3f) << static_cast<int>(c.mode);
    }
}

// The slingshot releases a kinematic rider and kicks it within one frame.
TEST_F(RigidbodyTests, ImpulseRightAfterLeavingKinematicIsKept) {
    world.SetGravity({0, 0, 0});
    GameObject& holder = scene.CreateObject("holder");
    GameObject& rider = holder.CreateChild("rider");
    rider.AddComponent<BoxCollider>();
    Rigidbody& body = rider.AddComponent<Rigidbody>();
    body.SetMass(2);
    body.SetKinematic(true);
    Step(3);
    rider.SetParent(nullptr);
    body.SetKinematic(false);
    // Follows SetKinematic(false) with no step in between, so the switch to dynamic must not
    // discard it. Mass 2 turns it into 12 / 2 = 6 and 30 / 2 = 15 m/s, and one step at 15 m/s
    // moves the rider 0.3 along z.
    body.AddForce({12, 0, 30}, ForceMode::Impulse);
    Step();
    EXPECT_NEAR(body.Velocity().x, 6, 1e-3f);
    EXPECT_NEAR(body.Velocity().z, 15, 1e-3f);
    EXPECT_NEAR(rider.GetTransform().Position().z, 0.3f, 1e-3f);
}

// Ragdoll bones are bodies nested in each other's objects; registered child first here.
TEST_F(RigidbodyTests, NestedBodiesEachKeepTheirOwnPose) {
    GameObject& hips = Sphere("hips", {0, 10, 0}, 0.2f);
    GameObject& spine = hips.CreateChild("spine");
    spine.GetTransform().SetLocalPosition({0, 0.5f, 0});
    spine.AddComponent<SphereCollider>().SetRadius(0.2f);
    Rigidbody& spineBody = Body(spine);
    Rigidbody& hipsBody = Body(hips);
    hipsBody.SetVelocity({3, 0, 0});
    Step(10);
    // Ten steps last 0.2 s, which gives a drop of 0.196. Summing the fall step by step with
    // velocity updated first gives 0.216, still inside the 0.02 tolerance.
    const float drop = 0.5f * 9.81f * 0.2f * 0.2f;
    EXPECT_NEAR(hips.GetTransform().Position().y, 10 - drop, 0.02f);
    EXPECT_NEAR(spine.GetTransform().Position().y, 10.5f - drop, 0.02f);
    // The hips travel 3 * 0.2 = 0.6 along x in this time. The spine must not inherit that through
    // the transform hierarchy, because its own body decides its world pose.
    EXPECT_NEAR(spine.GetTransform().Position().x, 0, 1e-3f);
    EXPECT_NEAR(glm::length(spine.GetTransform().Position() - spineBody.Position()), 0, 1e-4f);
}

TEST_F(RigidbodyTests, DragConstraintsAndGravitySwitch) {
    GameObject& a = Sphere("a", {0, 10, 0}, 0.5f);
    Rigidbody& floating = Body(a);
    floating.SetUseGravity(false);
    floating.SetVelocity({4, 0, 0});
    floating.SetDrag(1);
    GameObject& b = Sphere("b", {10, 10, 0}, 0.5f);
    Rigidbody& frozen = Body(b);
    frozen.SetConstraints(RigidbodyConstraints::FreezePositionY);
    Step(50);
    EXPECT_NEAR(a.GetTransform().Position().y, 10, 1e-4f);
    // Drag of 1 divides the speed by 1 + 1 * 0.02 in each step, leaving 4 / 1.02^50 = 1.486. The
    // continuous form 4 * e^-1 = 1.472 would fall outside the tolerance.
    EXPECT_NEAR(floating.Velocity().x, 4 * std::pow(1 / 1.02f, 50), 1e-3f);
    // Gravity still acts on this body, so the constraint alone holds its height.
    EXPECT_NEAR(b.GetTransform().Position().y, 10, 1e-4f);
}

TEST_F(RigidbodyTests, KinematicBodyFollowsMovePositionAndPushes) {
    world.SetGravity({0, 0, 0});
    GameObject& pusher = Box("pusher", {0, 0, 0}, {1, 1, 1});
    Rigidbody& k = Body(pusher);
    k.SetKinematic(true);
    // Contact starts at a centre distance of 0.5 + 0.5 = 1, so the pusher first closes a gap of
    // 0.2.
    GameObject& ball = Sphere("ball", {1.2f, 0, 0}, 0.5f);
    Rigidbody& dynamic = Body(ball);
    for (int i = 1; i <= 20; ++i) {
        // The target is an absolute position, 0.05 further each step, which amounts to 2.5 m/s.
        // The pusher ends at x = 1, so the ball has to be at about 2 or beyond.
        k.MovePosition({0.05f * i, 0, 0});
        Step();
    }
    EXPECT_NEAR(pusher.GetTransform().Position().x, 1.0f, 1e-4f);
    EXPECT_GT(ball.GetTransform().Position().x, 1.9f);
    EXPECT_GT(dynamic.Velocity().x, 0.5f);
}

TEST_F(RigidbodyTests, CentreOfMassAndExplosion) {
    world.SetGravity({0, 0, 0});
    GameObject& o = Box("box", {0, 0, 0}, {1, 1, 1});
    // A second collider on the same object: both boxes count towards the one body, so its centre
    // of mass is (0 + 2) / 2 = 1.
    o.AddComponent<BoxCollider>().SetCenter({2, 0, 0});
    Rigidbody& b = Body(o);
    Step();
    EXPECT_NEAR(b.CenterOfMass().x, 1.0f, 1e-4f); // between the two equal boxes
    b.SetCenterOfMass({0, -1, 0});
    Step();
    EXPECT_NEAR(b.WorldCenterOfMass().y, -1.0f, 1e-4f);
    // Moving the centre of mass must not move the object itself.
    EXPECT_NEAR(o.GetTransform().Position().x, 0.0f, 1e-4f);
    b.ResetCenterOfMass();
    Step();
    EXPECT_NEAR(b.CenterOfMass().x, 1.0f, 1e-4f);

    // The blast starts 2 behind the centre of mass with a radius of 4, so 10 * (1 - 2 / 4) = 5 m/s
    // is left, directed along z. The speed is read without a step because a velocity change takes
    // effect at once.
    b.AddExplosionForce(10, b.WorldCenterOfMass() - Vector3(0, 0, 2), 4, 0, ForceMode::VelocityChange);
    EXPECT_NEAR(b.Velocity().z, 5.0f, 1e-3f); // half way to the edge: half the force
}

TEST_F(RigidbodyTests, InterpolatedPoseLiesBetweenSteps) {
    world.SetGravity({0, 0, 0});
    GameObject& o = Sphere("s", {0, 0, 0}, 0.5f);
    Rigidbody& b = Body(o);
    b.SetInterpolation(RigidbodyInterpolation::Interpolate);
    b.SetVelocity({10, 0, 0});
    Step(3);
    const Pose mid = b.InterpolatedPose(0.5f);
    EXPECT_NEAR(mid.position.x, (b.PreviousPose().position.x + b.CurrentPose().position.x) / 2, 1e-5f);
    // The two poses are one step apart: 10 m/s * 0.02 s = 0.2.
    EXPECT_NEAR(b.CurrentPose().position.x - b.PreviousPose().position.x, 0.2f, 1e-4f);
    // With interpolation off, the blend factor is ignored and the latest pose comes back exactly.
    b.SetInterpolation(RigidbodyInterpolation::None);
    EXPECT_EQ(b.InterpolatedPose(0.5f).position, b.CurrentPose().position);
}

TEST_F(RigidbodyTests, LayerMatrixLetsBodiesPass) {
    Box("ground", {0, 0, 0}, {10, 1, 10});
    // The trailing arguments are the identity rotation, w first, and layer 5.
    GameObject& ghost = Box("ghost", {0, 2, 0}, {1, 1, 1}, {1, 0, 0, 0}, 5);
    Body(ghost);
    GameObject& solid = Box("solid", {3, 2, 0}, {1, 1, 1});
    Body(solid);
    world.SetLayerCollision(0, 5, false);
    // Set as (0, 5) and read as (5, 0): the matrix is symmetric.
    EXPECT_FALSE(world.GetLayerCollision(5, 0));
    Step(50);
    // One second of free fall takes the ghost from 2 to about -2.9, well below the ground. The
    // solid box rests at 0.5 + 0.5 = 1.
    EXPECT_LT(ghost.GetTransform().Position().y, -2.0f);
    EXPECT_NEAR(solid.GetTransform().Position().y, 1.0f, 0.05f);
}

TEST_F(RigidbodyTests, JointsHoldTheirBodies) {
    // A pendulum on a world hinge keeps its length; a fixed joint carries a second body along.
    GameObject& bob = Sphere("bob", {2, 10, 0}, 0.2f);
    Rigidbody& bobBody = Body(bob);
    // With no connected body the hinge is fixed to the world. The anchor is in the bob's local
    // space, so (2, 10, 0) + (-2, 0, 0) puts the pivot at (0, 10, 0), 2 away from the bob.
    auto& hinge = bob.AddComponent<HingeJoint>();
    hinge.SetAnchor({-2, 0, 0});
    hinge.SetAxis({0, 0, 1});
    GameObject& rider = Sphere("rider", {2, 9, 0}, 0.2f);
    Body(rider);
    rider.AddComponent<FixedJoint>().SetConnectedBody(&bobBody);
    Step(60);
    EXPECT_TRUE(hinge.IsActive());
    EXPECT_NEAR(glm::length(bob.GetTransform().Position() - Vector3(0, 10, 0)), 2.0f, 0.05f);
    EXPECT_NEAR(glm::length(rider.GetTransform().Position() - bob.GetTransform().Position()), 1.0f, 0.05f);
    EXPECT_NEAR(bob.GetTransform().Position().z, 0.0f, 1e-3f);

    // A limited hinge stops the swing at its limit.
    GameObject& door = Box("door", {20, 10, 1}, {0.2f, 0.2f, 2});
    Body(door);
    auto& limited = door.AddComponent<HingeJoint>();
    // Places the pivot at the door's end, (20, 10, 0), so gravity swings the other end down about
    // x.
    limited.SetAnchor({0, 0, -1});
    limited.SetAxis({1, 0, 0});
    limited.SetLimits({-30, 30});
    Step(100);
    const Vector3 arm = door.GetTransform().Position() - Vector3(20, 10, 0);
    // The angle of the arm below the horizontal. The absolute value keeps the check independent of
    // the hinge's sign convention.
    EXPECT_NEAR(std::abs(std::atan2(-arm.y, arm.z)) * Math::Rad2Deg, 30.0f, 3.0f);
}

TEST_F(RigidbodyTests, CharacterJointKeepsALimbWithinItsSwing) {
    // An upper arm hangs from a fixed shoulder; the joint allows 20° of swing, gravity asks for 90°.
    GameObject& shoulder = Sphere("shoulder", {0, 10, 0}, 0.2f);
    Rigidbody& torso = Body(shoulder, 5);
    // Kinematic, so the weight of the arm cannot pull the shoulder down.
    torso.SetKinematic(true);
    GameObject& arm = Box("arm", {0.5f, 10, 0}, {0.8f, 0.15f, 0.15f});
    Body(arm);
    auto& joint = arm.AddComponent<CharacterJoint>();
    joint.SetConnectedBody(&torso);
    // Puts the joint at the shoulder's centre: 0.5 - 0.5 = 0 along x.
    joint.SetAnchor({-0.5f, 0, 0});
    joint.SetAxis({1, 0, 0});
    joint.SetSwingAxis({0, 1, 0});
    // The first pair limits the twist about the arm's own axis, x, and the last two limit the
    // swing. Drooping under gravity is swing, so the arm should stop at 20°.
    joint.SetLimits(-10, 10, 20, 20);
    Step(100);
    const Vector3 along = glm::normalize(arm.GetTransform().Position() - shoulder.GetTransform().Position());
    const float drop = std::asin(-along.y) * Math::Rad2Deg;
    EXPECT_NEAR(drop, 20.0f, 3.0f);
    EXPECT_NEAR(glm::length(arm.GetTransform().Position() - Vector3(0, 10, 0)), 0.5f, 0.02f);
}

TEST_F(RigidbodyTests, ShapelessKinematicBodiesKeepTheirMotionWhileIdle) {
    // A ragdoll's bones ride along without colliders until a crash: meanwhile they still report
    // the velocity of their motion, and once given a shape they push as any kinematic body does.
    world.SetGravity({0, 0, 0});
    GameObject& bone = scene.CreateObject("bone");
    Rigidbody& k = Body(bone);
    k.SetKinematic(true);
    for (int i = 1; i <= 5; ++i) {
        // The transform is moved directly, so the body has to derive its velocity from the change
        // of pose: 0.1 / 0.02 = 5 m/s, and 2° / 0.02 s = 100°/s, or about 1.75 rad/s.
        bone.GetTransform().SetPositionAndRotation({0.1f * i, 0, 0}, Math::EulerDegrees({0, 2.0f * i, 0}));
        Step();
    }
    EXPECT_NEAR(k.Velocity().x, 5.0f, 1e-3f);
    EXPECT_NEAR(k.AngularVelocity().y, 2.0f * Math::Deg2Rad / 0.02f, 1e-3f);
    EXPECT_FALSE(k.IsSleeping());

    GameObject& ball = Sphere("ball", {1.6f, 0, 0}, 0.5f);
    Rigidbody& pushed = Body(ball);
    // The body has already been stepped without a shape, so this checks that a collider added
    // later takes part in contacts.
    bone.AddComponent<SphereCollider>().SetRadius(0.5f);
    for (int i = 6; i <= 15; ++i) {
        bone.GetTransform().SetPosition({0.1f * i, 0, 0});
        Step();
    }
    EXPECT_GT(pushed.Velocity().x, 2.0f);
    // Touching spheres have centres 1 apart; 0.95 leaves room for slight overlap.
    EXPECT_GT(ball.GetTransform().Position().x, bone.GetTransform().Position().x + 0.95f);

    // Let go, it keeps the velocity it is given and stays awake as its settings ask.
    k.SetSleepingAllowed(false);
    // Sleeping was disallowed while the body was still kinematic, so that setting has to survive
    // the switch. The velocity is set after the switch, when the body is dynamic.
    k.SetKinematic(false);
    k.SetVelocity({0, 3, 0});
    Step();
    EXPECT_NEAR(k.Velocity().y, 3.0f, 1e-3f);
    Step(200);
    EXPECT_FALSE(k.IsSleeping());
}

TEST_F(RigidbodyTests, AShapelessAnchorCarriesTheBodyHingedToIt) {
    // The anchor has no collider, but the joint needs its velocity as well as its pose.
    world.SetGravity({0, 0, 0});
    GameObject& beam = scene.CreateObject("beam");
    Rigidbody& anchor = Body(beam);
    anchor.SetKinematic(true);
    GameObject& sign = Box("sign", {0, -1, 0}, {1, 0.5f, 0.1f});
    Body(sign);
    auto& hinge = sign.AddComponent<HingeJoint>();
    hinge.SetConnectedBody(&anchor);
    // In the sign's local space this is the beam's position: -1 + 1 = 0.
    hinge.SetAnchor({0, 1, 0});
    hinge.SetAxis({0, 0, 1}); // along the way it is carried, so the carrying does not swing it
    for (int i = 1; i <= 50; ++i) {
        // 0.2 per step is 10 m/s, the speed the joint must pass on to the sign.
        beam.GetTransform().SetPosition({0, 0, 0.2f * i});
        Step();
    }
    // Carried at the anchor's 10 m/s, hanging straight below it.
    EXPECT_NEAR(sign.GetComponent<Rigidbody>()->Velocity().z, 10.0f, 0.2f);
    EXPECT_NEAR(glm::length(sign.GetTransform().Position() - beam.GetTransform().Position()), 1.0f, 0.02f);
}

TEST_F(RigidbodyTests, SceneFilesCarryBodiesAndColliders) {
    // In nlohmann's brace syntax a list becomes an object only when each element is a two-element
    // list starting with a string; otherwise it becomes an array. That is why the component lists
    // carry one more pair of braces. The hinge refers to "anchor", which is listed after the
    // crate, so the link has to work forwards too.
    const nlohmann::json doc = {
        {"objects",
         {{{"name", "crate"},
           {"id", "crate"},
           {"layer", 7},
           {"components",
            {{{"type", "Rigidbody"}, {"mass", 12}, {"drag", 0.5}, {"isKinematic", true}, {"collisionDetection", "Continuous"}},
             {{"type", "BoxCollider"},
              {"size", {2, 1, 1}},
              {"isTrigger", true},
              {"material", {{"dynamicFriction", 0.2}, {"frictionCombine", "Minimum"}}}},
             {{"type", "HingeJoint"}, {"connectedBody", "anchor"}, {"useLimits", true}, {"min", -15}, {"max", 40}}}}},
          {{"name", "anchor"}, {"components", {{{"type", "Rigidbody"}}, {{"type", "SphereCollider"}, {"radius", 0.25}}}}}}}};
    Scene* loaded = runtime.Scenes().LoadSceneFromJson("level", doc);
    ASSERT_NE(loaded, nullptr);
    GameObject& crate = *loaded->RootObjects()[0];
    auto* body = crate.GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Mass(), 12);
    EXPECT_FLOAT_EQ(body->Drag(), 0.5f);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_EQ(body->DetectionMode(), CollisionDetectionMode::Continuous);
    auto* box = crate.GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Size(), Vector3(2, 1, 1));
    EXPECT_TRUE(box->IsTrigger());
    ASSERT_NE(box->SharedMaterial(), nullptr);
    EXPECT_FLOAT_EQ(box->SharedMaterial()->DynamicFriction(), 0.2f);
    EXPECT_EQ(box->SharedMaterial()->FrictionCombine(), PhysicMaterialCombine::Minimum);
    auto* hinge = crate.GetComponent<HingeJoint>();
    ASSERT_NE(hinge, nullptr);
    // Compares pointers: the hinge must hold the very body created for the second root object.
    EXPECT_EQ(hinge->ConnectedBody(), loaded->RootObjects()[1]->GetComponent<Rigidbody>());
    EXPECT_FLOAT_EQ(hinge->Limits().max, 40);
    EXPECT_FLOAT_EQ(loaded->RootObjects()[1]->GetComponent<SphereCollider>()->Radius(), 0.25f);
}

TEST_F(RigidbodyTests, BadInputIsLoggedAndIgnored) {
    // Created before the bad calls so that their messages are captured.
    LogCapture log;
    GameObject& o = Box("box", {0, 5, 0}, {1, 1, 1});
    Rigidbody& b = Body(o, 3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares false with everything, so a plain "mass <= 0" test would let it through; hence
    // it is tried beside zero and a negative mass.
    for (float mass : {0.0f, -1.0f, nan}) b.SetMass(mass);
    EXPECT_EQ(b.Mass(), 3);
    b.AddForce({nan, 0, 0});
    b.AddForce({0, nan, 0}, ForceMode::Impulse);
    b.AddTorque({nan, 0, 0});
    b.SetVelocity({0, nan, 0});
    b.MovePosition({nan, 0, 0});
    o.GetComponent<BoxCollider>()->SetCenter({nan, 0, 0});
    Step(5);
    // Here the pose itself is broken after the box has joined the world. The checks below expect
    // its position to be finite again.
    o.GetTransform().SetPosition({nan, 1, 0});
    GameObject& wall = Box("wall", {5, 0, 0}, {1, 1, 1});
    Step(1);
    // The wall has no body, so this covers a collider without one whose pose turns non-finite.
    wall.GetTransform().SetPosition({0, nan, 0});
    Step(5);
    GameObject& lost = Box("lost", {nan, 0, 0}, {1, 1, 1});
    Body(lost);
    Step(2);
    lost.GetTransform().SetPosition({0, 20, 0});
    Step(2);
    EXPECT_LT(lost.GetTransform().Position().y, 20.0f); // joined once its pose was mended
    EXPECT_TRUE(log.Contains("not finite; ignored"));
    EXPECT_TRUE(Math::IsFinite(o.GetTransform().Position()));
    EXPECT_TRUE(Math::IsFinite(b.Velocity()));
    EXPECT_TRUE(log.Contains("Mass"));
    EXPECT_TRUE(log.Contains("force that is not finite"));

    // Degenerate meshes: nothing joins the world, nothing crashes.
    const int before = world.CollisionObjectCount();
    auto empty = std::make_shared<CollisionMesh>();
    auto flat = std::make_shared<CollisionMesh>();
    // Three points on one line: the indices are valid but the triangle has no area.
    flat->vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    flat->indices = {0, 1, 2};
    auto badIndex = std::make_shared<CollisionMesh>();
    badIndex->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Index 7 points past the three vertices.
    badIndex->indices = {0, 1, 7};
    // Three meshes, each as concave and as convex, make 6 rejected colliders. The box of zero
    // width below is the seventh, which gives the minimum of 7 errors.
    for (const auto& mesh : {empty, flat, badIndex})
        for (bool convex : {false, true}) {
            auto& m = scene.CreateObject("mesh").AddComponent<MeshCollider>();
            m.SetConvex(convex);
            m.SetMesh(mesh);
        }
    Box("zero", {0, 0, 0}, {0, 1, 1});
    Step(2);
    EXPECT_EQ(world.CollisionObjectCount(), before);
    EXPECT_GE(log.Count(LogLevel::Error), 7);
}

TEST_F(RigidbodyTests, ConcaveMeshCollidesAndClosestPointsAreOnSurfaces) {
    auto mesh = std::make_shared<CollisionMesh>();
    mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    // This winding gives both triangles a normal facing +y, towards the falling ball.
    mesh->indices = {0, 2, 1, 0, 3, 2};
    GameObject& floor = scene.CreateObject("floor");
    auto& mc = floor.AddComponent<MeshCollider>();
    mc.SetMesh(mesh);
    GameObject& ball = Sphere("ball", {0, 3, 0}, 0.5f);
    Body(ball);
    // Falling from 3 to 0.5 takes about 0.7 s; 1.2 s leaves time to settle at one radius above the
    // floor.
    Step(60);
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 0.05f);

    GameObject& box = Box("box", {10, 0, 0}, {2, 2, 2});
    GameObject& capsuleObject = scene.CreateObject("capsule");
    capsuleObject.GetTransform().SetPosition({0, 0, 20});
    auto& capsule = capsuleObject.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.5f);
    // The height includes the round caps, so the capsule reaches 1.5 above and below its centre,
    // as the closest point for a query from above shows.
    capsule.SetHeight(3);
    struct Case {
        const Collider* collider;
        Vector3 query, expected;
    } cases[] = {
        {box.GetComponent<Collider>(), {15, 0.5f, 0}, {11, 0.5f, 0}},
        {box.GetComponent<Collider>(), {10.2f, 0, 0}, {10.2f, 0, 0}}, // inside
        {ball.GetComponent<Collider>(), ball.GetTransform().Position() + Vector3(0, 5, 0),
         ball.GetTransform().Position() + Vector3(0, 0.5f, 0)},
        {&capsule, {0, 10, 20}, {0, 1.5f, 20}},
        {&capsule, {3, 0, 20}, {0.5f, 0, 20}},
        {&mc, {2, 4, 3}, {2, 0, 3}},
    };
    // The box and the capsule were added after the last Step, so the queries have to work for
    // colliders the world has not stepped yet.
    for (const Case& c : cases) {
        const Vector3 got = world.ClosestPoint(*c.collider, c.query);
        EXPECT_NEAR(glm::length(got - c.expected), 0.0f, 2e-3f) << c.collider->GetGameObject().Name();
    }
    // A ray against one collider sees through everything else.
    RaycastHit own;
    ASSERT_TRUE(box.GetComponent<Collider>()->Raycast({10, 10, 0}, {0, -1, 0}, own));
    EXPECT_NEAR(own.point.y, 1.0f, 1e-3f);
    EXPECT_NEAR(own.normal.y, 1.0f, 1e-3f);
    // Straight down at x = 0 the ray crosses the ball and the floor but passes the box, which
    // spans 9 to 11, so asking the box alone must report no hit.
    EXPECT_FALSE(box.GetComponent<Collider>()->Raycast({0, 10, 0}, {0, -1, 0}, own));
    ASSERT_TRUE(mc.Raycast({2, 10, 3}, {0, -1, 0}, own));
    EXPECT_NEAR(own.distance, 10.0f, 1e-3f);

    const Bounds bounds = box.GetComponent<Collider>()->GetBounds();
    EXPECT_NEAR(bounds.Max().x, 11.0f, 0.05f);
}

} // namespace
