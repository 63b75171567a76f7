// One physics step of the ride's scenes: a sled among props and pickups on a terrain, and a pile
// of dynamic bodies.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainCollider.h"

#include <benchmark/benchmark.h>
#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

using namespace Engine;

// Heap allocations, ours and Bullet's, so a step or query that allocates shows in the counters.
namespace {
// The total only grows, and readers take the difference of two readings. It is
// constant-initialised, so it is ready even for allocations made while other globals are being
// constructed. Relaxed order is enough because the count guards no other data.
std::atomic<std::size_t> g_allocations{0};
void* CountedAlloc(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which operator new would take for a failure, so an empty request
    // asks for one byte.
    return std::malloc(size ? size : 1);
}
// Takes a larger block and rounds up inside it. With alignment 16, 8-byte pointers and raw at
// 1040, the search starts at 1048 and rounds up to 1056, and the raw pointer is kept at 1048. The
// mask works only for alignments that are powers of two.
void* CountedAlignedAlloc(std::size_t size, int alignment) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // Room for the alignment and the pointer that frees it.
    auto* raw = static_cast<char*>(std::malloc(size + static_cast<std::size_t>(alignment) + sizeof(void*)));
    if (!raw) return nullptr;
    auto address = reinterpret_cast<std::uintptr_t>(raw + sizeof(void*));
    address = (address + static_cast<std::uintptr_t>(alignment) - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1);
    // Rounding began one pointer past raw, so this slot just below the result is still inside the
    // block.
    reinterpret_cast<void**>(address)[-1] = raw;
    return reinterpret_cast<void*>(address);
}
// Takes only pointers from CountedAlignedAlloc, since it reads the raw pointer stored below the
// address. Null is accepted and ignored.
void CountedAlignedFree(void* p) {
    if (p) std::free(reinterpret_cast<void**>(p)[-1]);
}
// The variable exists for its initialiser, which runs before main creates a world. Bullet must
// have these functions before its first allocation, or a block from its default allocator would
// later be freed by the wrong one.
const bool g_bulletCounted = [] {
    btAlignedAllocSetCustom(&CountedAlloc, &std::free);
    btAlignedAllocSetCustomAligned(&CountedAlignedAlloc, &CountedAlignedFree);
    return true;
}();
} // namespace
// Replaces the global operator for the whole program, so allocations by the engine and the
// standard library are counted too.
void* operator new(std::size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
// Goes through the operator above, so an array is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
// This and the other forms of delete must call free, because the memory comes from malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Allocations per iteration of the timed loop, started before it.
struct AllocationCount {
    // Read when the object is made, so declare it after the setup and directly before the timed
    // loop.
    std::size_t start = g_allocations.load(std::memory_order_relaxed);
    void Report(benchmark::State& state) const {
        // Pausing the timer doesn't pause this count: allocations made between PauseTiming and
        // ResumeTiming are included.
        const auto count = static_cast<double>(g_allocations.load(std::memory_order_relaxed) - start);
        // An average, so it may be a fraction: 500 allocations over 1000 iterations give 0.5. The
        // lower bound of 1 avoids dividing by zero.
        state.counters["allocs_per_iter"] = benchmark::Counter(
            count / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())));
    }
};

