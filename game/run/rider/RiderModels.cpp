/*
 * Builds the rider and the sled in code from primitive shapes, with colours and proportions taken
 * from a SkinLook or SledLook. One bone table feeds the object tree, the clip paths, the mesh's
 * bind positions and the stand-up poses, so the enum, the names and the table must keep the same
 * order. BuildRider goes from bones to mesh, then to animator, ragdoll bodies, limb IK and Skin,
 * as later parts hold pointers to earlier ones. BuildSled runs on its own; the two meet in the
 * holds, which are placed to suit the rider's hands and feet.
 */
#include "game/run/rider/RiderModels.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthSounds.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelComposer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "game/run/player/PlayerPhysicsBody.h"
#include "game/run/rider/CharacterDetails.h"
#include "game/run/rider/IKController.h"
#include "game/run/rider/Ragdoll.h"
#include "game/run/rider/Skin.h"
#include "game/run/rider/Sled.h"
#include "game/world/grass/DistanceBasedDetail.h"

#include <map>

namespace Frostmere {

using Engine::Color;
using Engine::GameObject;
using Engine::Matrix4;
using Engine::Quaternion;
using Engine::Vector3;
using Engine::Vector4;
using namespace RiderBones;
using Customization::Accessory;
using Customization::HatShape;
using Customization::Rgb;
using Customization::SkinLook;
using Customization::SledLook;

namespace RiderBones {
// The names follow the enum's order and become both object names and clip path segments, so a bone
// added or moved in the enum needs the same change here and in BoneDefs.
const char* Name(Bone bone) {
    static const char* const names[] = {"Hips",     "Spine", "Chest",  "Head",  "UpperArmL", "ForearmL", "HandL", "UpperArmR",
                                        "ForearmR", "HandR", "ThighL", "ShinL", "FootL",     "ThighR",   "ShinR", "FootR"};
    // Count stands for "no bone" below; it gives an empty string here rather than a read past the
    // table's end.
    return bone < Count ? names[bone] : "";
}
} // namespace RiderBones

namespace {

// One row per bone, indexed by the enum value. A parent's row comes before those of its children,
// which BuildRider relies on when it attaches a bone to its parent and adds up positions.
struct BoneDef {
    Bone parent;  // Count for the model's root
    Vector3 local;
};
// The standing bind pose, in metres: a child-sized rider about 1.2 m tall.
const BoneDef BoneDefs[Count] = {
    {Count, {0, 0.5f, 0}},      {Hips, {0, 0.12f, 0}},      {Spine, {0, 0.16f, 0}},      {Chest, {0, 0.17f, 0}},
    {Chest, {-0.16f, 0.1f, 0}}, {UpperArmL, {0, -0.2f, 0}}, {ForearmL, {0, -0.18f, 0}},  {Chest, {0.16f, 0.1f, 0}},
    {UpperArmR, {0, -0.2f, 0}}, {ForearmR, {0, -0.18f, 0}}, {Hips, {-0.08f, -0.03f, 0}}, {ThighL, {0, -0.22f, 0}},
    {ShinL, {0, -0.22f, 0}},    {Hips, {0.08f, -0.03f, 0}}, {ThighR, {0, -0.22f, 0}},    {ShinR, {0, -0.22f, 0}},
};

// Walks up the parents and puts each name in front, giving the path from the model's root: Head
// becomes Hips/Spine/Chest/Head. It must match the objects BuildRider creates, or the clip's
// tracks find no bone.
std::string BonePath(Bone bone) {
    std::string path = Name(bone);
    for (Bone p = BoneDefs[bone].parent; p != Count; p = BoneDefs[p].parent) path = std::string(Name(p)) + "/" + path;
    return path;
}

Color ToColor(const Rgb& c, float scale = 1) { return Color(c[0] * scale, c[1] * scale, c[2] * scale, 1); }

// The shortest turn from one direction to the other, using the half-angle form (1 + dot, cross),
// which only needs normalising. Neither vector may be zero, as it could not be normalised.
Quaternion FromTo(const Vector3& from, const Vector3& to) {
    const Vector3 a = glm::normalize(from), b = glm::normalize(to);
    const float d = glm::dot(a, b);
    if (d > 0.9999f) return Quaternion(1, 0, 0, 0);
    // For opposite directions both 1 + d and the cross product vanish, leaving nothing to
    // normalise. A half turn about x is right for the up axis that Limb passes in; arms and legs
    // hang straight down in bind pose and take this branch.
    if (d < -0.9999f) return glm::angleAxis(3.14159265f, Vector3(1, 0, 0));
    return glm::normalize(Quaternion(1 + d, glm::cross(a, b)));
}

// The rider's skinned mesh: parts, each bound to a bone and blending into a second one near a
// joint, so elbows and knees bend smoothly.
class SkinBuilder {
public:
    explicit SkinBuilder(const std::array<Vector3, Count>& /*bindPositions*/) {}

