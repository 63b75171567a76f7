/*
 * Switches an extra camera on and off from an input action. Awake finds the input and the camera
 * brain, remembers the brain's blend and subscribes; each press then reaches Toggle, which puts a
 * cut on the brain, flips the camera object and restores the blend later.
 */
#include "game/world/ActionCamera.h"

#include "engine/camera/CameraBrain.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/input/InputAction.h"
#include "engine/input/PlayerInput.h"
#include "engine/tween/TweenManager.h"

namespace Frostmere {
namespace {

template <typename T>
T* FindInScenes(Engine::Runtime& runtime) {
    auto& scenes = runtime.Scenes();
    for (std::size_t i = 0; i < scenes.SceneCount(); ++i)
        if (auto* found = scenes.SceneAt(i).FindComponent<T>(true)) return found;
    return nullptr;
}

} // namespace

void ActionCamera::Awake() {
    _playerInput = FindInScenes<Engine::PlayerInput>(GetRuntime());
    _brain = FindInScenes<Engine::CameraBrain>(GetRuntime());
    // Saved once, before a toggle can put the cut there; read inside Toggle, it could pick up the
    // cut of a toggle moments earlier.
    if (auto* brain = _brain.Get()) _defaultBlend = brain->defaultBlend;
    _instantBlend = Engine::CameraBlendDefinition::Cut();
    if (auto* input = _playerInput.Get()) _action = input->FindAction("Player/ActionCamera");
    if (!_action) return;
    // Toggles on the press edge only; holding the button does nothing more.
    auto update = [this](const Engine::InputCallbackContext& context) {
        const bool pressed = context.ReadButton();
        const bool edge = pressed && !_pressed;
        _pressed = pressed;
        if (edge) Toggle();
    };
    _performed = _action->OnPerformed(update);
    // The release must arrive too, or _pressed would stay true and no later press would count as
    // an edge.
    _canceled = _action->OnCanceled(update);
}

void ActionCamera::OnDestroy() {
    _performed.Release();
    _canceled.Release();
    _action = nullptr;
}

void ActionCamera::Toggle() {
    if (auto* brain = _brain.Get()) {
        brain->defaultBlend = _instantBlend;
        if (auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>()) {
            Engine::Ref<Engine::CameraBrain> target = _brain;
            const auto restore = _defaultBlend;
            // Toggles at 0 and 0.3 s restore at 0.5 and 0.8 s, both writing the same blend.
            tweens->DelayedCall(0.5f, [target, restore] {
                if (auto* b = target.Get()) b->defaultBlend = restore;
            });
        } else {
            brain->defaultBlend = _defaultBlend;
        }
    }
    _active = !_active;
    if (auto* camera = _camera.Get()) camera->SetActive(_active);
}

} // namespace Frostmere
