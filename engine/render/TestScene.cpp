/*
 * Fills the given scene with settings, light, camera, terrain, props, a sled, instanced trees and
 * snow. HillHeight is the one source of the ground's shape: it is sampled into the terrain's
 * heights, and GroundAt uses it to place the camera and whatever stands on the hill. A change to
 * the formula therefore moves them all together.
 */
#include "engine/render/TestScene.h"

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/InstancedRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelComposer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TerrainRenderer.h"

#include <algorithm>

namespace Engine {
namespace {

constexpr float TerrainWidth = 400;
constexpr float TerrainLength = 600;
constexpr float TerrainHeight = 60;
// Centres the terrain on x = 0, from -200 to 200, and starts it 40 units behind z = 0. The lowered
// y puts the highest possible ground at world height 0.
const Vector3 TerrainOrigin{-TerrainWidth / 2, -TerrainHeight, -40};

// A hill falling away from the camera with a few rolls across it, 0…1.
float HillHeight(float u, float v) {
    // The slope term runs from 0.95 at v = 0 to 0.05 at v = 1, and the rolls add or take at most
    // 0.05. The clamp thus matters only for rounding and for points off the terrain.
    const float slope = 1.0f - v;
    const float rolls = 0.03f * std::sin(u * 18.0f) * std::cos(v * 11.0f) + 0.02f * std::sin(v * 31.0f + u * 5.0f);
    return std::clamp(slope * 0.9f + 0.05f + rolls, 0.0f, 1.0f);
}

// Undoes the terrain's placement to get u and v: (0, 0) gives u = 0.5 and v = 40 / 600. It reads
// the formula and not the mesh, so between samples the drawn triangles can lie a little above or
// below, more so at a low terrainResolution.
Vector3 GroundAt(float x, float z) {
    const float u = (x - TerrainOrigin.x) / TerrainWidth, v = (z - TerrainOrigin.z) / TerrainLength;
    return {x, TerrainOrigin.y + HillHeight(u, v) * TerrainHeight, z};
}

} // namespace

Camera& BuildRenderTestScene(Scene& scene, const TestSceneOptions& options) {
    const Color sky{0.42f, 0.62f, 0.90f, 1};
    const Color fog{0.78f, 0.74f, 0.86f, 1};

    auto& settingsObject = scene.CreateObject("RenderSettings");
    auto& settings = settingsObject.AddComponent<RenderSettings>();
    settings.settings.fog.enabled = true;
    settings.settings.fog.mode = FogMode::ExponentialSquared;
    settings.settings.fog.color = fog;
    settings.settings.fog.density = 0.006f;
    settings.settings.ambientColor = {0.35f, 0.38f, 0.45f, 1};

    auto& sun = scene.CreateObject("Sun");
    sun.GetTransform().SetRotation(Math::EulerDegrees({50, 30, 0}));
    sun.AddComponent<Light>().intensity = 0.75f;

    auto& cameraObject = scene.CreateObject("Main Camera");
    // The ground height is taken at z = 0, then the eye moves six up and six back from there.
    const Vector3 eye = GroundAt(0, 0) + Vector3(0, 6, -6);
    cameraObject.GetTransform().SetPosition(eye);
    cameraObject.GetTransform().SetRotation(Math::EulerDegrees({14, 0, 0}));
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.backgroundColor = sky;
    // By the usual exponential-squared formula, density 0.006 leaves exp(-9), about 0.0001, of a
    // surface's own colour at 500, so terrain cut by the far plane is already almost pure fog
    // colour.
    camera.farClipPlane = 500;
    camera.fieldOfView = 60;

    // Terrain: snow with rock on the steeper rolls and packed tracks down the middle.
    TerrainMeshData data;
    // The sampling below divides by n - 1, and BuildTerrainMesh takes nothing smaller than 2.
    const int n = std::max(options.terrainResolution, 2);
    data.resolution = n;
    data.size = {TerrainWidth, TerrainHeight, TerrainLength};
    data.heights.resize(static_cast<std::size_t>(n) * n);
    data.alphamapResolution = 64;
    data.alphamap.resize(64 * 64 * 4);
    // Dividing by n - 1 makes the last sample land exactly on 1, matching the u and v that
    // GroundAt derives from a position.
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            data.heights[static_cast<std::size_t>(z) * n + x] = HillHeight(static_cast<float>(x) / (n - 1),
                                                                           static_cast<float>(z) / (n - 1));
    for (int z = 0; z < 64; ++z)
        for (int x = 0; x < 64; ++x) {
            const float u = x / 63.0f, v = z / 63.0f;
            // Peaks at the middle and reaches 0 at 0.04 to either side, 16 units on a width of
            // 400. No texel sits at exactly 0.5; the nearest, 31 and 32, get about 0.80.
            const float track = std::max(0.0f, 1.0f - std::abs(u - 0.5f) * 25.0f);
            // The product is the larger roll of HillHeight, so rock shows near its crests. Only
            // values above 0.6 count, which limits the weight stored below to 0.32.
            const float rock = std::clamp(std::sin(u * 18.0f) * std::cos(v * 11.0f) - 0.6f, 0.0f, 1.0f);
            float* w = &data.alphamap[(static_cast<std::size_t>(z) * 64 + x) * 4];
            // Snow takes what track and rock leave, so the weights of a texel add up to 1.
            w[0] = 1.0f - track - rock * 0.8f;
            w[1] = track;
            w[2] = rock * 0.8f;
            w[3] = 0;
        }
    data.layers[0].color = {0.84f, 0.88f, 1.0f, 1};
    data.layers[1].color = {0.78f, 0.82f, 0.90f, 1};
    data.layers[2].color = {0.45f, 0.44f, 0.47f, 1};
    data.layers[3].color = {0.40f, 0.55f, 0.30f, 1};
    auto& terrainObject = scene.CreateObject("Terrain");
    // The mesh has its origin at a corner, so the object must sit at TerrainOrigin for GroundAt to
    // agree with it.
    terrainObject.GetTransform().SetPosition(TerrainOrigin);
    terrainObject.AddComponent<TerrainRenderer>().SetData(data);

    // Lit props close to the camera, and a sled made of primitives.
    auto lit = std::make_shared<Material>(ShaderKind::Lit);
    // In offset, x and z are world positions, while y is a lift above the ground there: half the
    // shape's height, such as 1.5 for the cone of 3.
    const struct {
        MeshPtr mesh;
        Vector3 offset;
        Color color;
    } props[] = {
        {Primitives::Box({2, 2, 2}), {-6, 1, 14}, {0.85f, 0.25f, 0.2f, 1}},
        {Primitives::Sphere(1.2f), {5, 1.2f, 16}, {0.2f, 0.5f, 0.9f, 1}},
        {Primitives::Capsule(0.6f, 2.4f), {-2, 1.2f, 22}, {0.95f, 0.8f, 0.2f, 1}},
        {Primitives::Cylinder(0.8f, 2), {8, 1, 26}, {0.3f, 0.8f, 0.4f, 1}},
        {Primitives::Cone(1.2f, 3), {-9, 1.5f, 30}, {0.15f, 0.45f, 0.25f, 1}},
    };
    for (const auto& p : props) {
        auto& o = scene.CreateObject("Prop");
        o.GetTransform().SetPosition(GroundAt(p.offset.x, p.offset.z) + Vector3(0, p.offset.y, 0));
        auto& r = o.AddComponent<MeshRenderer>(p.mesh, lit);
        r.GetMaterial().SetColor(p.color);
    }
    // Part offsets are measured from the ground: a runner 0.1 high centred at 0.05 has its
    // underside at 0, so the sled can be placed straight at GroundAt.
    ModelComposer sled;
    sled.Add("Deck", Primitives::Box({1.2f, 0.15f, 2.6f}), {0, 0.35f, 0}, {0.8f, 0.15f, 0.15f, 1});
    sled.Add("RunnerLeft", Primitives::Box({0.1f, 0.1f, 2.8f}), {-0.5f, 0.05f, 0}, {0.2f, 0.2f, 0.22f, 1});
    sled.Add("RunnerRight", Primitives::Box({0.1f, 0.1f, 2.8f}), {0.5f, 0.05f, 0}, {0.2f, 0.2f, 0.22f, 1});
    sled.Add("Nose", Primitives::Cylinder(0.08f, 1.2f, 12), {0, 0.3f, 1.35f}, {0.2f, 0.2f, 0.22f, 1}, Vector3(1),
             Math::EulerDegrees({0, 0, 90}));
    auto& sledObject = scene.CreateObject("Sled");
    sledObject.GetTransform().SetPosition(GroundAt(0, 10));
    sledObject.AddComponent<MeshRenderer>(sled.BuildMesh(), std::make_shared<Material>(ShaderKind::Lit));

    // The prop field: small trees in one instanced draw.
    auto& field = scene.CreateObject("PropField");
    auto& instanced = field.AddComponent<InstancedRenderer>(Primitives::Cone(0.5f, 1.6f, 8),
                                                            std::make_shared<Material>(ShaderKind::Instanced));
    // The fixed seed repeats the same field on each run. An extra draw inside the loop, or a new
    // order of draws, would change the trees that follow.
    Random random(7);
    std::vector<Matrix4> matrices;
    std::vector<Color> colours;
    matrices.reserve(static_cast<std::size_t>(options.instancedProps));
    for (int i = 0; i < options.instancedProps; ++i) {
        float x = random.Range(-TerrainWidth * 0.48f, TerrainWidth * 0.48f);
        // Moves x outward instead of drawing again: 3 becomes 15 and -3 becomes -15. No tree
        // centre ends up closer than 12 to the middle.
        if (std::abs(x) < 12) x += x < 0 ? -12 : 12;  // keep the run clear
        const float z = random.Range(5.0f, TerrainLength * 0.9f);
        const float s = random.Range(0.7f, 1.6f);
        // The scale applies before the translation, so it does not stretch the position. The lift
        // is half the cone's height of 1.6 times s, which keeps the base on the ground at each
        // size.
        matrices.push_back(glm::translate(Matrix4(1), GroundAt(x, z) + Vector3(0, 0.8f * s, 0)) *
                           glm::scale(Matrix4(1), Vector3(s)));
        colours.push_back({0.12f, random.Range(0.3f, 0.5f), 0.2f, 1});
    }
    instanced.SetInstances(std::move(matrices), std::move(colours));

    // Falling snow around the camera.
    auto& snowObject = cameraObject.CreateChild("Snow");
    // As a child of the camera the emitter travels with the view, above and ahead of it.
    snowObject.GetTransform().SetLocalPosition({0, 6, 12});
    snowObject.GetTransform().SetLocalRotation(Math::EulerDegrees({180, 0, 0}));
    auto& snow = snowObject.AddComponent<ParticleSystem>();
    // In world space, flakes already falling stay on their course when the camera moves, instead
    // of being dragged along.
    snow.main.simulationSpace = SimulationSpace::World;
    snow.main.startLifetime = {2.5f, 4};
    snow.main.startSpeed = {1, 2};
    snow.main.startSize = {0.08f, 0.18f};
    snow.main.startColor = Color(1, 1, 1, 0.9f);
    snow.shape.radius = 12;
    snow.shape.angle = 10;
    snow.emission.rateOverTime = 150;
    // Comes after the settings above, since it runs the system with them; the snow is then already
    // falling in the first frame.
    snow.Simulate(3, true);
    return camera;
}

} // namespace Engine
