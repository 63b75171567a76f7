/*
 * Collects parts in a flat list linked by parent index, then turns them into one merged mesh or a
 * tree of objects. Parents come before their children in that list, and both outputs lean on it.
 * ModelMatrix climbs the indices until it reaches a root, while BuildHierarchy finds the parent's
 * object already created.
 */
#include "engine/render/ModelComposer.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

#include <stdexcept>

namespace Engine {

int ModelComposer::Add(ModelPart part) {
    // With three parts stored, the next may name 0 to 2 as its parent; 3 would be itself. Any
    // negative index means the root.
    if (part.parent >= static_cast<int>(_parts.size()))
        throw std::invalid_argument("ModelComposer: a part's parent must be added before it");
    _parts.push_back(std::move(part));
    return static_cast<int>(_parts.size() - 1);
}

int ModelComposer::Add(std::string name, MeshPtr mesh, const Vector3& position, const Color& color, const Vector3& scale,
                       const Quaternion& rotation, int parent) {
    return Add(ModelPart{std::move(name), std::move(mesh), position, rotation, scale, color, parent});
}

Matrix4 ModelComposer::ModelMatrix(int index) const {
    Matrix4 m(1);
    // Parents' scale carries to children, as it does for transforms.
    for (int i = index; i >= 0; i = _parts[static_cast<std::size_t>(i)].parent) {
        const auto& p = _parts[static_cast<std::size_t>(i)];
        // Each ancestor multiplies from the left, so a child at x = 1 under a parent at x = 2
        // scaled by 3 lands at 2 + 3 * 1 = 5.
        m = glm::translate(Matrix4(1), p.position) * glm::mat4_cast(p.rotation) * glm::scale(Matrix4(1), p.scale) * m;
    }
    return m;
}

MeshPtr ModelComposer::BuildMesh() const {
    auto mesh = std::make_shared<Mesh>();
    for (std::size_t i = 0; i < _parts.size(); ++i)
        if (_parts[i].mesh) mesh->Append(*_parts[i].mesh, ModelMatrix(static_cast<int>(i)), _parts[i].color);
    mesh->Apply();
    return mesh;
}

std::vector<GameObject*> ModelComposer::BuildHierarchy(GameObject& root, const MaterialPtr& material) const {
    std::vector<GameObject*> objects;
    for (const auto& p : _parts) {
        GameObject& parent = p.parent < 0 ? root : *objects[static_cast<std::size_t>(p.parent)];
        GameObject& o = parent.CreateChild(p.name);
        auto& t = o.GetTransform();
        t.SetLocalPosition(p.position);
        t.SetLocalRotation(p.rotation);
        t.SetLocalScale(p.scale);
        if (p.mesh) {
            auto& r = o.AddComponent<MeshRenderer>(p.mesh, material);
            // GetMaterial copies the shared material first, so this colour stays on this part.
            r.GetMaterial().SetColor(p.color);
        }
        objects.push_back(&o);
    }
    return objects;
}

} // namespace Engine
