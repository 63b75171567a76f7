/*
 * Copies a reference camera's pose and field of view in one step, run from LateUpdate and again
 * from a begin-rendering callback, so the second run overwrites a pose that has become stale.
 */
#include "game/world/ParallaxCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace Frostmere {

void ParallaxCamera::Awake() { _camera = GetGameObject().GetComponent<Engine::Camera>(); }

// The brain moves the main camera after the late update, so follow again just before drawing.
void ParallaxCamera::OnEnable() {
    if (auto* renderer = GetRuntime().GetSystem<Engine::Renderer>())
        _beforeRendering = renderer->AddBeginCameraRendering([this](Engine::Camera& camera) {
            // The callback receives whichever camera is about to draw, and others than this
            // object's own are ignored.
            if (&camera == _camera) Follow();
        });
}

void ParallaxCamera::OnDisable() { _beforeRendering.Release(); }

void ParallaxCamera::Follow() {
    auto* reference = _referenceCamera.Get();
    if (!reference) return;
    const auto& from = reference->GetTransform();
    // With _parallax (0.1, 1, 0.1), a reference at (200, 30, 50) puts this object at (20, 30, 5);
    // a factor of 0 pins that axis to the origin.
    GetTransform().SetPositionAndRotation(from.Position() * _parallax, from.Rotation());
    if (_camera) _camera->fieldOfView = reference->fieldOfView;
}

} // namespace Frostmere
