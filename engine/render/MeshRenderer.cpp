/*
 * Hands out a private material on demand, builds the skinning palette from the bones' current
 * transforms, and joins or leaves the Renderer system as the component is enabled or disabled.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace Engine {

Material& MeshRenderer::GetMaterial() {
    if (!_material) _material = std::make_shared<Material>();
    if (!_ownsMaterial) {
        _material = _material->Copy();
        _ownsMaterial = true;
    }
    return *_material;
}

void MeshRenderer::BonePalette(std::vector<Matrix4>& out) const {
    if (!_skin) return;
    const Matrix4 toLocal = glm::inverse(GetTransform().LocalToWorld());
    // Bones past MaxBones or without an inverse bind get no matrix. Results are appended, so a
    // caller reusing out must clear it first.
    const std::size_t count = std::min({_skin->bones.size(), _skin->inverseBind.size(), SkinBones::MaxBones});
    for (std::size_t i = 0; i < count; ++i) {
        const GameObject* bone = _skin->bones[i].Get();
        out.push_back(bone ? toLocal * bone->GetTransform().LocalToWorld() * _skin->inverseBind[i] : Matrix4(1));
    }
}

void MeshRenderer::OnEnable() {
    if (auto* r = GetRuntime().GetSystem<Renderer>()) r->Register(*this);
}
void MeshRenderer::OnDisable() {
    if (auto* r = GetRuntime().GetSystem<Renderer>()) r->Unregister(*this);
}

} // namespace Engine
