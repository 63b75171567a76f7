/*
 * Builds box colliders for a prop, from hand-placed overrides if there are some and otherwise by
 * fitting its mesh, and can switch the prop's mesh collider off in exchange. Both sources deliver
 * world-space boxes, so GenerateBoxes places them in the same way. The results hang under a
 * scene-wide container and are found again purely by name, which makes GeneratedRootName the link
 * between generating, finding and resetting. If no box comes out, the mesh collider is left on.
 */
#include "game/world/colliders/MeshToBoxColliderGenerator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"

namespace Frostmere {
namespace {

// Walks up to the scene root and puts each parent's name in front, giving for example
// "Level/Props/Crate".
std::string PathOf(const Engine::GameObject& object) {
    std::string path = object.Name();
    for (const Engine::GameObject* p = object.Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
    return path;
}

} // namespace

// Without a stable id the name follows the hierarchy, so renaming or reparenting the prop means
// boxes generated earlier are no longer found.
std::string MeshToBoxColliderGenerator::GeneratedRootName() const {
    return "GeneratedBoxColliders_" + (_stableId.empty() ? PathOf(GetGameObject()) : _stableId);
}

MeshBoxFitSettings MeshToBoxColliderGenerator::BuildSettings() const {
    // Positional initialization: the order must match the fields of MeshBoxFitSettings, since two
    // swapped floats would still compile.
    return {_padding, _minBoxExtent, _normalDotThreshold, _faceThickness, _fitTop, _fitLeft, _fitRight};
}

Engine::GameObject* MeshToBoxColliderGenerator::FindSharedContainer(Engine::Scene& scene) {
    for (const auto& root : scene.RootObjects())
        if (root->Name() == SharedContainerName) return root.get();
    return nullptr;
}

Engine::GameObject& MeshToBoxColliderGenerator::GetOrCreateSharedContainer(Engine::Scene& scene) {
    if (auto* found = FindSharedContainer(scene)) return *found;
    return scene.CreateObject(SharedContainerName);
}

Engine::GameObject* MeshToBoxColliderGenerator::FindGeneratedRoot() const {
    auto* container = FindSharedContainer(GetGameObject().GetScene());
    if (!container) return nullptr;
    const std::string name = GeneratedRootName();
    for (const auto& child : container->Children())
        if (child->Name() == name) return child.get();
    return nullptr;
}

void MeshToBoxColliderGenerator::OnEnable() {
    // Once, when the prop first wakes (after the prop's own mesh is built).
    if (_created) return;
    _created = true;
    // A root already present under this name is kept as it is, and the mesh collider is then not
    // touched either.
    if (!FindGeneratedRoot()) GenerateBoxes(true);
}

void MeshToBoxColliderGenerator::ResetGenerated() {
    if (auto* root = FindGeneratedRoot()) {
        // Renamed at once, so a generation in the same frame never finds the dying one.
        root->SetName(root->Name() + "~");
        Engine::Destroy(*root);
    }
    // Back on before anything new is generated, so a failed fit leaves the prop with its mesh
    // collision.
    if (auto* mesh = GetGameObject().GetComponent<Engine::MeshCollider>()) mesh->SetEnabled(true);
}

std::vector<BoxSpec> MeshToBoxColliderGenerator::FromOverrides() const {
    std::vector<BoxSpec> boxes;
    const auto& t = GetTransform();
    for (const auto& o : _boxOverrides)
        boxes.emplace_back(t.TransformPoint(o.Center), t.Rotation() * Engine::Math::EulerDegrees(o.EulerAngles), o.Size);
    return boxes;
}

std::vector<BoxSpec> MeshToBoxColliderGenerator::FromMeshFit() const {
    const std::string& name = GetGameObject().Name();
    auto* renderer = GetGameObject().GetComponentInChildren<Engine::MeshRenderer>(true);
    const Engine::Mesh* mesh = renderer && renderer->GetMesh() ? renderer->GetMesh().get() : nullptr;
    if (!mesh || mesh->positions.empty()) {
        Engine::Log::Warning("{}: mesh is missing or not readable, cannot generate box colliders.", name);
        return {};
    }
    if (mesh->normals.size() != mesh->positions.size()) {
        Engine::Log::Warning("{}: mesh has no normals, cannot generate box colliders.", name);
        return {};
    }
    // The renderer may sit on a child, so its own transform, not the prop's, takes the mesh to
    // world space.
    const Engine::Matrix4 m = renderer->GetTransform().LocalToWorld();
    // The inverse transpose keeps normals perpendicular under uneven scale. With x doubled, the
    // normal direction (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the stretched edge
    // (2, -1, 0).
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    std::vector<Engine::Vector3> vertices, normals;
    vertices.reserve(mesh->positions.size());
    normals.reserve(mesh->normals.size());
    for (const auto& p : mesh->positions) vertices.emplace_back(m * Engine::Vector4(p, 1));
    for (const auto& n : mesh->normals) {
        const Engine::Vector3 w = nm * n;
        const float len = glm::length(w);
        // A collapsed normal is stored as zero rather than left out, because Fit needs both arrays
        // to match index by index.
        normals.push_back(len > 1e-5f ? w / len : Engine::Vector3(0));
    }
    return MeshBoxFitter::Fit(vertices, normals, BuildSettings());
}

void MeshToBoxColliderGenerator::GenerateBoxes(bool disable) {
    // Must come before the new root is created, as both carry the same name.
    ResetGenerated();
    const std::vector<BoxSpec> boxes = _boxOverrides.empty() ? FromMeshFit() : FromOverrides();
    auto& object = GetGameObject();
    if (boxes.empty()) {
        Engine::Log::Warning("{}: no box colliders could be fitted; the mesh collider stays enabled.", object.Name());
        return;
    }
    auto* meshCollider = object.GetComponent<Engine::MeshCollider>();
    // An assigned material wins; otherwise the boxes inherit the mesh collider's, and with neither
    // they keep their default.
    auto material = _physicsMaterial ? _physicsMaterial : (meshCollider ? meshCollider->SharedMaterial() : nullptr);
    auto& container = GetOrCreateSharedContainer(object.GetScene());
    auto& root = container.CreateChild(GeneratedRootName());
    root.SetLayer(object.Layer());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        auto& box = root.CreateChild("GeneratedBox_" + std::to_string(i));
        box.SetLayer(object.Layer());
        box.GetTransform().SetPositionAndRotation(boxes[i].Center, boxes[i].Rotation);
        auto& collider = box.AddComponent<Engine::BoxCollider>();
        collider.SetSize(boxes[i].Size);
        if (material) collider.SetSharedMaterial(material);
    }
    // Done last, once the boxes exist. With disable false, both kinds of collider stay active.
    if (disable && meshCollider) meshCollider->SetEnabled(false);
}

} // namespace Frostmere