    // A capsule from bone to its child along the limb; the end nearest the parent blends in.
    void Limb(Bone bone, Bone blendWith, const Vector3& from, const Vector3& to, float radius, const Color& colour) {
        const Vector3 d = to - from;
        const float length = glm::length(d);
        // The extra 2 * radius leaves room for the round ends beyond from and to, so neighbouring
        // limbs overlap at the joint instead of opening a gap when it bends.
        auto part = Engine::Primitives::Capsule(radius, length + 2 * radius, 12, 4);
        // Turns the upright capsule along the limb, then moves it to the midpoint. The two ends
        // must differ, since a zero length breaks both FromTo and the division below.
        const Matrix4 m = glm::translate(Matrix4(1), (from + to) * 0.5f) * glm::mat4_cast(FromTo({0, 1, 0}, d));
        Add(
            *part, m, colour,
            [&](const Vector3& p) {
                const float t = glm::dot(p - from, d) / (length * length);
                // The second bone gets half the weight at the joint and none from 30 % of the way
                // on: t = 0 gives 0.5, t = 0.15 gives 0.25, t = 0.3 gives 0. Behind the joint t is
                // negative and smoothstep clamps, so the round end stays at 0.5.
                const float blend = blendWith == Count ? 0.0f : 0.5f * (1 - glm::smoothstep(0.0f, 0.3f, t));
                return std::pair<float, Bone>(blend, blendWith);
            },
            bone);
    }
    // For shapes that must not bend: the part follows its one bone with full weight. The matrix
    // places it in the root's bind space, not relative to the bone.
    void Rigid(Bone bone, const Engine::Mesh& part, const Matrix4& m, const Color& colour) {
        Add(part, m, colour, [](const Vector3&) { return std::pair<float, Bone>(0.0f, Count); }, bone);
    }
    // Call it after the last part is added. The mesh returned is the builder's own shared one, not
    // a copy.
    Engine::MeshPtr Build() {
        _mesh->Apply();
        return _mesh;
    }

private:
    // The blend function maps a vertex position to a second bone and that bone's weight. It runs
    // on the positions as they stand in the combined mesh, the same space as from and to in Limb.
    template <typename Blend>
    void Add(const Engine::Mesh& part, const Matrix4& m, const Color& colour, Blend blend, Bone bone) {
        // Marks where the new vertices begin. Earlier parts already have their indices and
        // weights, and both arrays must stay as long as positions.
        const std::size_t first = _mesh->positions.size();
        _mesh->Append(part, m, colour);
        for (std::size_t i = first; i < _mesh->positions.size(); ++i) {
            const auto [w, other] = blend(_mesh->positions[i]);
            // A part without a second bone names its own bone twice, because Count would point
            // past the bone list even with a weight of 0.
            _mesh->boneIndices.push_back(Vector4(float(bone), float(other == Count ? bone : other), 0, 0));
            // The two weights add up to 1; otherwise the skinned vertex would be drawn towards the
            // origin or pushed away from it.
            _mesh->boneWeights.push_back(Vector4(1 - w, w, 0, 0));
        }
    }
    Engine::MeshPtr _mesh = std::make_shared<Engine::Mesh>();
};

// Sets the hat's parts at offsets from the head bone's bind position and binds them rigidly to
// Head, so the hat turns with the face. Sizes ignore bodyScale, as does the head itself. A shape
// without a case adds nothing.
void AddHat(SkinBuilder& b, const SkinLook& look, const Vector3& head, Bone tipBone) {
    (void)tipBone;
    const Color hat = ToColor(look.hat), trim = ToColor(look.trim);
    auto at = [&](const Vector3& p, const Vector3& s = Vector3(1), const Vector3& euler = Vector3(0)) {
        // Reads from right to left: scale about the part's own middle, turn, then move. Scaling
        // after the move would shift the part as well.
        return glm::translate(Matrix4(1), head + p) * glm::mat4_cast(Engine::Math::EulerDegrees(euler)) *
               glm::scale(Matrix4(1), s);
    };
    switch (look.hatShape) {
    case HatShape::Beanie:
        b.Rigid(Head, *Engine::Primitives::Sphere(0.145f, 16, 8), at({0, 0.13f, -0.01f}, {1, 0.7f, 1}), hat);
        b.Rigid(Head, *Engine::Primitives::Cylinder(0.147f, 0.05f, 16), at({0, 0.09f, -0.01f}), trim);
        break;
    case HatShape::Bobble:
        b.Rigid(Head, *Engine::Primitives::Sphere(0.145f, 16, 8), at({0, 0.13f, -0.01f}, {1, 0.75f, 1}), hat);
        b.Rigid(Head, *Engine::Primitives::Sphere(0.06f, 10, 6), at({0, 0.26f, -0.01f}), trim);
        break;
    case HatShape::Cone:
        // The cone is 0.32 high with its middle at 0.28, so it spans 0.12 to 0.44: the band below
        // sits at its rim and the ball at its tip.
        b.Rigid(Head, *Engine::Primitives::Cone(0.14f, 0.32f, 16), at({0, 0.28f, 0}), hat);
        b.Rigid(Head, *Engine::Primitives::Sphere(0.04f, 8, 6), at({0, 0.44f, 0}), trim);
        b.Rigid(Head, *Engine::Primitives::Cylinder(0.145f, 0.05f, 16), at({0, 0.12f, 0}), trim);
        break;
    case HatShape::TopHat:
        b.Rigid(Head, *Engine::Primitives::Cylinder(0.2f, 0.02f, 18), at({0, 0.12f, 0}), hat);
        b.Rigid(Head, *Engine::Primitives::Cylinder(0.11f, 0.22f, 16), at({0, 0.23f, 0}), hat);
        b.Rigid(Head, *Engine::Primitives::Cylinder(0.112f, 0.04f, 16), at({0, 0.15f, 0}), trim);
        break;
    case HatShape::Helmet:
        b.Rigid(Head, *Engine::Primitives::Sphere(0.16f, 16, 10), at({0, 0.05f, -0.02f}, {1, 1, 1.05f}), hat);
        b.Rigid(Head, *Engine::Primitives::Box({0.22f, 0.06f, 0.02f}), at({0, 0.07f, 0.15f}), trim);
        break;
    case HatShape::Crown:
        b.Rigid(Head, *Engine::Primitives::Cylinder(0.12f, 0.08f, 16), at({0, 0.14f, 0}), hat);
        for (int i = 0; i < 5; ++i) {
            // Five points stand 72 degrees apart on a ring of 0.11: i = 0 is straight ahead at z
            // 0.11, i = 1 at about x 0.105, z 0.034. With their middles at 0.22 the points start
            // at 0.18, the top edge of the band.
            const float a = float(i) * 72 * Engine::Math::Deg2Rad;
            b.Rigid(Head, *Engine::Primitives::Cone(0.03f, 0.08f, 6), at({0.11f * std::sin(a), 0.22f, 0.11f * std::cos(a)}),
                    hat);  // a cone's origin is its middle
        }
        break;
    case HatShape::Ears:
        b.Rigid(Head, *Engine::Primitives::Sphere(0.06f, 10, 6), at({-0.1f, 0.13f, 0}), hat);
        b.Rigid(Head, *Engine::Primitives::Sphere(0.06f, 10, 6), at({0.1f, 0.13f, 0}), hat);
        break;
    case HatShape::Hood:
        b.Rigid(Head, *Engine::Primitives::Sphere(0.17f, 16, 10), at({0, 0.02f, -0.04f}, {1, 1.05f, 1}), hat);
        break;
    }
}

// Takes the bind positions of the whole skeleton, because some accessories sit on the head and
// others on the torso. Those bound to Chest stay put when the head turns.
void AddAccessory(SkinBuilder& b, const SkinLook& look, const std::array<Vector3, Count>& at) {
    const Color trim = ToColor(look.trim), coat = ToColor(look.coat, 0.8f);
    auto m = [](const Vector3& p, const Vector3& euler = Vector3(0)) {
        return glm::translate(Matrix4(1), p) * glm::mat4_cast(Engine::Math::EulerDegrees(euler));
    };
    switch (look.accessory) {
    case Accessory::None: break;
    case Accessory::Scarf:
        // Placed by the head's position but bound to Chest, so the scarf stays round the neck
        // while the head looks aside.
        b.Rigid(Chest, *Engine::Primitives::Cylinder(0.12f, 0.07f, 14), m(at[Head] + Vector3(0, -0.02f, 0)), trim);
        b.Rigid(Chest, *Engine::Primitives::Box({0.07f, 0.22f, 0.03f}), m(at[Chest] + Vector3(0.06f, 0.05f, 0.14f)), trim);
        break;
    case Accessory::Goggles:
        b.Rigid(Head, *Engine::Primitives::Box({0.22f, 0.06f, 0.05f}), m(at[Head] + Vector3(0, 0.16f, 0.12f)), trim);
        break;
    case Accessory::Cape:
        b.Rigid(Chest, *Engine::Primitives::Box({0.3f, 0.45f, 0.02f}), m(at[Chest] + Vector3(0, -0.05f, -0.16f), {-8, 0, 0}),
                trim);
        break;
    case Accessory::Backpack:
        b.Rigid(Chest, *Engine::Primitives::Box({0.22f, 0.26f, 0.12f}), m(at[Chest] + Vector3(0, 0.02f, -0.19f)), trim);
        break;
    case Accessory::Headphones:
        // A quarter turn about z brings the cylinder's axis from y to x, so its flat ends face the
        // ears.
        b.Rigid(Head, *Engine::Primitives::Cylinder(0.05f, 0.04f, 12), m(at[Head] + Vector3(-0.14f, 0.1f, 0), {0, 0, 90}), trim);
        b.Rigid(Head, *Engine::Primitives::Cylinder(0.05f, 0.04f, 12), m(at[Head] + Vector3(0.14f, 0.1f, 0), {0, 0, 90}), trim);
        b.Rigid(Head, *Engine::Primitives::Box({0.3f, 0.03f, 0.04f}), m(at[Head] + Vector3(0, 0.26f, 0)), coat);
        break;
    case Accessory::Antlers:
        // A positive roll leans the top towards negative x, so +25 on the left and -25 on the
        // right spread both antlers outwards.
        b.Rigid(Head, *Engine::Primitives::Cone(0.025f, 0.2f, 6), m(at[Head] + Vector3(-0.08f, 0.26f, 0), {0, 0, 25}), trim);
        b.Rigid(Head, *Engine::Primitives::Cone(0.025f, 0.2f, 6), m(at[Head] + Vector3(0.08f, 0.26f, 0), {0, 0, -25}), trim);
        break;
    case Accessory::Wings:
        // The wings mirror each other: x offset, yaw and roll change sign together, and changing
        // one alone would skew the pair.
        b.Rigid(Chest, *Engine::Primitives::Box({0.35f, 0.2f, 0.02f}), m(at[Chest] + Vector3(-0.2f, 0.08f, -0.17f), {0, 20, 20}),
                trim);
        b.Rigid(Chest, *Engine::Primitives::Box({0.35f, 0.2f, 0.02f}), m(at[Chest] + Vector3(0.2f, 0.08f, -0.17f), {0, -20, -20}),
                trim);
        break;
    }
}

// Fills a 16 by 8 image with the face colour and two dark eyes. Open and closed versions differ
// only in the rows filled, so swapping them reads as a blink.
Engine::TexturePtr EyesTexture(const Rgb& face, bool closed) {
    auto t = std::make_shared<Engine::Texture>(16, 8);
    const Color skin = ToColor(face), dark(0.08f, 0.06f, 0.08f, 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            // Centres 4 and 11 with one pixel on either side give columns 3 to 5 and 10 to 12,
            // mirrored about the middle of the 16.
            const int cx = x < 8 ? 4 : 11;
            // Open eyes fill rows 2 to 5; closed ones keep row 3 alone, a thin line.
            const bool eye = closed ? (y == 3 && std::abs(x - cx) <= 1) : (std::abs(x - cx) <= 1 && y >= 2 && y <= 5);
            t->SetPixel(x, y, eye ? dark : skin);
        }
    return t;
}

// One pose a key: degrees about x, y, z for the bones it names (the others stand in bind pose).
using Pose = std::map<Bone, Vector3>;

// Makes a clip with one rotation track per bone. The optional hipsHeight is a separate list of
// times and local heights for the hips; left empty, the clip has no position keys.
Engine::AnimationClipPtr MakeClip(const std::string& name, float length, Engine::WrapMode wrap,
                                  const std::vector<std::pair<float, Pose>>& keys,
                                  const std::vector<std::pair<float, float>>& hipsHeight = {}) {
    auto clip = std::make_shared<Engine::AnimationClip>(name, length, wrap);
    for (int b = 0; b < Count; ++b) {
        auto& track = clip->AddTrack(BonePath(Bone(b)));
        for (const auto& [time, pose] : keys) {
            auto it = pose.find(Bone(b));
            // A bone missing from the pose still gets a key, with zero rotation. Without it, a
            // bone turned by the previous clip would have nothing to bring it back to bind pose.
            track.rotation.push_back({time, Engine::Math::EulerDegrees(it == pose.end() ? Vector3(0) : it->second)});
        }
        // The key holds a whole local position, not an offset, so standing is 0.5 as in BoneDefs,
        // where the hips' x and z are 0 too.
        if (b == Hips)
            for (const auto& [time, h] : hipsHeight) track.position.push_back({time, Vector3(0, h, 0)});
    }
    return clip;
}

// The thighs swing 95 degrees forward, just above level; the shins turn 75 back and so end 20
// degrees forward of straight down. The head's -10 takes back most of the spine's 12.
const Pose Ride = {{Spine, {12, 0, 0}},     {Head, {-10, 0, 0}},    {ThighL, {-95, 0, -4}},     {ThighR, {-95, 0, 4}},
                   {ShinL, {75, 0, 0}},     {ShinR, {75, 0, 0}},    {UpperArmL, {-60, 0, -10}}, {UpperArmR, {-60, 0, 10}},
                   {ForearmL, {-25, 0, 0}}, {ForearmR, {-25, 0, 0}}};
const Pose Stand = {{UpperArmL, {0, 0, -8}}, {UpperArmR, {0, 0, 8}}};
// Used twice: as the first key of StandUpBack and, through FirstPose, as the pose the ragdoll
// blends towards. Kneel serves StandUpBelly in the same way, so an edit here reaches both uses.
const Pose SitUp = {{ThighL, {-80, 0, -10}}, {ThighR, {-80, 0, 10}},     {ShinL, {90, 0, 0}},      {ShinR, {90, 0, 0}},
                    {Spine, {25, 0, 0}},     {UpperArmL, {-30, 0, -20}}, {UpperArmR, {-30, 0, 20}}};
// Thigh -30 and shin 110 add up to 80, which lays the shins almost level behind the knees.
const Pose Kneel = {{ThighL, {-30, 0, 0}}, {ThighR, {-30, 0, 0}},    {ShinL, {110, 0, 0}},    {ShinR, {110, 0, 0}},
                    {Spine, {45, 0, 0}},   {UpperArmL, {-50, 0, 0}}, {UpperArmR, {-50, 0, 0}}};
// The arms hang down at zero, so a roll of 160 degrees lifts them almost straight up and a little
// outwards; left and right need opposite signs.
const Pose Cheer = {{UpperArmL, {0, 0, -160}}, {UpperArmR, {0, 0, 160}}, {Head, {-15, 0, 0}}};
const Pose Shrug = {
    {UpperArmL, {0, 0, -35}}, {UpperArmR, {0, 0, 35}}, {ForearmL, {-80, 0, 0}}, {ForearmR, {-80, 0, 0}}, {Head, {0, 0, 10}}};
// WaveUp and WaveDown differ only in the forearm's roll, +20 against -20, so going from one to the
// other swings the hand.
const Pose WaveUp = {{UpperArmR, {0, 0, 150}}, {ForearmR, {0, 0, 20}}, {UpperArmL, {0, 0, -8}}};
const Pose WaveDown = {{UpperArmR, {0, 0, 150}}, {ForearmR, {0, 0, -20}}, {UpperArmL, {0, 0, -8}}};
const Pose LookL = {{Head, {0, 45, 0}}, {UpperArmL, {0, 0, -8}}, {UpperArmR, {0, 0, 8}}};
const Pose LookR = {{Head, {0, -45, 0}}, {UpperArmL, {0, 0, -8}}, {UpperArmR, {0, 0, 8}}};
// The head's 3 undoes the spine's -3, so the face stays level while the torso rocks.
const Pose Breathe = {{Spine, {-3, 0, 0}}, {Head, {3, 0, 0}}, {UpperArmL, {0, 0, -10}}, {UpperArmR, {0, 0, 10}}};

// Built on the first call and shared by the riders after that; it is handed out as const because a
// change would reach them all.
std::shared_ptr<const Engine::AnimatorController> RiderController() {
    static const auto controller = [] {
        using Engine::WrapMode;
        auto c = std::make_shared<Engine::AnimatorController>();
        // These four states are reached by trigger. The stand-up clips, Cheer, Shrug, LookAround
        // and Wave have none; BuildRider passes their names to Ragdoll and Skin as plain strings,
        // so renaming a state means changing it there too.
        for (const char* trigger : {"Pick", "Select", "Ride", "Reset"})
            c->parameters.push_back({trigger, Engine::AnimatorParameterType::Trigger, 0});
        // The two loops end on the pose they begin with, so the wrap does not show, and the
        // one-shot clips end in Stand, close to Idle. Select also lifts the hips from 0.5 to 0.62
        // at 0.3 s and brings them back at 0.6 s, a hop of 12 cm.
        c->states = {
            {"Idle", MakeClip("Idle", 2.4f, WrapMode::Loop, {{0, Stand}, {1.2f, Breathe}, {2.4f, Stand}})},
            {"Ride", MakeClip("Ride", 1, WrapMode::Loop, {{0, Ride}, {1, Ride}})},
            {"Reset", MakeClip("Reset", 0.5f, WrapMode::Once, {{0, Stand}, {0.5f, Stand}})},
            {"Pick", MakeClip("Pick", 1.2f, WrapMode::Once,
                              {{0, Stand}, {0.3f, WaveUp}, {0.6f, WaveDown}, {0.9f, WaveUp}, {1.2f, Stand}})},
            {"Select", MakeClip("Select", 0.9f, WrapMode::Once, {{0, Stand}, {0.3f, Cheer}, {0.6f, Cheer}, {0.9f, Stand}},
                                {{0, 0.5f}, {0.3f, 0.62f}, {0.6f, 0.5f}})},
            {"StandUpBack", MakeClip("StandUpBack", 1, WrapMode::Once, {{0, SitUp}, {1, Stand}}, {{0, 0.17f}, {1, 0.5f}})},
            {"StandUpBelly", MakeClip("StandUpBelly", 1, WrapMode::Once, {{0, Kneel}, {1, Stand}}, {{0, 0.3f}, {1, 0.5f}})},
            {"Cheer", MakeClip("Cheer", 1, WrapMode::Once, {{0, Stand}, {0.3f, Cheer}, {0.7f, Cheer}, {1, Stand}})},
            {"Shrug", MakeClip("Shrug", 1, WrapMode::Once, {{0, Stand}, {0.3f, Shrug}, {0.7f, Shrug}, {1, Stand}})},
            {"LookAround", MakeClip("LookAround", 2, WrapMode::Once, {{0, Stand}, {0.6f, LookL}, {1.3f, LookR}, {2, Stand}})},
            {"Wave", MakeClip("Wave", 1.2f, WrapMode::Once,
                              {{0, Stand}, {0.3f, WaveUp}, {0.6f, WaveDown}, {0.9f, WaveUp}, {1.2f, Stand}})},
        };
        c->defaultState = "Idle";
        // Adds a transition that waits for a trigger and names no state to come from.
        auto on = [&](const char* trigger, const char* to, float duration) {
            Engine::AnimatorTransition t;
            t.to = to;
            t.conditions = {{trigger, Engine::AnimatorConditionMode::If, 0}};
            t.duration = duration;
            c->transitions.push_back(t);
        };
        on("Ride", "Ride", 0.25f);
        on("Pick", "Pick", 0.15f);
        on("Select", "Select", 0.15f);
        on("Reset", "Reset", 0.15f);
        // One-shot states go back to Idle by exit time, without a condition. Ride is left out: it
        // loops until another trigger such as Reset ends it, and Reset then leads on to Idle.
        for (const char* from :
             {"Pick", "Select", "Reset", "StandUpBack", "StandUpBelly", "Cheer", "Shrug", "LookAround", "Wave"}) {
            Engine::AnimatorTransition t;
            t.from = from;
            t.to = "Idle";
            t.hasExitTime = true;
            t.exitTime = 1;
            t.duration = 0.15f;
            c->transitions.push_back(t);
        }
        return c;
    }();
    return controller;
}

// The first pose of a stand-up clip, bone by bone in enum order.
std::vector<BoneTransform> FirstPose(const Pose& pose, float hipsHeight) {
    // The entries must line up with the ragdoll's bones list, which BuildRider fills from
    // model.bones in the same order.
    std::vector<BoneTransform> out;
    for (int b = 0; b < Count; ++b) {
        auto it = pose.find(Bone(b));
        Vector3 p = BoneDefs[b].local;
        // Must equal the clip's first height key, 0.17 for the back and 0.3 for the belly, or the
        // hips would jump when the blend ends and the clip takes over.
        if (b == Hips) p.y = hipsHeight;
        out.emplace_back(p, Engine::Math::EulerDegrees(it == pose.end() ? Vector3(0) : it->second));
    }
    return out;
}

// A ragdoll body and the joint that holds it. Eleven of the sixteen bones have one; chest, hands
// and feet have none and move with the bone above them. The radius is scaled by the rider's girth
// later, the length is not.
struct BodyDef {
    Bone bone;
    Bone connectTo;  // Count: none
    float mass, radius, length;  // a capsule along the bone's local y, from the bone towards its child
    float direction;  // +1 up (spine), −1 down (limbs)
    float lowTwist, highTwist, swing1, swing2;
};
// The bone in connectTo must have its row further up, as the joint needs a body that already
// exists. Head and upper arms join to Spine because Chest has no body. Elbows and knees are close
// to hinges, with up to 120 or 130 degrees of twist but 5 of swing. The masses add up to 30.
const BodyDef BodyDefs[] = {
    {Hips, Count, 6, 0.13f, 0.3f, 1, 0, 0, 0, 0},
    {Spine, Hips, 6, 0.15f, 0.38f, 1, -20, 20, 30, 25},
    {Head, Spine, 3, 0.13f, 0.26f, 1, -40, 40, 40, 30},
    {UpperArmL, Spine, 1.5f, 0.055f, 0.25f, -1, -60, 60, 80, 60},
    {ForearmL, UpperArmL, 1, 0.05f, 0.28f, -1, -5, 120, 5, 5},
    {UpperArmR, Spine, 1.5f, 0.055f, 0.25f, -1, -60, 60, 80, 60},
    {ForearmR, UpperArmR, 1, 0.05f, 0.28f, -1, -5, 120, 5, 5},
    {ThighL, Hips, 3, 0.07f, 0.28f, -1, -90, 30, 40, 30},
    {ShinL, ThighL, 2, 0.06f, 0.32f, -1, -5, 130, 5, 5},
    {ThighR, Hips, 3, 0.07f, 0.28f, -1, -90, 30, 40, 30},
    {ShinR, ThighR, 2, 0.06f, 0.32f, -1, -5, 130, 5, 5},
};

} // namespace

// Creates the rider under parent and returns plain pointers to its bones and Skin. The objects
// live in the scene tree, so the pointers are good only as long as the rider is. The ragdoll layer
// is given just to bones that carry bodies.
RiderModel BuildRider(GameObject& parent, const SkinLook& look, int ragdollLayer) {
    RiderModel model;
    GameObject& root = parent.CreateChild("Skin");
    // The same value as skin.idlePosition below; change the two together.
    root.GetTransform().SetLocalPosition(Vector3(0, 0.26f, 0) - SkinHolderPosition);
    // Bones, in bind pose.
    std::array<Vector3, Count> at{};
    for (int b = 0; b < Count; ++b) {
        const BoneDef& def = BoneDefs[b];
        // Relies on parents coming first in BoneDefs; otherwise the parent's pointer would not be
        // set yet.
        GameObject& owner = def.parent == Count ? root : *model.bones[def.parent];
        GameObject& bone = owner.CreateChild(Name(Bone(b)));
        bone.GetTransform().SetLocalPosition(def.local);
        model.bones[b] = &bone;
        // Plain adding gives the position in the root's space because no bone is turned in bind
        // pose. For Head the heights are 0.5 + 0.12 + 0.16 + 0.17 = 0.95.
        at[b] = (def.parent == Count ? Vector3(0) : at[def.parent]) + def.local;
    }
    // The body mesh, in the root's space at bind pose, scaled for a stockier or slimmer rider.
    const float girth = std::clamp(look.bodyScale, 0.7f, 1.4f);
    SkinBuilder b(at);
    const Color coat = ToColor(look.coat), trim = ToColor(look.trim), face = ToColor(look.face),
                boots = ToColor(look.trim, 0.55f);
    // Hips has no bone above it, hence Count and no blending.
    b.Limb(Hips, Count, at[Hips] - Vector3(0, 0.04f, 0), at[Spine], 0.13f * girth, trim);
    b.Limb(Spine, Hips, at[Spine], at[Chest], 0.145f * girth, coat);
    b.Limb(Chest, Spine, at[Chest], at[Chest] + Vector3(0, 0.12f, 0), 0.15f * girth, coat);
    b.Rigid(Head, *Engine::Primitives::Sphere(0.13f, 18, 12), glm::translate(Matrix4(1), at[Head] + Vector3(0, 0.1f, 0)), face);
    b.Rigid(Head, *Engine::Primitives::Sphere(0.025f, 8, 6), glm::translate(Matrix4(1), at[Head] + Vector3(0, 0.08f, 0.13f)),
            ToColor(look.face, 0.85f));
    for (const auto& [upper, fore, hand] : {std::tuple{UpperArmL, ForearmL, HandL}, std::tuple{UpperArmR, ForearmR, HandR}}) {
        // The upper arm blends into Chest and the forearm into the upper arm, so at the elbow the
        // forearm's end takes half its motion from the bone above. The legs below work alike.
        b.Limb(upper, Chest, at[upper], at[fore], 0.055f * girth, coat);
        b.Limb(fore, upper, at[fore], at[hand], 0.05f * girth, coat);
        b.Rigid(hand, *Engine::Primitives::Sphere(0.05f, 10, 6), glm::translate(Matrix4(1), at[hand] - Vector3(0, 0.03f, 0)),
                trim);
    }
    for (const auto& [thigh, shin, foot] : {std::tuple{ThighL, ShinL, FootL}, std::tuple{ThighR, ShinR, FootR}}) {
        b.Limb(thigh, Hips, at[thigh], at[shin], 0.065f * girth, trim);
        b.Limb(shin, thigh, at[shin], at[foot], 0.055f * girth, trim);
        // Pushed 0.04 ahead of the ankle, the 0.17 long boot reaches 0.125 forwards and 0.045
        // back.
        b.Rigid(foot, *Engine::Primitives::Box({0.1f, 0.07f, 0.17f}),
                glm::translate(Matrix4(1), at[foot] + Vector3(0, 0.0f, 0.04f)), boots);
    }
    AddHat(b, look, at[Head], Head);
    AddAccessory(b, look, at);

    GameObject& body = root.CreateChild("Body");
    auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Lit);
    // White, since the colour of each part is already in the mesh.
    material->SetColor(Color(1, 1, 1, 1));
    material->EnableKeyword("SKINNED");
    auto& renderer = body.AddComponent<Engine::MeshRenderer>(b.Build(), material);
    auto skinBones = std::make_shared<Engine::SkinBones>();
    for (int i = 0; i < Count; ++i) {
        // Kept in enum order, because the mesh stores enum values as its bone indices.
        skinBones->bones.emplace_back(model.bones[i]);
        // Takes a vertex from the root's space into its bone's. With no turn or scale in bind
        // pose, that is a shift by minus the bind position; a turned bind pose would need the full
        // inverse matrix.
        skinBones->inverseBind.push_back(glm::translate(Matrix4(1), -at[i]));
    }
    renderer.SetSkin(skinBones);

