#include "game/world/ParallaxCamera.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace Frostmere {

void ParallaxCamera::Awake() { _camera = GetGameObject().GetComponent<Engine::Camera>(); }

void ParallaxCamera::LateUpdate() {
    auto* reference = _referenceCamera.Get();
    if (!reference) return;
    const auto& from = reference->GetTransform();
    GetTransform().SetPositionAndRotation(from.Position() * _parallax, from.Rotation());
    if (_camera) _camera->fieldOfView = reference->fieldOfView;
}

} // namespace Frostmere
