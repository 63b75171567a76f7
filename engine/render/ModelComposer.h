#pragma once
// Builds models out of primitive parts: each part a mesh with a local pose, scale and colour.
// Merged into one mesh (one draw, for props and sleds) or spawned as a hierarchy of objects
// (for riders, whose parts are bones that animation moves).
#include "engine/core/Fwd.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <string>
#include <vector>

namespace Engine {

struct ModelPart {
    std::string name;
    MeshPtr mesh;
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1};
    Color color;
    // Index of the part this one hangs from in a hierarchy; -1 for the model's root.
    int parent = -1;
};

class ModelComposer {
public:
    // Returns the part's index, for later parts' parent.
    int Add(ModelPart part);
    int Add(std::string name, MeshPtr mesh, const Vector3& position, const Color& color, const Vector3& scale = Vector3(1),
            const Quaternion& rotation = Quaternion(1, 0, 0, 0), int parent = -1);
    const std::vector<ModelPart>& Parts() const { return _parts; }

    // Every part in the model's space, colours baked into the vertices.
    MeshPtr BuildMesh() const;
    // One child object a part under root, each with a MeshRenderer using material; returns
    // the objects in part order.
    std::vector<GameObject*> BuildHierarchy(GameObject& root, const MaterialPtr& material) const;

private:
    Matrix4 ModelMatrix(int index) const;
    std::vector<ModelPart> _parts;
};

} // namespace Engine
