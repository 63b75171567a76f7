#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

namespace Engine {

Material& MeshRenderer::GetMaterial() {
    if (!_material) _material = std::make_shared<Material>();
    if (!_ownsMaterial) {
        _material = _material->Copy();
        _ownsMaterial = true;
    }
    return *_material;
}

void MeshRenderer::OnEnable() {
    if (auto* r = GetRuntime().GetSystem<Renderer>()) r->Register(*this);
}
void MeshRenderer::OnDisable() {
    if (auto* r = GetRuntime().GetSystem<Renderer>()) r->Unregister(*this);
}

} // namespace Engine
