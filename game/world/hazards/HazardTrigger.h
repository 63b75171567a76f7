#pragma once
// Starts level hazards (a train, a snowball group) when the rider enters a trigger volume. Its
// targets are the hazards themselves: components that offer IHazardStart, found when the scene
// loads, so a target that cannot start is reported then rather than silently doing nothing.
#include "engine/core/GameObject.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include "engine/core/Connection.h"

#include <cstdint>
#include <vector>

namespace Frostmere {

// A hazard a trigger can start: a component of the hazard's object.
class IHazardStart : public Engine::Component {
public:
    virtual void StartHazard() = 0;
};

// A handle to a hazard: null once its component is gone.
class HazardStartRef {
public:
    HazardStartRef() = default;
    HazardStartRef(IHazardStart* hazard) : _component(hazard) {}
    // The first component on the object that offers IHazardStart; empty when there is none.
    static HazardStartRef On(Engine::GameObject& object) { return object.GetComponent<IHazardStart>(); }

    IHazardStart* Get() const { return _component.Get(); }
    Engine::Component* Component() const { return _component.Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    Engine::Ref<IHazardStart> _component;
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
