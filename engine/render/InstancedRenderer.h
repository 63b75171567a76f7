#pragma once
// Draws one mesh many times in a single call (prop fields, grass). Instance matrices are in
// the object's local space. Indirect arguments let a producer (a streaming or culling job)
// pick which run of the instance buffer is drawn without rebuilding it.
#include "engine/core/Component.h"
#include "engine/render/InstanceBuffer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <optional>
#include <vector>

namespace Engine {

class InstancedRenderer final : public Component {
public:
    InstancedRenderer() = default;
    InstancedRenderer(MeshPtr mesh, MaterialPtr material) : _mesh(std::move(mesh)), _material(std::move(material)) {}

    const MeshPtr& GetMesh() const { return _mesh; }
    void SetMesh(MeshPtr mesh) { _mesh = std::move(mesh); }
    const MaterialPtr& GetMaterial() const { return _material; }
    void SetMaterial(MaterialPtr material) { _material = std::move(material); }

    // Colours are optional (white); a shorter colour list is padded with white.
    void SetInstances(std::vector<Matrix4> matrices, std::vector<Color> colors = {});
    // Draws from a buffer filled elsewhere (possibly shared); localBounds must cover it.
    void SetBuffer(InstanceBufferPtr buffer, const Bounds& localBounds);
    const InstanceBufferPtr& Buffer() const { return _buffer; }
    std::size_t InstanceCount() const { return _buffer->Count(); }
    // Local-space box around every instance.
    const Bounds& LocalBounds() const { return _bounds; }

    // With indirect arguments, draws that run of the buffer instead of all of it.
    void SetIndirectArgs(std::optional<IndirectDrawArgs> args) { _indirect = args; }
    const std::optional<IndirectDrawArgs>& IndirectArgs() const { return _indirect; }

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "InstancedRenderer"; }

private:
    MeshPtr _mesh;
    MaterialPtr _material;
    InstanceBufferPtr _buffer = std::make_shared<InstanceBuffer>();
    Bounds _bounds;
    std::optional<IndirectDrawArgs> _indirect;
};

} // namespace Engine