// A 15° hill falling towards +z with gentle bumps, `resolution` samples a side.
Terrain& MakeHill(Scene& scene, int resolution, Vector3 size) {
    auto data = std::make_shared<TerrainData>();
    data->SetSize(size);
    std::vector<float> heights(static_cast<std::size_t>(resolution) * resolution);
    const float slope = std::tan(15.0f * Math::Deg2Rad);
    for (int z = 0; z < resolution; ++z)
        for (int x = 0; x < resolution; ++x) {
            // There is one gap fewer than samples: 257 samples over 200 m lie 200 / 256 = 0.78 m
            // apart, and the last falls exactly on the edge. The resolution must be at least 2.
            const float wx = size.x * x / (resolution - 1), wz = size.z * z / (resolution - 1);
            // The bumps reach 0.5 m up or down, so the added 1 keeps the foot of the hill between
            // 0.5 and 1.5 m, above zero.
            const float h = size.z * slope - wz * slope + 0.5f * std::sin(wx * 0.1f) * std::cos(wz * 0.07f) + 1;
            // Heights are stored as a fraction of size.y, which must exceed the hill's top. A hill
            // 1000 m long rises about 268 m, at most 269.5 m with bumps, or 0.9 of a height of
            // 300.
            heights[static_cast<std::size_t>(z) * resolution + x] = h / size.y;
        }
    data->SetHeights(resolution, std::move(heights));
    GameObject& o = scene.CreateObject("terrain");
    // Centres the hill across x, so a 200 m width runs from -100 to 100, while z starts at 0 at
    // the top.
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
        // Scatters the props the same way in every run. 37 and 180 share no factor, so 180 props
        // pass before an x repeats, all from -90 to 89; z runs from 20 to about 977, inside the
        // 1000 m hill.
        const float x = float((i * 37) % 180) - 90, z = 20.0f + float(i) * 3.2f;
        GameObject& prop = scene.CreateObject("prop");
        prop.GetTransform().SetPosition({x, ground(x, z) + 1, z});
        prop.AddComponent<BoxCollider>().SetSize({1, 2, 1});
        const float px = float((i * 53) % 160) - 80;
        GameObject& pickup = scene.CreateObject("coin");
        pickup.GetTransform().SetPosition({px, ground(px, z) + 1, z + 1.5f});
        auto& sphere = pickup.AddComponent<SphereCollider>();
        sphere.SetRadius(0.5f);
        // A trigger reports the overlap but doesn't push the sled, so the coins leave its path
        // unchanged.
        sphere.SetTrigger(true);
    }
    GameObject& sled = scene.CreateObject("sled");
    sled.AddComponent<BoxCollider>().SetSize({0.8f, 0.3f, 1.6f});
    auto& body = sled.AddComponent<Rigidbody>();
    body.SetMass(60);
    // A sleeping body would be skipped by the solver and make the step look cheaper.
    body.SetSleepingAllowed(false);
    // At 20 m/s a step of 0.02 s covers 0.4 m, more than the sled's 0.3 m height.
    body.SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    // A positive turn about x points the sled's forward axis down the slope: 20 m/s forward
    // becomes about 19.3 along z and -5.2 along y.
    const Quaternion tilt = glm::angleAxis(15.0f * Math::Deg2Rad, Vector3(1, 0, 0));
    auto reset = [&] {
        sled.GetTransform().SetPositionAndRotation({2, ground(2, 10) + 0.3f, 10}, tilt);
        body.SetVelocity(tilt * Vector3(0, 0, 20));
    };
    reset();
    // Lets the sled land and the first contacts form before timing starts.
    for (int i = 0; i < 20; ++i) world.FixedStep(0.02f);
    int steps = 0;
    const AllocationCount allocations;
    for (auto _ : state) {
        world.FixedStep(0.02f);
        // 500 steps are 10 s of ride. The sled then goes back to the top with the timer stopped,
        // so the move isn't timed.
        if (++steps % 500 == 0) {
            state.PauseTiming();
            reset();
            state.ResumeTiming();
        }
    }
    allocations.Report(state);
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
        // Ten crates to a row, five rows to a layer, 1.5 m apart. Crate 137 sits at x 3.5, z 44.5,
        // y 33. With 200 crates there are four layers, the lowest about 13 m above the hill.
        const float x = float(i % 10) * 1.5f - 7, z = 40 + float((i / 10) % 5) * 1.5f, y = 30 + float(i / 50) * 1.5f;
        o.GetTransform().SetPosition({x, y, z});
        if (i % 2) o.AddComponent<BoxCollider>();
        else o.AddComponent<SphereCollider>();
        auto& b = o.AddComponent<Rigidbody>();
        // Crates at rest would otherwise fall asleep, and the step would get cheaper as the pile
        // settles.
        b.SetSleepingAllowed(false);
    }
    for (int i = 0; i < 150; ++i) world.FixedStep(0.02f); // let the pile land and touch
    const AllocationCount allocations;
    for (auto _ : state) world.FixedStep(0.02f);
    allocations.Report(state);
    state.counters["bodies"] = world.BodyCount();
}
BENCHMARK(DynamicBodies)->Arg(200)->Unit(benchmark::kMillisecond);

// The ride as the game builds it: tiles of 120 m at 65 samples, a sled of a capsule and a sphere,
// animals (a kinematic box with a wide trigger sphere) walking beside the track, a line of coins;
// with the ragdoll, the rider's eleven bones ride along as kinematic bodies without colliders,
// jointed in a chain, as they wait for a crash.
struct Ride {
    static constexpr int Tiles = 4;
    static constexpr float Tile = 120;
    Runtime runtime;
    // Members are initialised in the order they are declared, so the runtime must stay above the
    // world and the scene, which are taken from it. It is also destroyed after the members below
    // it.
    PhysicsWorld& world = InstallPhysics(runtime);
    Scene& scene = runtime.Scenes().CreateScene("ride");
    std::array<Terrain*, Tiles> tiles{};
    std::vector<GameObject*> animals;
    GameObject* rider = nullptr;
    Rigidbody* body = nullptr;
    Quaternion tilt = glm::angleAxis(15.0f * Math::Deg2Rad, Vector3(1, 0, 0));

