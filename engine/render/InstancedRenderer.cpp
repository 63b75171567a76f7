/*
 * Keeps an instance buffer together with the local box around it, and is registered with the
 * Renderer while enabled.
 */
#include "engine/render/InstancedRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

namespace Engine {

void InstancedRenderer::SetInstances(std::vector<Matrix4> matrices, std::vector<Color> colors) {
    // The box uses the mesh held now, so set the mesh first; a later SetMesh does not update it.
    const Bounds meshBounds = _mesh ? _mesh->GetBounds() : Bounds{};
    _bounds = {};
    for (std::size_t i = 0; i < matrices.size(); ++i) {
        const Bounds b = meshBounds.Transformed(matrices[i]);
        if (i == 0) {
            // The first box replaces the empty one, which would otherwise pull the origin into the
            // bounds.
            _bounds = b;
        } else {
            _bounds.Encapsulate(b.min);
            _bounds.Encapsulate(b.max);
        }
    }
    // A buffer of our own: a shared one is never overwritten behind its other users.
    if (_buffer.use_count() > 1) _buffer = std::make_shared<InstanceBuffer>();
    _buffer->Set(std::move(matrices), std::move(colors));
}

void InstancedRenderer::SetBuffer(InstanceBufferPtr buffer, const Bounds& localBounds) {
    // A null buffer becomes an empty one, because InstanceCount dereferences the pointer
    // unchecked.
    _buffer = buffer ? std::move(buffer) : std::make_shared<InstanceBuffer>();
    _bounds = localBounds;
}

void InstancedRenderer::OnEnable() {
    if (auto* r = GetRuntime().GetSystem<Renderer>()) r->Register(*this);
}
void InstancedRenderer::OnDisable() {
    if (auto* r = GetRuntime().GetSystem<Renderer>()) r->Unregister(*this);
}

} // namespace Engine