    // Eyes: a small face plate on the head whose texture blinks.
    GameObject& eyes = model.bones[Head]->CreateChild("Eyes");
    // The plate is an ordinary child of the head bone, so it follows the head without skin
    // weights.
    eyes.GetTransform().SetLocalPosition({0, 0.12f, 0.118f});
    auto eyesMaterial = std::make_shared<Engine::Material>(Engine::ShaderKind::Lit);
    eyesMaterial->SetColor(Color(1, 1, 1, 1));
    eyesMaterial->SetMainTexture(EyesTexture(look.face, false));
    auto& eyesRenderer = eyes.AddComponent<Engine::MeshRenderer>(Engine::Primitives::Box({0.15f, 0.06f, 0.02f}), eyesMaterial);
    auto& blink = root.AddComponent<BlinkProcessor>();
    blink.eyesOpened = EyesTexture(look.face, false);
    blink.eyesClosed = EyesTexture(look.face, true);
    blink.SetRenderer(&eyesRenderer);

    // The animator must sit on the object right above Hips, where the paths from BonePath start.
    auto& animator = root.AddComponent<Engine::Animator>();
    animator.SetController(RiderController());

    // Ragdoll bodies: kinematic and without colliders until a crash.
    Ragdoll::Setup ragdoll;
    // Indexed by bone, so a joint can look up the body its row connects to; bones without a body
    // stay null.
    std::array<Engine::Rigidbody*, Count> bodies{};
    for (const BodyDef& def : BodyDefs) {
        GameObject& bone = *model.bones[def.bone];
        bone.SetLayer(ragdollLayer);
        auto& rb = bone.AddComponent<Engine::Rigidbody>();
        rb.SetMass(def.mass);
        rb.SetKinematic(true);
        rb.SetAngularDrag(0.5f);
        rb.SetSleepingAllowed(false);
        // A rider thrown from a jump lands at 20 m/s and more: thin limbs would pass through the snow.
        rb.SetCollisionDetectionMode(Engine::CollisionDetectionMode::Continuous);
        auto& collider = bone.AddComponent<Engine::CapsuleCollider>();
        collider.SetDirection(1);
        collider.SetRadius(def.radius * girth);
        // Keeps the capsule at least as high as its two round ends. With girth 1.4 the hips'
        // radius is 0.182, so the height becomes 0.364 instead of 0.3; with girth 1 it stays 0.3.
        collider.SetHeight(std::max(def.length, 2 * def.radius * girth));
        // Lets the capsule start half a radius behind the bone. A thigh gets -(0.14 - 0.035) =
        // -0.105 and spans 0.035 to -0.245, a little past the knee at -0.22.
        collider.SetCenter({0, def.direction * (def.length * 0.5f - def.radius * 0.5f), 0});
        collider.SetEnabled(false);
        bodies[def.bone] = &rb;
        // Hips is the free body the others hang from, so it gets no joint.
        if (def.connectTo != Count) {
            auto& joint = bone.AddComponent<Engine::CharacterJoint>();
            joint.SetConnectedBody(bodies[def.connectTo]);
            // Twist is about local x, the axis on which the poses bend the knees, so the wide
            // twist range in those rows is their bend.
            joint.SetAxis({1, 0, 0});
            joint.SetSwingAxis({0, 0, 1});
            joint.SetLimits(def.lowTwist, def.highTwist, def.swing1, def.swing2);
        }
        // Both lists grow together, so one index means the same bone in each, with the hips first.
        ragdoll.rigidbodies.push_back(&rb);
        ragdoll.colliders.push_back(&collider);
    }
    auto& physicsBody = model.bones[Hips]->AddComponent<PlayerPhysicsBody>();
    ragdoll.physicsBody = &physicsBody;
    ragdoll.animator = &animator;
    ragdoll.groundLayer = 1u;
    ragdoll.hipsBone = model.bones[Hips];
    ragdoll.standUpBackClip = "StandUpBack";
    ragdoll.standUpBellyClip = "StandUpBelly";
    ragdoll.bones.assign(model.bones.begin(), model.bones.end());
    ragdoll.standUpBackBones = FirstPose(SitUp, 0.17f);
    ragdoll.standUpBellyBones = FirstPose(Kneel, 0.3f);

