/*
 * Turns game state changes into which virtual camera object is active, and passes a new rider body
 * to the camera effects. It also applies a temporary far clip plane to its cameras and can put the
 * first recorded values back. Both handlers are connected only while the component is enabled, but
 * ApplyState may be called directly.
 */
#include "game/world/CamerasManager.h"

#include "game/shell/events/EventBus.h"
#include "game/world/CameraFxController.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"

namespace Frostmere {
namespace {

void Show(Engine::VirtualCamera* camera, bool active) {
    if (camera) camera->GetGameObject().SetActive(active);
}

} // namespace

// The order is part of the contract: saved far planes are matched to cameras by index, and a
// missing camera keeps its slot as null.
std::array<Engine::VirtualCamera*, 4> CamerasManager::VirtualCameras() const {
    return {_slingshot.Get(), _slingshotCut.Get(), _sled.Get(), _menu.Get()};
}

void CamerasManager::OnEnable() {
    _subscriptions.push_back(EventBus<GameStateChangedEvent>::Register(this, &CamerasManager::OnGameStateChanged));
    _subscriptions.push_back(EventBus<PhysicsBodyChangedEvent>::Register(this, &CamerasManager::OnPhysicsBodyChanged));
}

void CamerasManager::OnDisable() { _subscriptions.clear(); }

void CamerasManager::OnGameStateChanged(const GameStateChangedEvent& e) { ApplyState(e); }

void CamerasManager::ApplyState(const GameStateChangedEvent& e) {
    const bool play = e.state == GameState::Play;
    // The run starts from the slingshot view, so the sled camera takes its pose first.
    if (play && e.previousState == GameState::Slingshot)
        if (auto* sled = _sled.Get(); sled && _slingshot) {
            const auto& from = _slingshot->GetTransform();
            sled->ForceCameraPosition(from.Position(), from.Rotation());
        }
    // All four views are set on each call, so a state not named here leaves them all off. In
    // Slingshot the cut flag picks exactly one of the two slingshot views.
    Show(_sled.Get(), play);
    Show(_menu.Get(), e.state == GameState::Menu || e.state == GameState::Shop);
    Show(_slingshot.Get(), e.state == GameState::Slingshot && !e.cut);
    Show(_slingshotCut.Get(), e.state == GameState::Slingshot && e.cut);
}

void CamerasManager::OnPhysicsBodyChanged(const PhysicsBodyChangedEvent& e) {
    if (auto* fx = _cameraFxController.Get()) fx->SetTarget(e.physicsBody);
}

void CamerasManager::SetFarClipPlaneOverride(float value) {
    const auto cameras = VirtualCameras();
    // Records only on the first call, so stacked overrides cannot overwrite the originals: from
    // 900, overriding to 300 and then 200 still restores 900. A missing camera's slot is merely
    // filled with the new value.
    if (!_originalFarClipPlanes) {
        std::array<float, 4> record{};
        for (std::size_t i = 0; i < cameras.size(); ++i) record[i] = cameras[i] ? cameras[i]->lens.farClipPlane : value;
        _originalFarClipPlanes = record;
    }
    for (auto* camera : cameras)
        if (camera) camera->lens.farClipPlane = value;
}

void CamerasManager::ClearFarClipPlaneOverride() {
    if (!_originalFarClipPlanes) return;
    const auto cameras = VirtualCameras();
    for (std::size_t i = 0; i < cameras.size(); ++i)
        if (cameras[i]) cameras[i]->lens.farClipPlane = (*_originalFarClipPlanes)[i];
}

} // namespace Frostmere
