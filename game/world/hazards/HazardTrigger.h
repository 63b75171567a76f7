#pragma once
// Starts level hazards (a train, a snowball group) when the rider enters a trigger volume. The
// stand-in for a general trigger relay: it only knows hazards that offer IHazardStart.
#include "engine/core/GameObject.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include "engine/core/Connection.h"

#include <cstdint>
#include <vector>

namespace Frostmere {

class IHazardStart {
public:
    virtual ~IHazardStart() = default;
    virtual void StartHazard() = 0;
};

class HazardTrigger final : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::GameObject>> _targets;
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