    // Limb IK: targets on the root, hints ahead of the knees and beside the elbows.
    std::array<GameObject*, 4> targets{};
    // Left hand, right hand, left leg, right leg: the chains below must keep this order, as both
    // arrays go to Configure side by side.
    const char* targetNames[4] = {"LeftHandTarget", "RightHandTarget", "LeftLegTarget", "RightLegTarget"};
    for (int i = 0; i < 4; ++i) targets[i] = &root.CreateChild(targetNames[i]);
    // Hints hang on the torso rather than on the limb they guide, so bending the limb does not
    // move them. Their names repeat, two ChestHint and two HipsHint, so tell them apart by pointer
    // and not by name.
    auto hint = [&](Bone bone, const Vector3& p) -> GameObject* {
        GameObject& h = model.bones[bone]->CreateChild(std::string(Name(bone)) + "Hint");
        h.GetTransform().SetLocalPosition(p);
        return &h;
    };
    std::array<LimbChain, 4> chains{};
    chains[0] = {model.bones[UpperArmL], model.bones[ForearmL], model.bones[HandL], hint(Chest, {-0.5f, -0.1f, -0.2f})};
    chains[1] = {model.bones[UpperArmR], model.bones[ForearmR], model.bones[HandR], hint(Chest, {0.5f, -0.1f, -0.2f})};
    chains[2] = {model.bones[ThighL], model.bones[ShinL], model.bones[FootL], hint(Hips, {-0.12f, 0.3f, 0.6f})};
    chains[3] = {model.bones[ThighR], model.bones[ShinR], model.bones[FootR], hint(Hips, {0.12f, 0.3f, 0.6f})};
    auto& ik = root.AddComponent<IKController>();
    ik.Configure(chains, targets);

