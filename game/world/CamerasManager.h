#pragma once
// The game scene's cameras: one virtual camera per phase of play, switched by the game state,
// with a far clip plane a level can override.
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/world/CameraFxController.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

#include <array>
#include <optional>
#include <vector>

namespace Frostmere {

class CamerasManager final : public Engine::Component {
public:
    Engine::Ref<Engine::Camera> Main;
    Engine::Ref<Engine::VirtualCamera> _slingshot;
    Engine::Ref<Engine::VirtualCamera> _slingshotCut;
    Engine::Ref<Engine::VirtualCamera> _sled;
    Engine::Ref<Engine::VirtualCamera> _menu;
    Engine::Ref<CameraFxController> _cameraFxController;

    Engine::VirtualCamera* Menu() const { return _menu.Get(); }
    // Slingshot, slingshot cut, sled, menu; missing ones are null.
    std::array<Engine::VirtualCamera*, 4> VirtualCameras() const;

    void SetFarClipPlaneOverride(float value);
    void ClearFarClipPlaneOverride();

    // Shows the camera of a state, as a state change does.
    void ApplyState(const GameStateChangedEvent& e);

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "CamerasManager"; }

private:
    void OnGameStateChanged(const GameStateChangedEvent& e);
    void OnPhysicsBodyChanged(const PhysicsBodyChangedEvent& e);

    std::optional<std::array<float, 4>> _originalFarClipPlanes;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere
