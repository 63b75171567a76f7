/*
 * Keeps the state of a camera switch between presses: the objects found in Awake, the blend to put
 * back after a cut, and the flag that Toggle flips.
 */
#pragma once
// Toggles an extra camera on the "Player/ActionCamera" input action, cutting to it and back.
#include "engine/camera/CameraBlend.h"
#include "engine/camera/CameraBrain.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/input/PlayerInput.h"

namespace Frostmere {

class ActionCamera final : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> _camera;

    // Reports the flag, which flips even when _camera is empty.
    bool IsActive() const { return _active; }
    void Toggle();

    void Awake() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "ActionCamera"; }

private:
    Engine::Ref<Engine::PlayerInput> _playerInput;
    Engine::Ref<Engine::CameraBrain> _brain;
    Engine::InputAction* _action = nullptr;
    Engine::Connection _performed;
    Engine::Connection _canceled;
    // Last button state seen, needed to tell a new press from a held one.
    bool _pressed = false;
    bool _active = false;
    Engine::CameraBlendDefinition _defaultBlend;
    Engine::CameraBlendDefinition _instantBlend = Engine::CameraBlendDefinition::Cut();
};

} // namespace Frostmere
