#pragma once
// Starts level hazards (a train, a snowball group) when the rider enters a trigger volume. Its
// targets are the hazards themselves: components that offer IHazardStart, found when the scene
// loads, so a target that cannot start is reported then rather than silently doing nothing.
#include "engine/core/GameObject.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include "engine/core/Connection.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace Frostmere {

class IHazardStart {
public:
    virtual ~IHazardStart() = default;
    virtual void StartHazard() = 0;
};

// A handle to a component that offers IHazardStart: null once the component is gone.
class HazardStartRef {
public:
    HazardStartRef() = default;
    template <typename T, typename = std::enable_if_t<std::is_base_of_v<IHazardStart, T> && std::is_base_of_v<Engine::Component, T>>>
    HazardStartRef(T* hazard) : _component(hazard) {}
    // The first component on the object that offers IHazardStart; empty when there is none.
    static HazardStartRef On(Engine::GameObject& object);

    IHazardStart* Get() const { return dynamic_cast<IHazardStart*>(_component.Get()); }
    Engine::Component* Component() const { return _component.Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    Engine::Ref<Engine::Component> _component;
};

class HazardTrigger final : public Engine::Component {
public:
    std::vector<HazardStartRef> _targets;
    std::uint32_t _riderLayers = 1u << 2;
    bool _once = true; // once per run: the next restart arms it again

    void Fire();
    void Awake() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    const char* TypeName() const override { return "HazardTrigger"; }

private:
    bool _fired = false;
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere
