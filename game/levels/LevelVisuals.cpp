/*
 * Turns the plain values of a level scene into renderers and lights. Props take their mesh from a
 * primitive, a shared composed shape or the collider beside them, while a field draws one composed
 * shape at many places. The terrain, prop and field components build once: a missing mesh or
 * missing terrain data leaves them unbuilt, so a later enable tries again.
 */
#include "game/levels/LevelVisuals.h"

#include "engine/core/GameObject.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/InstancedRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelComposer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/terrain/Terrain.h"

#include <map>

namespace Frostmere::Runtime::Features::Levels {
namespace {

using Engine::Color;
using Engine::MeshPtr;
using Engine::Vector3;
namespace Primitives = Engine::Primitives;

MeshPtr ComposedMesh(const std::string& shape) {
    Engine::ModelComposer model;
    if (shape == "tree") {
        model.Add("Trunk", Primitives::Cylinder(0.18f, 1.0f, 8), {0, 0.5f, 0}, {0.36f, 0.25f, 0.17f, 1});
        // The tiers overlap so that no gap shows: this cone spans y 0.8 to 3.0 and the next one
        // starts at 1.95.
        model.Add("Low", Primitives::Cone(1.3f, 2.2f, 10), {0, 1.9f, 0}, {0.13f, 0.33f, 0.22f, 1});
        model.Add("Mid", Primitives::Cone(1.0f, 1.9f, 10), {0, 2.9f, 0}, {0.15f, 0.38f, 0.25f, 1});
        model.Add("Top", Primitives::Cone(0.65f, 1.5f, 10), {0, 3.8f, 0}, {0.90f, 0.94f, 0.98f, 1});
    } else if (shape == "rock") {
        model.Add("Rock", Primitives::Sphere(0.8f, 8, 6), {0, 0.25f, 0}, {0.48f, 0.47f, 0.50f, 1}, {1.3f, 0.7f, 1.0f});
        model.Add("Cap", Primitives::Sphere(0.55f, 8, 6), {0.1f, 0.6f, 0}, {0.92f, 0.95f, 1.0f, 1}, {1.2f, 0.35f, 0.9f});
    } else if (shape == "mountain") {
        model.Add("Rock", Primitives::Cone(1.0f, 1.4f, 9), {0, 0.7f, 0}, {0.55f, 0.58f, 0.66f, 1});
        model.Add("Snow", Primitives::Cone(0.52f, 0.74f, 9), {0, 1.03f, 0}, {0.95f, 0.97f, 1.0f, 1});
    } else if (shape == "gift") {
        model.Add("Box", Primitives::Box({1, 1, 1}), {0, 0.5f, 0}, {0.85f, 0.18f, 0.20f, 1});
        // The ribbons are 1.04 wide around a box of 1, so they stand out by 0.02 on each side and
        // do not flicker against its faces.
        model.Add("RibbonX", Primitives::Box({1.04f, 1.04f, 0.18f}), {0, 0.5f, 0}, {0.98f, 0.85f, 0.25f, 1});
        model.Add("RibbonZ", Primitives::Box({0.18f, 1.04f, 1.04f}), {0, 0.5f, 0}, {0.98f, 0.85f, 0.25f, 1});
    } else if (shape == "coin") {
        // A quarter turn about x makes the flat faces look along z instead of up.
        model.Add("Coin", Primitives::Cylinder(0.4f, 0.08f, 16), {0, 0, 0}, {1.0f, 0.80f, 0.20f, 1}, Vector3(1),
                  Engine::Math::EulerDegrees({90, 0, 0}));
    } else if (shape == "booster") {
        const auto upright = Engine::Math::EulerDegrees({90, 0, 0});
        model.Add("Tube", Primitives::Cylinder(0.2f, 0.7f, 12), {0, 0, 0}, {0.85f, 0.85f, 0.90f, 1}, Vector3(1), upright);
        // The tube ends at z 0.35 and the nose, 0.35 long around 0.52, begins at 0.345, so the two
        // meet without a gap.
        model.Add("Nose", Primitives::Cone(0.2f, 0.35f, 12), {0, 0, 0.52f}, {0.90f, 0.15f, 0.10f, 1}, Vector3(1), upright);
    } else if (shape == "magnet") {
        model.Add("Left", Primitives::Box({0.18f, 0.6f, 0.18f}), {-0.25f, 0, 0}, {0.85f, 0.10f, 0.10f, 1});
        model.Add("Right", Primitives::Box({0.18f, 0.6f, 0.18f}), {0.25f, 0, 0}, {0.20f, 0.30f, 0.90f, 1});
        model.Add("Bridge", Primitives::Box({0.68f, 0.18f, 0.18f}), {0, 0.3f, 0}, {0.60f, 0.60f, 0.60f, 1});
    } else if (shape == "flag") {
        model.Add("Pole", Primitives::Cylinder(0.06f, 3.0f, 8), {0, 1.5f, 0}, {0.85f, 0.85f, 0.88f, 1});
        // Centred half its width from the pole, the cloth hangs to one side, from x 0 to 1.
        model.Add("Cloth", Primitives::Box({1.0f, 0.6f, 0.04f}), {0.5f, 2.6f, 0}, {0.92f, 0.20f, 0.22f, 1});
    } else if (shape == "arch") {
        model.Add("Left", Primitives::Box({0.6f, 5, 0.6f}), {-1, 2.5f, 0}, {0.90f, 0.20f, 0.22f, 1});
        model.Add("Right", Primitives::Box({0.6f, 5, 0.6f}), {1, 2.5f, 0}, {0.90f, 0.20f, 0.22f, 1});
        // The legs reach x -1.3 and 1.3, which the top's width of 2.6 matches, and leave an
        // opening of 1.4.
        model.Add("Top", Primitives::Box({2.6f, 0.9f, 0.6f}), {0, 5.2f, 0}, {0.96f, 0.96f, 0.98f, 1});
    } else {
        return nullptr;
    }
    return model.BuildMesh();
}

// Composed meshes are shared by every prop of the same shape.
MeshPtr SharedComposed(const std::string& shape) {
    // Weak pointers let a mesh go with its last user, and the next request builds it again. There
    // is no lock, so calls must come from one thread.
    static std::map<std::string, std::weak_ptr<Engine::Mesh>> cache;
    if (auto mesh = cache[shape].lock()) return mesh;
    auto mesh = ComposedMesh(shape);
    cache[shape] = mesh;
    return mesh;
}

// Builds the size into the mesh for plain primitives, where size.x is the diameter of the round
// ones: 2 gives radius 1. For other names it sets `scaled`, telling the caller to apply the size
// itself.
MeshPtr PrimitiveMesh(const std::string& shape, const Vector3& size, bool& scaled) {
    scaled = false;
    if (shape == "box") return Primitives::Box(size);
    if (shape == "sphere") return Primitives::Sphere(size.x * 0.5f, 16, 12);
    if (shape == "cylinder") return Primitives::Cylinder(size.x * 0.5f, size.y, 16);
    if (shape == "cone") return Primitives::Cone(size.x * 0.5f, size.y, 16);
    if (shape == "capsule") return Primitives::Capsule(size.x * 0.5f, size.y, 16, 6);
    if (shape == "plane") return Primitives::Plane(size.x, size.z, 1);
    scaled = true;
    return SharedComposed(shape);
}

} // namespace

void LevelTerrainView::OnEnable() {
    if (_built) return;
    auto* terrain = GetGameObject().GetComponent<Engine::Terrain>();
    // Leaving here keeps the terrain's own drawing on, since that is switched off only after the
    // splat renderer has its data.
    if (!terrain || !terrain->Data() || !terrain->Data()->Heights()) return;
    const auto& data = *terrain->Data();
    Engine::TerrainMeshData mesh;
    mesh.heights = *data.Heights();
    mesh.resolution = data.HeightmapResolution();
    mesh.size = data.Size();
    mesh.alphamap = data.Alphamap();
    mesh.alphamapResolution = data.AlphamapResolution();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        mesh.layers[i].color = layers[i].color;
        mesh.layers[i].tileSize = layers[i].tileSize;
    }
    // A renderer already on the object is reused, so there are never two from this component.
    auto* renderer = GetGameObject().GetComponent<Engine::TerrainRenderer>();
    if (!renderer) renderer = &GetGameObject().AddComponent<Engine::TerrainRenderer>();
    renderer->SetData(mesh);
    // The splat renderer draws this terrain now.
    terrain->SetDrawsItself(false);
    _built = true;
}