    auto& sway = root.AddComponent<BoneSway>();
    sway.bone = model.bones[Head];
    sway.angle = 2;
    sway.duration = 1.4f;

    auto& skin = root.AddComponent<Skin>();
    // Standing on the deck off the sled, seated on it while riding (the holder is at the hips).
    skin.idlePosition = Vector3(0, 0.26f, 0) - SkinHolderPosition;
    // Brings the hips close to the holder's origin. The bone stands 0.5 up, so -0.55 leaves it
    // about 0.06 below, and the 0.1 forwards makes up for the 0.087 by which the 10 degree lean
    // carries it back.
    skin.ridePosition = Vector3(0, -0.55f, 0.1f);
    skin.rideRotation = Engine::Math::EulerDegrees({-10, 0, 0});
    // Skin and Ragdoll point at each other. Skin is therefore added first, its pointer goes into
    // the ragdoll's setup, and Skin itself is configured last, once the ragdoll and the trails
    // exist.
    ragdoll.skin = &skin;
    auto& rag = root.AddComponent<Ragdoll>();
    // The setup is moved from, so its lists must not be read after this line.
    rag.Configure(std::move(ragdoll));
    Skin::Setup setup;
    setup.renderers = {&renderer, &eyesRenderer};
    setup.animator = &animator;
    setup.ragdoll = &rag;
    setup.ik = &ik;
    setup.idleClips = {"LookAround", "Wave"};
    setup.afterStandUpClips = {"Cheer", "Shrug"};
    for (Bone foot : {FootL, FootR}) {
        GameObject& trail = model.bones[foot]->CreateChild(std::string(Name(foot)) + "SnowTrail");
        auto& snow = trail.AddComponent<Engine::ParticleSystem>();
        snow.main.startLifetime = Engine::MinMaxFloat(0.3f, 0.6f);
        snow.main.startSpeed = Engine::MinMaxFloat(0.4f, 1.2f);
        snow.main.startSize = Engine::MinMaxFloat(0.05f, 0.12f);
        snow.main.startColor = Engine::MinMaxColor(Color(0.95f, 0.97f, 1.0f, 0.8f));
        snow.main.gravityModifier = 0.3f;
        // In world space the flakes stay where they were thrown up instead of being dragged along
        // with the foot.
        snow.main.simulationSpace = Engine::SimulationSpace::World;
        // Forty a second living 0.6 s at most makes about 24 at once, well below this limit.
        snow.main.maxParticles = 60;
        snow.emission.rateOverTime = 40;
        snow.emission.enabled = false; // only while riding
        snow.shape.angle = 25;
        snow.shape.radius = 0.08f;
        setup.trailCleaners.emplace_back(&trail.AddComponent<TrailCleaner>());
    }
    skin.Configure(std::move(setup));
    auto& character = root.AddComponent<Character>();
    character.animator = &animator;
    character.ragdoll = &rag;
    model.skin = &skin;
    return model;
}

