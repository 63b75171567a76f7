#include "engine/render/InstancedRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

namespace Engine {

void InstancedRenderer::SetInstances(std::vector<Matrix4> matrices, std::vector<Color> colors) {
    _matrices = std::move(matrices);
    _colors = std::move(colors);
    _colors.resize(_matrices.size(), Color());
    const Bounds meshBounds = _mesh ? _mesh->GetBounds() : Bounds{};
    _bounds = {};
    for (std::size_t i = 0; i < _matrices.size(); ++i) {
        const Bounds b = meshBounds.Transformed(_matrices[i]);
        if (i == 0) {
            _bounds = b;
        } else {
            _bounds.Encapsulate(b.min);
            _bounds.Encapsulate(b.max);
        }
    }
    ++_version;
}

void InstancedRenderer::OnEnable() {
    if (auto* r = GetRuntime().GetSystem<Renderer>()) r->Register(*this);
}
void InstancedRenderer::OnDisable() {
    if (auto* r = GetRuntime().GetSystem<Renderer>()) r->Unregister(*this);
}

} // namespace Engine