// The triangles of the mesh collider beside a prop, so a ramp looks exactly like what the sled rides.
static MeshPtr ColliderMesh(const Engine::GameObject& object) {
    const auto* collider = object.GetComponent<Engine::MeshCollider>();
    if (!collider || !collider->Mesh() || !collider->Mesh()->Problem().empty()) return nullptr;
    auto mesh = std::make_shared<Engine::Mesh>();
    const auto& source = *collider->Mesh();
    // Unshared corners, so the walls and the top keep their own normals.
    for (std::uint32_t index : source.indices) {
        // The index is the count before the push, so the two lines must stay in this order. A quad
        // with 4 vertices and 6 indices becomes 6 corners, numbered 0 to 5.
        mesh->indices.push_back(static_cast<std::uint32_t>(mesh->positions.size()));
        mesh->positions.push_back(source.vertices[index]);
    }
    mesh->RecalculateNormals();
    mesh->Apply();
    return mesh;
}

// The size has no effect on a "collider" prop, whose triangles are taken as they are.
void LevelProp::OnEnable() {
    if (_built) return;
    bool scaled = false;
    auto mesh = shape == "collider" ? ColliderMesh(GetGameObject()) : PrimitiveMesh(shape, size, scaled);
    if (!mesh) return;
    Engine::GameObject& object = GetGameObject();
    // Plain primitives are drawn on the object itself, unscaled, because their size is already in
    // the mesh and would otherwise count twice.
    Engine::GameObject* target = &object;
    if (scaled) {
        // Composed props keep their proportions; the size scales a child holding the mesh.
        target = &object.CreateChild("Mesh");
        // Scaling the child leaves the object's own scale alone, and with it whatever else sits
        // there.
        target->GetTransform().SetLocalScale(size);
    }
    auto& renderer = target->AddComponent<Engine::MeshRenderer>(mesh,
                                                                std::make_shared<Engine::Material>(Engine::ShaderKind::Lit));
    // The mesh may be shared but the material is new for each prop, so the colour stays with this
    // one.
    renderer.GetMaterial().SetColor(color);
    _built = true;
}

