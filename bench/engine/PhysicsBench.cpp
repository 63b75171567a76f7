// One physics step of the ride's scenes: a sled among props and pickups on a terrain, and a pile
// of dynamic bodies.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainCollider.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace Engine;

namespace {

// A 15° hill falling towards +z with gentle bumps, `resolution` samples a side.
Terrain& MakeHill(Scene& scene, int resolution, Vector3 size) {
    auto data = std::make_shared<TerrainData>();
    data->SetSize(size);
    std::vector<float> heights(static_cast<std::size_t>(resolution) * resolution);
    const float slope = std::tan(15.0f * Math::Deg2Rad);
    for (int z = 0; z < resolution; ++z)
        for (int x = 0; x < resolution; ++x) {
            const float wx = size.x * x / (resolution - 1), wz = size.z * z / (resolution - 1);
            const float h = size.z * slope - wz * slope + 0.5f * std::sin(wx * 0.1f) * std::cos(wz * 0.07f) + 1;
            heights[static_cast<std::size_t>(z) * resolution + x] = h / size.y;
        }
    data->SetHeights(resolution, std::move(heights));
    GameObject& o = scene.CreateObject("terrain");
    o.GetTransform().SetPosition({-size.x / 2, 0, 0});
    auto& terrain = o.AddComponent<Terrain>();
    terrain.SetTerrainData(data);
    o.AddComponent<TerrainCollider>();
    return terrain;
}

void SledOnTerrain(benchmark::State& state) {
    Log::SetConsole(false);
    Runtime runtime;
    PhysicsWorld& world = InstallPhysics(runtime);
    Scene& scene = runtime.Scenes().CreateScene("level");
    const Vector3 size{200, 300, 1000};
    Terrain& terrain = MakeHill(scene, 257, size);
    auto ground = [&](float x, float z) { return terrain.Position().y + terrain.SampleHeight({x, 0, z}); };
    for (int i = 0; i < 300; ++i) {
        const float x = float((i * 37) % 180) - 90, z = 20.0f + float(i) * 3.2f;
        GameObject& prop = scene.CreateObject("prop");
        prop.GetTransform().SetPosition({x, ground(x, z) + 1, z});
        prop.AddComponent<BoxCollider>().SetSize({1, 2, 1});
        const float px = float((i * 53) % 160) - 80;
        GameObject& pickup = scene.CreateObject("coin");
        pickup.GetTransform().SetPosition({px, ground(px, z) + 1, z + 1.5f});
        auto& sphere = pickup.AddComponent<SphereCollider>();
        sphere.SetRadius(0.5f);
        sphere.SetTrigger(true);
    }
    GameObject& sled = scene.CreateObject("sled");
    sled.AddComponent<BoxCollider>().SetSize({0.8f, 0.3f, 1.6f});
    auto& body = sled.AddComponent<Rigidbody>();
    body.SetMass(60);
    body.SetSleepingAllowed(false);
    body.SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    const Quaternion tilt = glm::angleAxis(15.0f * Math::Deg2Rad, Vector3(1, 0, 0));
    auto reset = [&] {
        sled.GetTransform().SetPositionAndRotation({2, ground(2, 10) + 0.3f, 10}, tilt);
        body.SetVelocity(tilt * Vector3(0, 0, 20));
    };
    reset();
    for (int i = 0; i < 20; ++i) world.FixedStep(0.02f);
    int steps = 0;
    for (auto _ : state) {
        world.FixedStep(0.02f);
        if (++steps % 500 == 0) {
            state.PauseTiming();
            reset();
            state.ResumeTiming();
        }
    }
    state.counters["objects"] = world.CollisionObjectCount();
}
BENCHMARK(SledOnTerrain)->Unit(benchmark::kMicrosecond);

void DynamicBodies(benchmark::State& state) {
    Log::SetConsole(false);
    Runtime runtime;
    PhysicsWorld& world = InstallPhysics(runtime);
    Scene& scene = runtime.Scenes().CreateScene("pile");
    MakeHill(scene, 129, {100, 60, 100});
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        GameObject& o = scene.CreateObject("crate");
        const float x = float(i % 10) * 1.5f - 7, z = 40 + float((i / 10) % 5) * 1.5f, y = 30 + float(i / 50) * 1.5f;
        o.GetTransform().SetPosition({x, y, z});
        if (i % 2) o.AddComponent<BoxCollider>();
        else o.AddComponent<SphereCollider>();
        auto& b = o.AddComponent<Rigidbody>();
        b.SetSleepingAllowed(false);
    }
    for (int i = 0; i < 150; ++i) world.FixedStep(0.02f); // let the pile land and touch
    for (auto _ : state) world.FixedStep(0.02f);
    state.counters["bodies"] = world.BodyCount();
}
BENCHMARK(DynamicBodies)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