// Creates the sled under parent and returns its component, which stays with its object. The levels
// are built up front as children of Levels, while holds, pennant and propeller hang on the root
// and so serve whichever level is shown.
Sled& BuildSled(GameObject& parent, const SledLook& look) {
    GameObject& root = parent.CreateChild("Sled");
    auto& sled = root.AddComponent<Sled>();
    GameObject& levelsHolder = root.CreateChild("Levels");
    const Color deck = ToColor(look.deck), runners = ToColor(look.runners), accent = ToColor(look.accent);
    // Most sizes and offsets below are multiples of these two. Even at the narrowest, 0.25 to
    // either side, the deck still lies under the bar's posts at 0.24.
    const float length = std::clamp(look.length, 1.0f, 2.4f), width = std::clamp(look.width, 0.5f, 1.2f);
    // Visual levels: each adds trim to the same hull.
    for (int level = 0; level < 4; ++level) {
        // A fresh composer for each level makes its mesh complete, hull included, so one level can
        // stand in for another.
        Engine::ModelComposer c;
        using Customization::SledShape;
        switch (look.shape) {
        case SledShape::Saucer:
            c.Add("Disc", Engine::Primitives::Cylinder(width * 0.7f, 0.1f, 24), {0, 0.12f, 0}, deck);
            c.Add("Rim", Engine::Primitives::Cylinder(width * 0.72f, 0.04f, 24), {0, 0.18f, 0}, accent);
            break;
        case SledShape::Bobsled:
        case SledShape::Rocket:
            // A quarter turn about x lays the upright capsule along z, the sled's length; the same
            // turn points the nose cone forwards.
            c.Add("Hull", Engine::Primitives::Capsule(width * 0.4f, length, 16, 4), {0, 0.22f, 0}, deck, Vector3(1, 0.55f, 1),
                  Engine::Math::EulerDegrees({90, 0, 0}));
            c.Add("Nose", Engine::Primitives::Cone(width * 0.25f, 0.3f, 12), {0, 0.24f, length * 0.55f}, accent, Vector3(1),
                  Engine::Math::EulerDegrees({90, 0, 0}));
            break;
        default: c.Add("Deck", Engine::Primitives::Box({width, 0.08f, length}), {0, 0.22f, 0}, deck); break;
        }
        // A saucer gets neither runners nor a curl, whatever curledFront says.
        if (look.shape != SledShape::Saucer) {
            c.Add("RunnerL", Engine::Primitives::Box({0.06f, 0.06f, length * 1.1f}), {-width * 0.44f, 0.05f, 0}, runners);
            c.Add("RunnerR", Engine::Primitives::Box({0.06f, 0.06f, length * 1.1f}), {width * 0.44f, 0.05f, 0}, runners);
            if (look.curledFront)
                c.Add("Curl", Engine::Primitives::Cylinder(0.1f, width * 0.95f, 12), {0, 0.16f, length * 0.55f}, runners,
                      Vector3(1), Engine::Math::EulerDegrees({0, 0, 90}));
        }
        // Stripes start 30 % of the length behind the middle and step forwards by 0.15: at length
        // 1.5 they lie at -0.45, -0.3, -0.15 and 0. A little wider and thicker than the box deck,
        // they reach 0.2675 against its 0.26 and so do not vanish inside it.
        for (int s = 0; s < std::clamp(look.stripes, 0, 4); ++s)
            c.Add("Stripe", Engine::Primitives::Box({width * 1.01f, 0.085f, 0.06f}),
                  {0, 0.225f, -length * 0.3f + 0.15f * float(s)}, accent);
        // The tests use >=, so a level keeps the trim of those below it: level 2 has rails and
        // fin, level 3 adds the lamps.
        if (level >= 1) {
            c.Add("Rail", Engine::Primitives::Box({0.04f, 0.1f, length * 0.7f}), {-width * 0.5f, 0.3f, 0}, accent);
            c.Add("Rail", Engine::Primitives::Box({0.04f, 0.1f, length * 0.7f}), {width * 0.5f, 0.3f, 0}, accent);
        }
        if (level >= 2) c.Add("Fin", Engine::Primitives::Box({0.04f, 0.25f, 0.3f}), {0, 0.38f, -length * 0.45f}, accent);
        if (level >= 3)
            for (float side : {-1.0f, 1.0f})
                c.Add("Lamp", Engine::Primitives::Sphere(0.05f, 10, 6), {side * width * 0.4f, 0.3f, length * 0.5f},
                      Color(1, 0.9f, 0.4f, 1));
        GameObject& levelObject = levelsHolder.CreateChild("Level" + std::to_string(level));
        auto& info = levelObject.AddComponent<UpgradeInfo>();
        // Levels count from 0 in the code and from 1 in the name.
        info.Name = "SLED LEVEL " + std::to_string(level + 1);
        info.Camera = Engine::Ref<GameObject>(&ShowcaseCamera(levelObject, {2.2f, 1.4f, 2.6f}, {0, 0.3f, 0}));
        auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Lit);
        material->SetColor(Color(1, 1, 1, 1));
        levelObject.AddComponent<Engine::MeshRenderer>(c.BuildMesh(), material);
    }
    sled.upgradesHolder = Engine::Ref<GameObject>(&levelsHolder);
    // Comes after the holder is filled and assigned, so that there are levels to choose from.
    sled.SetLevelSilently(0);
    // The holds: a rope at the front for the hands, footrests ahead of the seat.
    auto hold = [&](const char* name, const Vector3& p, const Vector3& euler) {
        GameObject& h = root.CreateChild(name);
        h.GetTransform().SetLocalPosition(p);
        h.GetTransform().SetLocalRotation(Engine::Math::EulerDegrees(euler));
        return &h;
    };
    // Hands on a bar over the lap, feet on rests ahead of the seat: both within reach of the
    // seated rider however far it leans.
    sled.LeftHandIK = hold("LeftHandIK", {-0.17f, 0.56f, 0.08f}, {0, 0, 0});
    sled.RightHandIK = hold("RightHandIK", {0.17f, 0.56f, 0.08f}, {0, 0, 0});
    // The boot is 0.07 high, so at 0.3 its sole is at 0.265, the top of the rest, and its 0.04
    // forward offset brings it over the rest at z 0.3. The pitch of -20 then lifts the toes.
    sled.LeftLegIK = hold("LeftLegIK", {-0.13f, 0.3f, 0.26f}, {-20, 0, 0});
    sled.RightLegIK = hold("RightLegIK", {0.13f, 0.3f, 0.26f}, {-20, 0, 0});
    {
        Engine::ModelComposer bar;
        bar.Add("Bar", Engine::Primitives::Cylinder(0.02f, 0.5f, 8), {0, 0.53f, 0.1f}, runners, Vector3(1),
                Engine::Math::EulerDegrees({0, 0, 90}));
        bar.Add("PostL", Engine::Primitives::Cylinder(0.018f, 0.3f, 8), {-0.24f, 0.39f, 0.1f}, runners);
        bar.Add("PostR", Engine::Primitives::Cylinder(0.018f, 0.3f, 8), {0.24f, 0.39f, 0.1f}, runners);
        bar.Add("RestL", Engine::Primitives::Box({0.12f, 0.03f, 0.08f}), {-0.13f, 0.25f, 0.3f}, accent);
        bar.Add("RestR", Engine::Primitives::Box({0.12f, 0.03f, 0.08f}), {0.13f, 0.25f, 0.3f}, accent);
        auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Lit);
        material->SetColor(Color(1, 1, 1, 1));
        root.CreateChild("Holds").AddComponent<Engine::MeshRenderer>(bar.BuildMesh(), material);
    }
    {
        // A whip with a pennant at the back: it bends back and flutters as the sled picks up speed.
        GameObject& whip = root.CreateChild("Pennant");
        whip.GetTransform().SetLocalPosition({-width * 0.42f, 0.25f, -length * 0.45f});
        auto& chain = whip.AddComponent<SpeedBoneChain>();
        chain._minSpeed = 4;
        chain._maxSpeed = 30;
        chain._maxAnglePerBone = 16;
        chain._wobbleAngle = 5;
        chain._wobbleGrowthPerBone = 0.3f;
        chain._minSideWobbleAngle = 1;
        chain._maxSideWobbleAngle = 6;
        GameObject* bone = &whip;
        for (int i = 0; i < 4; ++i) {
            // Each bone is a child of the one before, so bends add up towards the tip: 16 degrees
            // on each of the four would make 64. The chain's list runs from foot to tip.
            bone = &bone->CreateChild("Bone" + std::to_string(i + 1));
            // The first bone stays at the whip's foot; the others start where the 0.2 rod below
            // them ends.
            if (i > 0) bone->GetTransform().SetLocalPosition({0, 0.2f, 0});
            Engine::ModelComposer segment;
            segment.Add("Rod", Engine::Primitives::Cylinder(0.008f, 0.2f, 6), {0, 0.1f, 0}, runners);
            // The cloth hangs on the upper two segments and reaches back from the rod, from z 0 to
            // -0.22.
            if (i >= 2) segment.Add("Cloth", Engine::Primitives::Box({0.01f, 0.18f, 0.22f}), {0, 0.1f, -0.11f}, accent);
            auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Lit);
            material->SetColor(Color(1, 1, 1, 1));
            bone->AddComponent<Engine::MeshRenderer>(segment.BuildMesh(), material);
            chain._bones.emplace_back(bone);
        }
    }
    if (look.hasPropeller) {
        GameObject& mast = root.CreateChild("Propeller");
        mast.GetTransform().SetLocalPosition({0, 0.3f, -length * 0.5f});
        // The blades spin about their own up axis, which the hub turns to point along the sled.
        GameObject& hub = mast.CreateChild("Hub");
        hub.GetTransform().SetLocalRotation(Engine::Math::EulerDegrees({90, 0, 0}));
        GameObject& blades = hub.CreateChild("Blades");
        Engine::ModelComposer c;
        c.Add("Hub", Engine::Primitives::Cylinder(0.05f, 0.1f, 10), {0, 0, 0}, runners);
        c.Add("Blade", Engine::Primitives::Box({0.6f, 0.02f, 0.07f}), {0, 0.06f, 0}, accent);
        c.Add("Blade", Engine::Primitives::Box({0.07f, 0.02f, 0.6f}), {0, 0.06f, 0}, accent);
        auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Lit);
        material->SetColor(Color(1, 1, 1, 1));
        blades.AddComponent<Engine::MeshRenderer>(c.BuildMesh(), material);
        auto& propeller = mast.AddComponent<Propeller>();
        // The spin goes on the blades and not on the hub, whose own rotation has to keep pointing
        // them along the sled.
        propeller.bladesRotation = &blades.AddComponent<ConstantRotation>();
        // A stream of air behind the blades, seen only as they spin up.
        GameObject& wind = mast.CreateChild("Wind");
        wind.GetTransform().SetLocalPosition({0, 0, -0.12f});
        // Half a turn about y sends the stream backwards, away from the sled.
        wind.GetTransform().SetLocalRotation(Engine::Math::EulerDegrees({0, 180, 0}));
        auto& particles = wind.AddComponent<Engine::ParticleSystem>();
        particles.main.startLifetime = Engine::MinMaxFloat(0.25f, 0.4f);
        particles.main.startSpeed = Engine::MinMaxFloat(2.5f, 4.0f);
        particles.main.startSize = Engine::MinMaxFloat(0.04f, 0.09f);
        // Starts in the propeller's transparent colour, so the stream stays unseen until that
        // colour is changed.
        particles.main.startColor = Engine::MinMaxColor(propeller.transparentColor);
        particles.main.simulationSpace = Engine::SimulationSpace::World;
        particles.emission.rateOverTime = 30;
        particles.shape.angle = 12;
        particles.shape.radius = 0.25f;
        propeller.particles = &particles;
        auto& sound = mast.AddComponent<Engine::AudioSource>();
        sound.SetClip(Engine::SynthSounds::Make("propeller"));
        sound.SetLoop(true);
        // Starts silent, as the wind starts transparent; both are handed to the propeller.
        sound.SetVolume(0);
        sound.SetSpatialBlend(1);
        sound.SetMinDistance(2);
        sound.SetMaxDistance(30);
        propeller.audioSource = &sound;
    }
    return sled;
}

} // namespace Frostmere
