/*
 * Keeps a camera over the followed target, facing straight down, and passes its view on to the
 * shaders. Awake gives the camera its render target, OnEnable publishes texture and size, and
 * Update moves the camera and publishes its position with each move.
 */
#include "game/world/InteractionAreaCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace Frostmere {

void InteractionAreaCamera::Awake() {
    _camera = GetGameObject().GetComponent<Engine::Camera>();
    if (_camera && rt) _camera->targetTexture = rt;
}

void InteractionAreaCamera::OnEnable() { Publish(); }

void InteractionAreaCamera::Publish() {
    // Read only when the component is enabled, so a later change of size or texture reaches the
    // shaders at the next enable.
    orthoMem = _camera ? _camera->orthographicSize : 0.0f;
    auto* renderer = GetRuntime().GetSystem<Engine::Renderer>();
    if (!renderer) return;
    auto& globals = renderer->Globals();
    globals.SetFloat(GlobalOrthoName, orthoMem);
    globals.SetTexture(GlobalTexName, rt);
    globals.SetFloat("_HasRT", 1.0f);
}

void InteractionAreaCamera::Update() {
    if (!isPaced) {
        paceRunning = false;
        MoveCamera();
        return;
    }
    if (!paceRunning) {
        paceRunning = true;
        _paceWait = 0;
        MoveCamera();
        return;
    }
    _paceWait += GetTime().DeltaTime();
    if (_paceWait >= 1.0f) {
        // Subtracting keeps the remainder, so the pace doesn't drift: 1.02 leaves 0.02.
        _paceWait -= 1.0f;
        MoveCamera();
    }
}

Engine::Vector3 InteractionAreaCamera::WantedPosition() const {
    auto* target = _targetFollow.Get();
    if (!target) return GetTransform().Position();
    const Engine::Vector3 t = target->GetTransform().Position();
    Engine::Vector3 p = t;
    float a = 1;
    if (auto* rider = _additionalTargetFollow.Get()) {
        const Engine::Vector3 r = rider->GetTransform().Position();
        const float blend = std::clamp(_position, 0.0f, 1.0f);
        p = t + (r - t) * blend;
        // The share of the horizontal offset: none up to 12 units between target and rider, full
        // from 24. At 18 units and _position 1 it is 0.5.
        a = std::clamp((glm::length(t - r) - 12.0f) / 12.0f, 0.0f, 1.0f) * _position;
    }
    return {p.x + a * _offset.x, p.y + _offset.y, p.z + a * _offset.z};
}

void InteractionAreaCamera::MoveCamera() {
    auto& transform = GetTransform();
    // Without a target the camera stays put, but its position is still published.
    if (_targetFollow) transform.SetPosition(WantedPosition());
    const Engine::Vector3 at = transform.Position();
    if (auto* renderer = GetRuntime().GetSystem<Engine::Renderer>())
        renderer->Globals().SetVector("_Position", Engine::Vector4(at, 0));
    transform.SetRotation(Engine::Math::EulerDegrees({90, 0, 0}));
}

} // namespace Frostmere
