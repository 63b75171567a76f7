/*
 * Finds a PlayerInput, binds its "Player" actions to the public callback lists and routes stick
 * changes through StickEvents to StickPress, StickRelease and StickMove. The bindings refer to
 * members of this object, so they are released on destruction.
 */
#include "game/shell/input/InputManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/PlayerInput.h"

namespace Frostmere {

InputManager::InputManager() : _stickEvents(std::make_unique<StickEvents>()) {}

InputManager::~InputManager() { Unbind(); }

void InputManager::Awake() {
    auto& scenes = GetRuntime().Scenes();
    // The search ends at the first scene that has a PlayerInput; later ones are ignored.
    for (std::size_t i = 0; i < scenes.SceneCount() && !_playerInput; ++i)
        _playerInput = scenes.SceneAt(i).FindComponent<Engine::PlayerInput>();
    // Nothing is bound after this return and PointerPosition() stays null, but direct calls to
    // StickPress, StickRelease and StickMove still raise their events.
    if (!_playerInput) {
        Engine::Log::Warning("[InputManager] No player input in the loaded scenes; input is off");
        return;
    }
    if (auto* actions = _playerInput->Actions())
        if (auto* map = actions->FindMap("Player")) map->Enable();
    _pointerPosition = _playerInput->FindAction("Player/PointerPosition");
    // An action that does not exist yields an empty binding, so the other controls keep working.
    _bindings.push_back(PlayerInputExtensions::Bind(*_playerInput, "Player/PointerPress", PointerPressed));
    _bindings.push_back(PlayerInputExtensions::Bind(*_playerInput, "Player/Jump", JumpPressed));
    _bindings.push_back(PlayerInputExtensions::Bind(*_playerInput, "Player/Boost", OnBoostPressed));
    _bindings.push_back(PlayerInputExtensions::Bind(*_playerInput, "Player/Move", *_stickEvents));
    _stickConnections.push_back(_stickEvents->OnPressed.Add([this] { StickPress(); }));
    _stickConnections.push_back(_stickEvents->OnReleased.Add([this] { StickRelease(); }));
    _stickConnections.push_back(_stickEvents->OnUpdated.Add([this](Engine::Vector2 v) { StickMove(v); }));
}

void InputManager::Unbind() {
    for (auto& binding : _bindings) PlayerInputExtensions::Unbind(binding);
    _bindings.clear();
}

} // namespace Frostmere