    // The tiles come first because Ground reads them for each object placed after them. Reset
    // needs the rider and its body, so it follows those, and the 20 warm-up steps come last.
    explicit Ride(bool ragdoll = false) {
        Log::SetConsole(false);
        for (int i = 0; i < Tiles; ++i) {
            tiles[static_cast<std::size_t>(i)] = &MakeHill(scene, 65, {Tile, 300, Tile});
            // Each tile starts where the one above it ends.
            const float drop = Tile * std::tan(15.0f * Math::Deg2Rad);
            // A tile falls about 32.2 m over its 120 m, so tile 2 stands at y -64.3 and z 240.
            tiles[static_cast<std::size_t>(i)]->GetTransform().SetPosition({-Tile / 2, -drop * float(i), Tile * float(i)});
        }
        for (int i = 0; i < 8; ++i) {
            // Animals alternate between the two sides, 6 m from the middle, one every 55 m from z
            // 30 to 415.
            const float x = (i % 2 ? 6.0f : -6.0f), z = 30.0f + float(i) * 55;
            GameObject& animal = scene.CreateObject("animal");
            animal.GetTransform().SetPosition({x, Ground(x, z), z});
            auto& b = animal.AddComponent<Rigidbody>();
            // Step moves the animals by their transforms, so forces and contacts must not.
            b.SetKinematic(true);
            GameObject& box = animal.CreateChild("box");
            box.AddComponent<BoxCollider>().SetSize({0.6f, 1.2f, 1.4f});
            GameObject& reach = animal.CreateChild("reach");
            auto& sphere = reach.AddComponent<SphereCollider>();
            sphere.SetRadius(1.3f);
            sphere.SetCenter({0, 1.0f, 0});
            sphere.SetTrigger(true);
            animals.push_back(&animal);
        }
        for (int i = 0; i < 120; ++i) {
            // The coins weave up to 3 m to each side, from z 15 to 431.5.
            const float x = 3 * std::sin(float(i) * 0.3f), z = 15.0f + float(i) * 3.5f;
            GameObject& coin = scene.CreateObject("coin");
            coin.GetTransform().SetPosition({x, Ground(x, z) + 0.8f, z});
            auto& sphere = coin.AddComponent<SphereCollider>();
            sphere.SetRadius(0.6f);
            sphere.SetTrigger(true);
        }
        rider = &scene.CreateObject("rider");
        rider->SetLayer(8); // off the ground mask, as the game keeps it
        body = &rider->AddComponent<Rigidbody>();
        body->SetMass(10);
        body->SetSleepingAllowed(false);
        body->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
        auto& sled = rider->AddComponent<CapsuleCollider>();
        sled.SetDirection(2);
        sled.SetRadius(0.22f);
        sled.SetHeight(1.8f);
        sled.SetCenter({0, 0.22f, 0});
        GameObject& upper = rider->CreateChild("torso");
        // The torso's collider sits on its own object, so that object needs the layer too, or
        // ground queries could hit the rider.
        upper.SetLayer(8);
        auto& torso = upper.AddComponent<SphereCollider>();
        torso.SetRadius(0.32f);
        torso.SetCenter({0, 0.85f, -0.1f});
        Rigidbody* previous = nullptr;
        // Without the ragdoll the condition fails at once and no bone is made.
        for (int i = 0; ragdoll && i < 11; ++i) {
            GameObject& bone = rider->CreateChild("bone");
            bone.GetTransform().SetLocalPosition({0.1f * float(i % 3), 0.3f + 0.1f * float(i), 0});
            auto& b = bone.AddComponent<Rigidbody>();
            b.SetKinematic(true);
            b.SetSleepingAllowed(false);
            // The first bone has nothing to hang from, so eleven bones give ten joints.
            if (previous) bone.AddComponent<CharacterJoint>().SetConnectedBody(previous);
            previous = &b;
        }
        Reset();
        for (int i = 0; i < 20; ++i) Step(i);
    }
    float Ground(float x, float z) const {
        // z 250 gives tile 2. Points above the top use the first tile and points past the end the
        // last, so the index stays in range.
        const int tile = std::clamp(static_cast<int>(z / Tile), 0, Tiles - 1);
        const Terrain& t = *tiles[static_cast<std::size_t>(tile)];
        // The tile's own y is added because the lower tiles stand below zero.
        return t.Position().y + t.SampleHeight({x, 0, z});
    }
    void Reset() {
        rider->GetTransform().SetPositionAndRotation({0, Ground(0, 10) + 0.3f, 10}, tilt);
        body->SetVelocity(tilt * Vector3(0, 0, 18));
    }
    // One fixed step, the animals walking first as their scripts move them.
    void Step(int frame) {
        for (std::size_t i = 0; i < animals.size(); ++i) {
            Transform& t = animals[i]->GetTransform();
            const Vector3 p = t.Position();
            // Moves an animal at most 2 cm a step, each with its own phase. The sine turns after
            // about 314 frames, so the walk swings over roughly 4 m and comes back.
            const float x = p.x + 0.02f * std::sin(float(frame) * 0.01f + float(i));
            // The height is sampled again at the new x, so the animal stays on the bumps.
            t.SetPosition({x, Ground(x, p.z), p.z});
        }
        world.FixedStep(0.02f);
        // Starts the ride over 20 m before the end of the 480 m track, so the rider doesn't run
        // off the last tile however many iterations are timed.
        if (rider->GetTransform().Position().z > Tile * Tiles - 20) Reset();
    }
};

