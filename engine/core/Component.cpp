/*
 * Keeps lifecycle callbacks in step with the component's enabled flag and its object's activity.
 * Changes go through RefreshActivity, which compares the wanted state with _live and acts only on
 * a difference.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace Engine {

Component::~Component() = default;

// These getters need an owning object; _gameObject is null in the constructor.
Transform& Component::GetTransform() const { return _gameObject->GetTransform(); }
Scene& Component::GetScene() const { return _gameObject->GetScene(); }
Runtime& Component::GetRuntime() const { return _gameObject->GetRuntime(); }
const Time& Component::GetTime() const { return GetRuntime().GetTime(); }

bool Component::IsActiveAndEnabled() const { return _live; }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    RefreshActivity();
}

void Component::RefreshActivity() {
    if (_destroyed) return;
    const bool objectActive = _gameObject->ActiveInHierarchy();
    if (objectActive && !_awoken) {
        // Set before the call, so a nested refresh from inside Awake doesn't run it again.
        _awoken = true;
        Awake();
        if (_destroyed) return;
    }
    // Activity is read afresh because Awake may have switched the object or component off.
    const bool shouldBeLive = _enabled && _gameObject->ActiveInHierarchy() && !IsDestroyRequested();
    if (shouldBeLive && !_live) {
        _live = true;
        GetRuntime().OnComponentEnabled(*this);
        OnEnable();
    } else if (!shouldBeLive && _live) {
        _live = false;
        GetRuntime().OnComponentDisabled(*this);
        OnDisable();
    }
}

} // namespace Engine