void LevelPropField::OnEnable() {
    if (_built) return;
    // Fields accept composed shapes only; a name such as "box" gives no mesh and nothing is drawn.
    auto mesh = SharedComposed(shape);
    if (!mesh) return;
    std::vector<Engine::Matrix4> matrices;
    std::vector<Color> colours;
    matrices.reserve(instances.size());
    for (const auto& i : instances) {
        // Applied from right to left: scale, yaw, then position. For the instance 10, 0, 5 with
        // scale 2 and yaw 90, the point (1, 0, 0) becomes (2, 0, 0), then (0, 0, -2), and lands at
        // (10, 0, 3).
        matrices.push_back(glm::translate(Engine::Matrix4(1), Vector3(i[0], i[1], i[2])) *
                           glm::rotate(Engine::Matrix4(1), glm::radians(i[4]), Vector3(0, 1, 0)) *
                           glm::scale(Engine::Matrix4(1), Vector3(i[3])));
        // One colour per matrix keeps the two lists the same length.
        colours.push_back(color);
    }
    auto& renderer = GetGameObject().AddComponent<Engine::InstancedRenderer>(
        mesh, std::make_shared<Engine::Material>(Engine::ShaderKind::Instanced));
    renderer.SetInstances(std::move(matrices), std::move(colours));
    _built = true;
}

void LevelLighting::Awake() {
    auto& settings = GetGameObject().AddComponent<Engine::RenderSettings>();
    settings.settings.ambientColor = ambient;
    // A density of 0 turns the fog off.
    settings.settings.fog.enabled = fogDensity > 0;
    // This mode fades with the square of density times distance: at 0.004 and 250 units the
    // product is 1, leaving about 37% of an object's own colour.
    settings.settings.fog.mode = Engine::FogMode::ExponentialSquared;
    settings.settings.fog.color = fogColor;
    settings.settings.fog.density = fogDensity;
    // The sun gets its own child so that turning it does not turn the object holding the settings.
    auto& sun = GetGameObject().CreateChild("Sun");
    sun.GetTransform().SetRotation(Engine::Math::EulerDegrees(sunEuler));
    auto& light = sun.AddComponent<Engine::Light>();
    light.intensity = sunIntensity;
    light.color = sunColor;
}

} // namespace Frostmere::Runtime::Features::Levels
