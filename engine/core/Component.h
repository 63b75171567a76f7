#pragma once
// Base of every scene component. The runtime calls the lifecycle methods in this order:
// Awake (once, when first active), OnEnable, Start (once, before the first tick), then
// FixedUpdate / Update / LateUpdate while active and enabled, OnDisable, and OnDestroy.
#include "engine/core/Fwd.h"
#include "engine/core/Object.h"

#include <array>
#include <cstdint>
#include <type_traits>

namespace Engine {

enum class TickKind : std::uint8_t { Fixed = 0, Update = 1, Late = 2 };
inline constexpr int TickKindCount = 3;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    Runtime& GetRuntime() const;
    const Time& GetTime() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Lifecycle. Public so the runtime can tell at compile time which ones a type overrides.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Contacts, dispatched after each physics step to the components of both objects.
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // The type name used in scene files; empty for types made only in code.
    virtual const char* TypeName() const { return ""; }

private:
    friend class GameObject;
    friend class Runtime;

    // Called by the hierarchy when this component's effective activity may have changed.
    void RefreshActivity();

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _live = false;          // OnEnable has run and OnDisable has not
    bool _destroyed = false;     // OnDestroy has run
    std::uint8_t _tickMask = 0;  // which ticks the concrete type overrides
    std::array<std::int32_t, TickKindCount> _tickIndex{-1, -1, -1};
};

// Which ticks T overrides: &T::Update has type void (Component::*)() unless T or a base between
// them declares its own.
template <typename T>
constexpr std::uint8_t TickMaskOf() {
    std::uint8_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) mask |= 1u << 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= 1u << 1;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= 1u << 2;
    return mask;
}

} // namespace Engine