void RideStep(benchmark::State& state) {
    Ride ride;
    // The constructor has already used frames 0 to 19, so the animals' walk goes on without a
    // jump.
    int frame = 20;
    const AllocationCount allocations;
    for (auto _ : state) ride.Step(frame++);
    allocations.Report(state);
    state.counters["objects"] = ride.world.CollisionObjectCount();
}
BENCHMARK(RideStep)->Unit(benchmark::kMicrosecond);

// The same ride as RideStep plus the bones, so the difference between the two results is the cost
// of eleven kinematic bodies and their joints.
void RideStepWithRagdoll(benchmark::State& state) {
    Ride ride(true);
    int frame = 20;
    const AllocationCount allocations;
    for (auto _ : state) ride.Step(frame++);
    allocations.Report(state);
    state.counters["bodies"] = ride.world.BodyCount();
}
BENCHMARK(RideStepWithRagdoll)->Unit(benchmark::kMicrosecond);

// The queries the ride's scripts make in one fixed step: the ground checker's three spheres, the
// stop probe's sphere cast, the surface ray, the landing rays and an animal's ground snap.
void RideQueries(benchmark::State& state) {
    Ride ride;
    ride.world.FixedStep(0.02f);
    const std::uint32_t ground = Layers::Mask(Layers::Default);
    std::array<Collider*, 1> found{}; // the ground checker keeps one
    std::array<RaycastHit, 4> hits{};
    // Positions are copied once and the world isn't stepped in the loop, so each iteration asks
    // the same questions of the same scene.
    const Vector3 p = ride.rider->GetTransform().Position();
    const Vector3 forward = ride.rider->GetTransform().Forward();
    const Vector3 animal = ride.animals[0]->GetTransform().Position();
    // Adds up the results of the queries, so the compiler can't drop them as unused.
    int touching = 0;
    const AllocationCount allocations;
    for (auto _ : state) {
        // The centres are 0.6 m apart and the radius is 0.3, so the spheres just touch and cover
        // 1.8 m along the rider, the height given to its capsule.
        for (const float along : {-0.6f, 0.0f, 0.6f})
            touching += ride.world.OverlapSphere(p + forward * along + Vector3(0, 0.12f, 0), 0.3f, found, ground,
                                                 QueryTriggerInteraction::Ignore);
        RaycastHit hit;
        touching += ride.world.SphereCast(p + Vector3(0, 0.25f, 0), 0.1f, {0, -1, 0}, hit, 1.5f, ground);
        touching += ride.world.Raycast(p, {0, -1, 0}, hit, 2.0f, ground);
        touching += ride.world.RaycastAll(p, {0, -1, 0}, hits, 1.6f, ground);
        // Starts 1 m above the animal and reaches 1 m below it, so ground slightly higher than its
        // feet is found as well.
        touching += ride.world.Raycast(animal + Vector3(0, 1, 0), {0, -1, 0}, hit, 2, ground, QueryTriggerInteraction::Ignore);
        // The span limits the result to one collider, however many the sphere touches.
        touching += ride.world.OverlapSphere(p, 1.0f, std::span(found).first(1), ground);
        benchmark::DoNotOptimize(touching);
    }
    allocations.Report(state);
}
BENCHMARK(RideQueries)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
