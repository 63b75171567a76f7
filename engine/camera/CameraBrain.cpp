/*
 * Picks the live virtual camera and puts its pose and lens, blended or not, on the real camera.
 * CameraSystem holds plain pointers to cameras and brains, which add themselves in OnEnable and
 * must remove themselves in OnDisable. Its LateUpdate ticks the brains; a brain moves the virtual
 * cameras, checks for a change of live camera, works out its output and applies it.
 */
#include "engine/camera/CameraBrain.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"

#include <algorithm>

namespace Engine {

void CameraBrain::OnEnable() {
    if (auto* s = GetRuntime().GetSystem<CameraSystem>()) s->Register(*this);
}

void CameraBrain::OnDisable() {
    if (auto* s = GetRuntime().GetSystem<CameraSystem>()) s->Unregister(*this);
}

float CameraBrain::BlendWeight() const { return _blending ? _blend.Weight(_elapsed) : 1.0f; }

void CameraBrain::ManualUpdate(float dt) {
    auto* system = GetRuntime().GetSystem<CameraSystem>();
    VirtualCamera* live = system ? system->Live() : nullptr;
    if (!live) return;  // nothing to show: the camera keeps its last pose
    // Cameras that aren't live are moved too, so one that takes over is already near its targets.
    for (auto* c : system->Cameras()) c->UpdateCamera(dt);

    if (live != _active.Get()) {
        VirtualCamera* previous = _active.Get();
        _blend = blendOverride ? blendOverride(previous, *live) : defaultBlend;
        // The first camera, or one after a gap, is cut to; an interrupted blend starts from
        // where the view is now, not from the camera it was leaving.
        _blending = _hasOutput && previous && !_blend.IsCut();
        // _output still holds the last view shown, so it must be copied before it is recomputed
        // below. With _elapsed at 0 the built-in styles weigh 0, so a blend's first frame repeats
        // that view.
        _from = _output;
        _elapsed = 0;
        _active = live;
    } else if (_blending) {
        _elapsed += dt;
        if (_elapsed >= _blend.time) _blending = false;
    }
    const CameraState target = live->State();
    _output = _blending ? CameraState::Lerp(_from, target, _blend.Weight(_elapsed)) : target;
    _hasOutput = true;
    Apply();
}

void CameraBrain::Apply() {
    GetTransform().SetPositionAndRotation(_output.position, _output.rotation);
    if (auto* camera = GetGameObject().GetComponent<Camera>()) {
        camera->fieldOfView = _output.fieldOfView;
        camera->nearClipPlane = _output.nearClipPlane;
        camera->farClipPlane = _output.farClipPlane;
    }
}

void CameraSystem::LateUpdate() {
    const auto& time = _runtime->GetTime();
    // Iterates a copy, since a brain that registers or unregisters during its update would change
    // _brains under the loop.
    auto brains = _brains;
    for (auto* b : brains) b->ManualUpdate(b->ignoreTimeScale ? time.UnscaledDeltaTime() : time.DeltaTime());
}

void CameraSystem::Register(VirtualCamera& c) {
    if (std::find(_cameras.begin(), _cameras.end(), &c) == _cameras.end()) _cameras.push_back(&c);
}
void CameraSystem::Unregister(VirtualCamera& c) { std::erase(_cameras, &c); }
void CameraSystem::Register(CameraBrain& b) {
    if (std::find(_brains.begin(), _brains.end(), &b) == _brains.end()) _brains.push_back(&b);
}
void CameraSystem::Unregister(CameraBrain& b) { std::erase(_brains, &b); }

VirtualCamera* CameraSystem::Live() const {
    // Stays null when no camera is registered. Priorities 10, 20, 20 with stamps 5, 1, 3 pick the
    // third camera.
    VirtualCamera* best = nullptr;
    for (auto* c : _cameras)
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->ActivationStamp() > best->ActivationStamp()))
            best = c;
    return best;
}

} // namespace Engine
