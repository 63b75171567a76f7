#pragma once
// Draws a mesh with a material at its object's transform (or the pose source's pose).
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace Engine {

class MeshRenderer final : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshPtr mesh, MaterialPtr material) : _mesh(std::move(mesh)), _material(std::move(material)) {}

    const MeshPtr& GetMesh() const { return _mesh; }
    void SetMesh(MeshPtr mesh) { _mesh = std::move(mesh); }
    // The shared material, as assigned.
    const MaterialPtr& SharedMaterial() const { return _material; }
    void SetSharedMaterial(MaterialPtr material) {
        _material = std::move(material);
        _ownsMaterial = false;
    }
    // This renderer's own copy, made on first use, so changes stay on this renderer.
    Material& GetMaterial();

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "MeshRenderer"; }

private:
    MeshPtr _mesh;
    MaterialPtr _material;
    bool _ownsMaterial = false;
};

} // namespace Engine
