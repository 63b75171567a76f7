// The rider's per-frame cost: the animator's pose, the limb IK onto the sled's holds and the
// skinning palette the GPU skins with; and one physics step of the crash ragdoll on a slope.
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "game/run/rider/IKController.h"
#include "game/run/rider/Ragdoll.h"
#include "game/run/rider/RiderModels.h"
#include "game/run/rider/Skin.h"
#include "game/run/rider/Sled.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Frostmere;

// Members initialise in the order they are declared, and world, scene and carrier are references
// obtained through runtime, so runtime must stay first.
struct Rig {
    Engine::Runtime runtime;
    Engine::PhysicsWorld& world = Engine::InstallPhysics(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("bench");
    Engine::GameObject& carrier = scene.CreateObject("Rider");
    RiderModel rider;
    Sled* sled = nullptr;
    Rig() {
        Engine::GameObject& holder = carrier.CreateChild("SkinHolder");
        holder.GetTransform().SetLocalPosition(SkinHolderPosition);
        Customization::SkinLook look;
        look.hatShape = Customization::HatShape::Bobble;
        look.accessory = Customization::Accessory::Scarf;
        rider = BuildRider(holder, look, 2);
        sled = &BuildSled(carrier.CreateChild("BoardHolder"), Customization::SledLook{});
        IKController& ik = *rider.skin->GetIKController();
        ik.SetHandsTargets(sled->LeftHandIK, sled->RightHandIK);
        ik.SetLegsTargets(sled->LeftLegIK, sled->RightLegIK);
        rider.skin->Ride(true);
        ik.SetActive(true, true);
        // Thirty frames of 0.02 s give 0.6 s of game time, so the measured part starts from a rig
        // that is past its first frames.
        for (int i = 0; i < 30; ++i) runtime.Frame(0.02);
    }
};

void BM_RiderPoseIKAndSkinningPalette(benchmark::State& state) {
    Rig rig;
    Engine::Animator& animator = *rig.rider.skin->GetAnimator();
    IKController& ik = *rig.rider.skin->GetIKController();
    Engine::MeshRenderer& body = *rig.rider.skin->Renderers().front();
    std::vector<Engine::Matrix4> palette;
    // Reserved once and only cleared in the loop, which keeps the capacity, so a palette of up to
    // MaxBones matrices does not allocate while timed.
    palette.reserve(Engine::SkinBones::MaxBones);
    float lean = 0;
    for (auto _ : state) {
        // The sled tilts a little every frame, so the IK has new work.
        lean += 0.5f;
        // The phase grows by 0.025 rad an iteration, so the z angle swings between -10 and 10
        // degrees about once every 251 iterations.
        rig.carrier.GetTransform().SetRotation(Engine::Math::EulerDegrees({10, 0, 10 * std::sin(lean * 0.05f)}));
        // The animator writes the bones first, the IK then corrects the limbs from that pose, and
        // the palette is read last so it holds both.
        animator.ManualUpdate(1.0f / 60);
        ik.Solve();
        palette.clear();
        body.BonePalette(palette);
        benchmark::DoNotOptimize(palette.data());
    }
    state.counters["bones"] = static_cast<double>(palette.size());
}
BENCHMARK(BM_RiderPoseIKAndSkinningPalette);

void BM_RagdollPhysicsStep(benchmark::State& state) {
    Rig rig;
    const Engine::Quaternion tilt = Engine::Math::EulerDegrees({20, 0, 0});
    Engine::GameObject& slope = rig.scene.CreateObject("Slope");
    // The centre is turned by the same tilt as the box. Lying 0.5 below the origin in the slope's
    // own axes, with a height of 1, it puts the top face through the world origin.
    slope.GetTransform().SetPositionAndRotation(tilt * Engine::Vector3(0, -0.5f, 400), tilt);
    slope.AddComponent<Engine::BoxCollider>().SetSize({60, 1, 1000});
    Ragdoll& ragdoll = *rig.rider.skin->GetRagdoll();
    ragdoll.SetActive(true);
    // Turned with the slope, the velocity is 12 along its surface and 2 away from it.
    ragdoll.SetVelocity(tilt * Engine::Vector3(0, 2, 12));
    for (auto _ : state) rig.world.FixedStep(0.02f);
    state.counters["bodies"] = static_cast<double>(ragdoll.Rigidbodies().size());
}
BENCHMARK(BM_RagdollPhysicsStep);

} // namespace

BENCHMARK_MAIN();
