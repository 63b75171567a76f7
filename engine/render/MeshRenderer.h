#pragma once
// Draws a mesh with a material at its object's transform (or the pose source's pose).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <vector>

namespace Engine {

// The bones a skinned mesh follows: each bone's object and the inverse of its pose, relative
// to the renderer, in which the mesh was modelled. The palette is taken at draw time, after
// animation, IK and physics have moved the bones.
struct SkinBones {
    std::vector<Ref<GameObject>> bones;
    std::vector<Matrix4> inverseBind;
    static constexpr std::size_t MaxBones = 32;
};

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

    // Turns the renderer into a skinned one (null for rigid again).
    void SetSkin(std::shared_ptr<const SkinBones> skin) { _skin = std::move(skin); }
    const std::shared_ptr<const SkinBones>& Skin() const { return _skin; }
    // The bone palette of this frame: mesh space → renderer space for each bone. Gone bones keep
    // their bind pose.
    void BonePalette(std::vector<Matrix4>& out) const;

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "MeshRenderer"; }

    // The renderer's world box of the mesh, kept while neither the transform nor the mesh changes.
    struct WorldBounds {
        bool valid = false;
        std::uint32_t transformVersion = 0;
        std::uint64_t meshId = 0;
        std::uint32_t meshVersion = 0;
        Bounds bounds;
    };
    WorldBounds& CachedWorldBounds() const { return _worldBounds; }

private:
    MeshPtr _mesh;
    MaterialPtr _material;
    bool _ownsMaterial = false;
    std::shared_ptr<const SkinBones> _skin;
    mutable WorldBounds _worldBounds;
};

} // namespace Engine
