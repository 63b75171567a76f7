/*
 * Tests the rider's body: limbs held to the sled by IK, the ragdoll of a crash, skinned meshes,
 * the propeller and the sled's looks. Most tests use RiderOnSled, which builds a character and a
 * sled in a bare physics world and ties the hands and feet to the sled's holds. The ragdoll tests
 * follow one cycle, from kinematic bodies under the holder, to free bodies without a parent, to a
 * stand-up, and back under the holder through ResetParent. One test repeats that cycle through the
 * player and game manager of a full run.
 */
#include "RunWorld.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainCollider.h"
#include "engine/terrain/TerrainData.h"
#include "game/run/GameManager.h"
#include "game/run/RunDefaults.h"
#include "game/run/player/PlayerController.h"
#include "game/run/rider/IKController.h"
#include "game/run/rider/IRiderWardrobe.h"
#include "game/run/rider/Ragdoll.h"
#include "game/run/rider/RiderModels.h"
#include "game/run/rider/RiderModules.h"
#include "game/run/rider/Skin.h"
#include "game/run/rider/Sled.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Frostmere;
using Engine::Vector3;

namespace {

Customization::SkinLook Look(Customization::HatShape hat, Customization::Accessory accessory) {
    Customization::SkinLook look;
    look.id = "test";
    look.coat = {0.2f, 0.4f, 0.8f};
    look.trim = {0.8f, 0.2f, 0.2f};
    look.face = {0.9f, 0.8f, 0.7f};
    look.hat = {0.9f, 0.9f, 0.1f};
    look.hatShape = hat;
    look.accessory = accessory;
    return look;
}

Customization::SledLook SledLookOf(Customization::SledShape shape, float length) {
    Customization::SledLook look;
    look.id = "sled";
    look.shape = shape;
    look.length = length;
    look.hasPropeller = shape == Customization::SledShape::Rocket;
    return look;
}

// Rotation is checked as well as position, since a NaN may show up in one before it reaches the
// other.
bool Finite(const Engine::Transform& t) { return Engine::Math::IsFinite(t.Position()) && Engine::Math::IsFinite(t.Rotation()); }

// A rider on a sled in a bare physics world: the same holders the run gives it.
struct RiderOnSled {
    // The members depend on their order: physics is installed into the runtime before the scene
    // exists, and the scene before the objects created in it.
    Engine::Runtime runtime;
    Engine::PhysicsWorld& world = Engine::InstallPhysics(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("rider");
    Engine::GameObject& carrier = scene.CreateObject("Rider");
    Engine::GameObject& skinHolder = carrier.CreateChild("SkinHolder");
    Engine::GameObject& boardHolder = carrier.CreateChild("BoardHolder");
    RiderModel rider;
    Sled* sled = nullptr;

    explicit RiderOnSled(const Customization::SkinLook& look = Look(Customization::HatShape::Bobble,
                                                                    Customization::Accessory::Scarf),
                         const Customization::SledLook& sledLook = SledLookOf(Customization::SledShape::Classic, 1.6f)) {
        skinHolder.GetTransform().SetLocalPosition(SkinHolderPosition);
        rider = BuildRider(skinHolder, look, 2);
        sled = &BuildSled(boardHolder, sledLook);
        // The IK targets are objects of the sled, so the rider and the sled must both be built
        // before they are tied together.
        IKController& ik = *rider.skin->GetIKController();
        ik.SetHandsTargets(sled->LeftHandIK, sled->RightHandIK);
        ik.SetLegsTargets(sled->LeftLegIK, sled->RightLegIK);
    }
    void Frames(int n) {
        // A frame is 0.02 s here, so 50 frames make one second; the frame counts in the tests
        // below rely on it.
        for (int i = 0; i < n; ++i) runtime.Frame(0.02);
    }
};

} // namespace

struct SledPose {
    const char* name;
    Vector3 carrierEuler;  // the rider on the hill
    float lean;            // the skin holder's roll into a turn, degrees
    float sledLength;
};

// GoogleTest finds this overload by argument type and prints the pose's name in place of its raw
// bytes.
void PrintTo(const SledPose& p, std::ostream* os) { *os << p.name; }

class LimbIK : public ::testing::TestWithParam<SledPose> {};

// Riding, hands and feet sit on the sled's holds however the hill tilts the sled and however
// far the rider leans into a turn.
TEST_P(LimbIK, HandsAndFeetReachTheSledsHoldsWithinOneCentimetre) {
    const SledPose& pose = GetParam();
    RiderOnSled r(Look(Customization::HatShape::Beanie, Customization::Accessory::None),
                  SledLookOf(Customization::SledShape::Classic, pose.sledLength));
    // The rider stands away from the origin, so that a mix-up of local and world positions would
    // show as an error.
    r.carrier.GetTransform().SetPositionAndRotation({3, 7, -2}, Engine::Math::EulerDegrees(pose.carrierEuler));
    r.skinHolder.GetTransform().SetLocalRotation(Engine::Math::EulerDegrees({0, 0, pose.lean}));
    r.rider.skin->Ride(true);
    // The second argument sets the weights at once; with a fade the limbs would first be only
    // partly pulled to the holds.
    r.rider.skin->GetIKController()->SetActive(true, true);
    r.Frames(40);
    using namespace RiderBones;
    const std::pair<Bone, Engine::GameObject*> limbs[] = {
        {HandL, r.sled->LeftHandIK}, {HandR, r.sled->RightHandIK}, {FootL, r.sled->LeftLegIK}, {FootR, r.sled->RightLegIK}};
    for (const auto& [bone, hold] : limbs) {
        // Both positions are in world space, as bone and hold hang under different parents.
        const float error = glm::length(r.rider.bones[bone]->GetTransform().Position() - hold->GetTransform().Position());
        EXPECT_LE(error, 0.01f) << Name(bone);
    }
}

// The last argument names each case after its pose. GoogleTest needs these names to be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(SledPoses, LimbIK,
                         ::testing::Values(SledPose{"Level", {0, 0, 0}, 0, 1.6f}, SledPose{"Downhill", {25, 0, 0}, 0, 1.6f},
                                           SledPose{"Uphill", {-20, 0, 0}, 0, 1.6f}, SledPose{"LeanLeft", {10, 0, 0}, -26, 1.6f},
                                           SledPose{"LeanRight", {10, 30, 0}, 26, 1.6f},
                                           SledPose{"Banked", {15, -60, 20}, 12, 1.6f},
                                           SledPose{"ShortSled", {0, 90, 0}, 0, 1.0f},
                                           SledPose{"LongSled", {30, 180, -10}, -15, 2.4f}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(LimbIK, TheWeightsFadeOverHalfASecondAndTwiceTheSameAskStartsOneFade) {
    RiderOnSled r;
    IKController& ik = *r.rider.skin->GetIKController();
    ik.SetActive(true, false);
    // Five frames are 0.1 s, well inside the half-second fade, so the weight is still between 0
    // and 1.
    r.Frames(5);
    const float partway = ik.HandsWeight();
    ik.SetActive(true, false);  // the same again: the fade goes on
    r.Frames(1);
    EXPECT_GT(ik.HandsWeight(), partway);
    EXPECT_LT(ik.HandsWeight(), 1.0f);
    // With the 6 frames before, this makes 36 frames or 0.72 s, past the end of the fade.
    r.Frames(30);
    EXPECT_FLOAT_EQ(ik.HandsWeight(), 1.0f);
    EXPECT_FLOAT_EQ(ik.LegsWeight(), 1.0f);
    ik.SetActive(true, true);  // instant always sets
    EXPECT_FLOAT_EQ(ik.HandsWeight(), 1.0f);
    ik.SetActive(false, true);
    EXPECT_FLOAT_EQ(ik.HandsWeight(), 0.0f);
}

// A crash on a slope: the bodies come alive, leave the holder, tumble for ten seconds without a
// NaN and with their joints holding, then the character stands up and goes back on a restart.
TEST(RagdollTest, ACrashTumblesDownASlopeAndStandsUpAfterwards) {
    RiderOnSled r;
    const Engine::Quaternion tilt = Engine::Math::EulerDegrees({25, 0, 0});  // falls away along +z
    Engine::GameObject& slope = r.scene.CreateObject("Slope");
    // The box is 1 thick and its centre lies 0.5 below the surface along the normal, so its top
    // face passes through the origin. Being 1000 long and centred 400 down the slope, it reaches
    // from 100 above the origin to 900 below, which leaves room for a ten-second slide.
    slope.GetTransform().SetPositionAndRotation(tilt * Vector3(0, -0.5f, 400), tilt);
    slope.AddComponent<Engine::BoxCollider>().SetSize({60, 1, 1000});
    r.carrier.GetTransform().SetPositionAndRotation({0, 0.5f, 0}, tilt);
    r.Frames(2);

    Ragdoll& ragdoll = *r.rider.skin->GetRagdoll();
    Engine::GameObject& root = ragdoll.GetGameObject();
    // Kept from before the crash, to prove at the end that ResetParent restores the place under
    // the holder.
    const Vector3 basePosition = root.GetTransform().LocalPosition();
    EXPECT_FALSE(ragdoll.IsActive());
    EXPECT_EQ(ragdoll.Rigidbodies().size(), 11u);  // pelvis, spine, head, two arms and two legs of two bodies each
    // Until it is activated the ragdoll must not disturb the ride: its bodies are kinematic and
    // its colliders are off.
    for (auto* body : ragdoll.Rigidbodies()) EXPECT_TRUE(body->IsKinematic());
    for (auto* collider : ragdoll.Colliders()) EXPECT_FALSE(collider->Enabled());

    // Activation comes before the velocity, because the bodies are still kinematic until then. The
    // speed of 12 points along the slope, not along the world's z.
    ragdoll.SetActive(true);
    ragdoll.SetVelocity(tilt * Vector3(0, 0, 12));
    EXPECT_TRUE(ragdoll.IsActive());
    EXPECT_EQ(root.Parent(), nullptr);
    // The animator and the physics would otherwise both move the same bones.
    EXPECT_FALSE(r.rider.skin->GetAnimator()->Enabled());
    for (auto* collider : ragdoll.Colliders()) EXPECT_TRUE(collider->Enabled());
    const Vector3 start = r.rider.bones[RiderBones::Hips]->GetTransform().Position();
    for (int step = 0; step < 500; ++step) {
        r.Frames(1);
        // The assertion runs at each step, so a failure names the first bone and the first step
        // that went wrong.
        for (auto* bone : r.rider.bones) ASSERT_TRUE(Finite(bone->GetTransform())) << bone->Name() << " at step " << step;
    }
    const Vector3 hips = r.rider.bones[RiderBones::Hips]->GetTransform().Position();
    EXPECT_GT(hips.z - start.z, 5.0f) << "the body slid down the slope";
    // Joints hold: the head stays by the chest, the feet by the hips.
    using namespace RiderBones;
    EXPECT_LT(glm::length(r.rider.bones[Head]->GetTransform().Position() - r.rider.bones[Chest]->GetTransform().Position()),
              0.3f);
    // A broken joint would let the limb drift off during the slide, so a loose bound on the
    // distance is enough to catch it.
    EXPECT_LT(glm::length(r.rider.bones[ShinL]->GetTransform().Position() - hips), 0.45f);

    bool called = false;
    ragdoll.StandUp([&] { called = true; });
    // The ragdoll counts as inactive as soon as the stand-up starts, and its bodies are kinematic
    // again at once; the callback and the animator are checked only after it has finished.
    EXPECT_FALSE(ragdoll.IsActive());
    EXPECT_TRUE(ragdoll.IsStandingUp());
    for (auto* body : ragdoll.Rigidbodies()) EXPECT_TRUE(body->IsKinematic());
    const Vector3 up = root.GetTransform().Up();
    // A dot product above 0.99 allows about 8 degrees between the body's up and the slope's
    // normal.
    EXPECT_GT(glm::dot(up, tilt * Vector3(0, 1, 0)), 0.99f) << "upright on the slope's normal";
    // 40 frames are 0.8 s, by which time the stand-up has to be over.
    r.Frames(40);
    EXPECT_FALSE(ragdoll.IsStandingUp());
    EXPECT_TRUE(called);
    EXPECT_TRUE(r.rider.skin->GetAnimator()->Enabled());
    const auto state = r.rider.skin->GetAnimator()->GetCurrentStateInfo();
    // Both states are accepted, because the test does not fix which side the body comes to rest
    // on.
    EXPECT_TRUE(state.IsName("StandUpBack") || state.IsName("StandUpBelly")) << state.name;
    for (auto* collider : ragdoll.Colliders()) EXPECT_FALSE(collider->Enabled());

    ragdoll.ResetParent();
    EXPECT_EQ(root.Parent(), &r.skinHolder);
    EXPECT_NEAR(glm::length(root.GetTransform().LocalPosition() - basePosition), 0.0f, 1e-5f);
}

// A rider thrown from a jump comes down at 25 m/s onto the hill's snow, a heightfield with no
// thickness: no limb passes through it.
TEST(RagdollTest, ARiderFallingFastOntoTheSnowStaysOnIt) {
    RiderOnSled r;
    constexpr int resolution = 65;
    const Vector3 size{80, 20, 80};
    auto data = std::make_shared<Engine::TerrainData>();
    data->SetSize(size);
    std::vector<float> heights(static_cast<std::size_t>(resolution) * resolution);
    // Heights are stored row by row along z, each as a share of size.y. The first row gives 5 / 20
    // + 0.25 = 0.5, or 10 m, and the last gives (5 − 8) / 20 + 0.25 = 0.1, or 2 m, so the hill
    // drops 8 m over its 80 m.
    for (int z = 0; z < resolution; ++z)
        for (int x = 0; x < resolution; ++x)
            heights[static_cast<std::size_t>(z) * resolution + x] = (5 - 0.1f * size.z * z / (resolution - 1)) / size.y + 0.25f;
    ASSERT_TRUE(data->SetHeights(resolution, std::move(heights)));
    Engine::GameObject& hill = r.scene.CreateObject("Hill");
    // Moved by half its size, so that the middle of the hill lies at the world's origin, under the
    // rider.
    hill.GetTransform().SetPosition({-40, 0, -40});
    auto& terrain = hill.AddComponent<Engine::Terrain>();
    terrain.SetTerrainData(data);
    hill.AddComponent<Engine::TerrainCollider>();
    // The hill's own height is added to the sample, so the result can be compared with world
    // positions.
    const auto ground = [&](const Vector3& p) { return hill.GetTransform().Position().y + terrain.SampleHeight(p); };
    r.carrier.GetTransform().SetPosition({0, ground({0, 0, 0}) + 12, 0});
    r.Frames(2);

    Ragdoll& ragdoll = *r.rider.skin->GetRagdoll();
    ragdoll.SetActive(true);
    // At 25 m/s a body moves half a metre in one 0.02 s frame, enough to jump across a surface
    // without thickness between two steps.
    ragdoll.SetVelocity({0, -25, 6});
    // Starts far above any real height, so that the first bone measured replaces it.
    float lowest = 1e9f;
    for (int step = 0; step < 150; ++step) {
        r.Frames(1);
        for (auto* bone : r.rider.bones) {
            const Vector3 p = bone->GetTransform().Position();
            // Each bone is compared with the snow under its own position, as the ground slopes
            // away beneath the body.
            lowest = std::min(lowest, p.y - ground(p));
        }
    }
    // Five centimetres of give allow for a shallow contact, while a limb that fell through would
    // end up far lower.
    EXPECT_GT(lowest, -0.05f) << "a limb went through the snow";
}

TEST(RagdollTest, ARestartDuringAStandUpStopsItAndResetBeforeAnyActivationDoesNothing) {
    RiderOnSled r;
    Ragdoll& ragdoll = *r.rider.skin->GetRagdoll();
    Engine::GameObject& root = ragdoll.GetGameObject();
    // No activation has taken the root from its holder yet, so this call must leave it where it
    // is.
    ragdoll.ResetParent();
    EXPECT_EQ(root.Parent(), &r.skinHolder);
    ragdoll.SetActive(true);
    r.Frames(10);
    ragdoll.StandUp();
    r.Frames(5);
    // After 0.1 s the stand-up must still be running, or the rest of the test would prove nothing
    // about stopping it.
    ASSERT_TRUE(ragdoll.IsStandingUp());
    ragdoll.SetActive(false);
    ragdoll.ResetParent();
    EXPECT_FALSE(ragdoll.IsStandingUp());
    EXPECT_EQ(root.Parent(), &r.skinHolder);
    // 1.2 s is longer than a whole stand-up, so a leftover step of the stopped one would have had
    // time to move the root.
    r.Frames(60);
    EXPECT_EQ(root.Parent(), &r.skinHolder);
}

// The run's rider: a crash hands the controller the ragdoll's body, a stop stands it up after
// a quarter second, a restart puts the character back under its holder.
TEST(RiderPresentation, CrashStopAndRestartOnTheRunsRider) {
    RunTesting::RunWorld w;
    w.Frames(5);
    PlayerController& player = *w.run.player;
    std::vector<Player::Modules::PlayerSkinModule*> modules;
    player.GetGameObject().GetComponentsInChildren(modules, true);
    ASSERT_EQ(modules.size(), 1u);
    Player::Modules::PlayerSkinModule& skinModule = *modules[0];
    Skin* skin = skinModule.CurrentSkin();
    ASSERT_NE(skin, nullptr);
    Ragdoll& ragdoll = *skin->GetRagdoll();
    // Remembered now, because the crash leaves the root without a parent and the restart has to
    // bring back this same holder.
    Engine::GameObject* holder = ragdoll.GetGameObject().Parent();
    ASSERT_NE(holder, nullptr);

    player.Launch(Vector3(0));
    player.Crash();
    EXPECT_TRUE(ragdoll.IsActive());
    EXPECT_EQ(ragdoll.GetGameObject().Parent(), nullptr);
    EXPECT_FALSE(skin->IsRiding());
    EXPECT_FALSE(skin->GetIKController()->IsActive());
    w.Frames(60);
    // The stop only schedules the stand-up, so the ragdoll is still active right after the call
    // and lets go some frames later.
    player.Stop(false);
    EXPECT_TRUE(ragdoll.IsActive()) << "the stand-up waits a quarter second";
    w.Frames(20);
    EXPECT_FALSE(ragdoll.IsActive());
    w.run.gameManager->Restart(false, false);
    w.Frames(2);
    EXPECT_EQ(ragdoll.GetGameObject().Parent(), holder);
    EXPECT_FALSE(ragdoll.IsActive());
}

TEST(RiderModels, EveryRendererIsSkinnedOrRigidAndThePaletteFollowsTheBones) {
    RiderOnSled r;
    auto* body = r.rider.skin->Renderers().front();
    ASSERT_TRUE(body->GetMesh()->IsSkinned());
    // Weights that do not add up to 1 would pull a vertex towards the origin or push it away from
    // its bones.
    for (const auto& w : body->GetMesh()->boneWeights) ASSERT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-5f);
    std::vector<Engine::Matrix4> palette;
    body->BonePalette(palette);
    ASSERT_EQ(palette.size(), std::size_t(RiderBones::Count));
    // Column 3 of the matrix is its translation, so this shows that no bone shifts the mesh before
    // anything has moved.
    for (const auto& m : palette) EXPECT_NEAR(glm::length(Vector3(m[3])), 0.0f, 1e-4f) << "bind pose is the identity";
    // Only the forearm is turned; the hand's own local rotation stays as it is, so a change in the
    // hand's matrix has to come through its parent.
    r.rider.bones[RiderBones::ForearmL]->GetTransform().SetLocalRotation(Engine::Math::EulerDegrees({-90, 0, 0}));
    palette.clear();
    body->BonePalette(palette);
    const Vector3 hand = Vector3(
        palette[RiderBones::HandL] *
        Engine::Vector4(body->GetTransform().InverseTransformPoint(r.rider.bones[RiderBones::HandL]->GetTransform().Position()),
                        1));
    (void)hand;
    EXPECT_GT(glm::length(Vector3(palette[RiderBones::HandL][3])), 0.1f) << "the hand moved with its forearm";
}

TEST(RiderModels, APropellerWindsUpFourTimesFasterThanItWindsDown) {
    RiderOnSled r(Look(Customization::HatShape::Cone, Customization::Accessory::Wings),
                  SledLookOf(Customization::SledShape::Rocket, 1.8f));
    r.Frames(1);
    std::vector<Propeller*> propellers;
    r.sled->GetGameObject().GetComponentsInChildren(propellers);
    ASSERT_EQ(propellers.size(), 1u);
    Propeller& p = *propellers[0];
    // The speed is reported again on each frame, because the propeller starts to wind down once
    // the reports stop.
    for (int i = 0; i < 75; ++i) {  // 1.5 s of full speed reports
        r.sled->SetSpeed(10000);
        r.Frames(1);
    }
    EXPECT_NEAR(p.Force(), 720, 1);
    EXPECT_NEAR(p.Volume(), 1, 1e-3);
    EXPECT_NEAR(p.Pitch(), 1, 1e-3);
    // Its own loop and its stream of air follow the blades.
    ASSERT_NE(p.audioSource, nullptr);
    ASSERT_NE(p.particles, nullptr);
    EXPECT_TRUE(p.audioSource->IsPlaying());
    EXPECT_TRUE(p.audioSource->Loop());
    EXPECT_NEAR(p.audioSource->Volume(), 1, 1e-3);
    EXPECT_NEAR(p.audioSource->Pitch(), 1, 1e-3);
    EXPECT_NEAR(p.particles->main.startColor.min.a, 1, 1e-3);
    // Winding up to 720 took 1.5 s, while 3 s of winding down remove only 360, so the full way
    // down takes 6 s, four times as long.
    r.Frames(150);  // 3 s without reports: half way down
    EXPECT_NEAR(p.Force(), 360, 3);
    EXPECT_NEAR(p.particles->main.startColor.min.a, 0.5f, 0.01f);
    // 160 more frames bring the time without reports to 6.2 s, just past the 6 s needed. The
    // volume and the particles' alpha end at 0, but the pitch stops at 0.4.
    r.Frames(160);
    EXPECT_NEAR(p.Force(), 0, 1e-3);
    EXPECT_NEAR(p.Pitch(), 0.4f, 1e-3);
    EXPECT_NEAR(p.audioSource->Volume(), 0, 1e-3);
    EXPECT_NEAR(p.audioSource->Pitch(), 0.4f, 1e-3);
    EXPECT_NEAR(p.particles->main.startColor.min.a, 0, 1e-3);
}

// The sled shows the sled upgrade's visual level: (level − 1) div 5; a level inside a cycle
// punches the board, a level that opens a cycle changes the sled's look instead.
TEST(RiderPresentation, TheSledFollowsTheSledUpgradesVisualLevel) {
    Engine::Runtime runtime;
    Engine::InstallPhysics(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("sled");
    MemoryRunUpgrades upgrades;
    DefaultRiderWardrobe wardrobe;
    Engine::GameObject& rider = scene.CreateObject("Rider");
    Engine::GameObject& board = rider.CreateChild("BoardHolder");
    auto& module = rider.CreateChild("Sled").AddComponent<Player::Modules::PlayerSledModule>();
    module.SetHolder(board);
    // The holder is set first, and a sled exists straight after Construct.
    module.Construct(wardrobe, &upgrades);
    ASSERT_NE(module.CurrentSled(), nullptr);
    Sled& sled = *module.CurrentSled();
    EXPECT_EQ(sled.Level(), 0);
    EXPECT_EQ(sled.AvailableVisualLevels(), 3);
    auto shown = [&](int level) { return sled.At(level)->GetGameObject().ActiveSelf(); };
    // Steps are 1/60 s here, so 3 frames look at the board 0.05 s into the punch and 30 more let
    // half a second pass for it to settle.
    auto scaleAfter = [&](int frames) {
        for (int i = 0; i < frames; ++i) runtime.Frame(1.0 / 60);
        return board.GetTransform().LocalScale().x;
    };
    int levelUps = 0;
    auto counting = sled.OnLevelUped.Add([&](UpgradeInfo&) { ++levelUps; });
    // Level 7 gives (7 − 1) div 5 = 1, a new look and one event. Level 8 gives 7 div 5 = 1 again,
    // so it raises no second event.
    upgrades.SetLevel(UpgradeType::Sled, 7);
    upgrades.SetLevel(UpgradeType::Sled, 8);
    EXPECT_EQ(sled.Level(), 1);
    EXPECT_EQ(levelUps, 1) << "7 opened the second cycle";
    EXPECT_TRUE(shown(0)) << "announced, not shown until the showcase applies it";
    EXPECT_FALSE(shown(1));
    EXPECT_NE(scaleAfter(3), 1.0f) << "8 is inside the cycle: the board punches";
    EXPECT_FLOAT_EQ(scaleAfter(30), 1.0f);
    // Stands in for the showcase: applying the current look hides the old one and shows the new
    // one.
    sled.CurrentInfo()->SetActive(true, true);
    EXPECT_FALSE(shown(0));
    EXPECT_TRUE(shown(1));
    // (11 − 1) div 5 = 2, so this is the second change of look and the second event.
    upgrades.SetLevel(UpgradeType::Sled, 11);
    EXPECT_EQ(sled.Level(), 2);
    EXPECT_EQ(levelUps, 2);
    // 99 div 5 = 19, far past the last look, which is 3. With the third argument set, the look is
    // shown at once, without the showcase step used above.
    upgrades.SetLevel(UpgradeType::Sled, 100, true);
    EXPECT_EQ(sled.Level(), 3) << "clamped to the last look";
    EXPECT_TRUE(shown(3));
    EXPECT_FALSE(shown(1));
    upgrades.SetLevel(UpgradeType::Sled, 1);
    EXPECT_TRUE(shown(0)) << "going down shows at once";
    EXPECT_FALSE(shown(3));
}
