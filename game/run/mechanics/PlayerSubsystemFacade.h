/*
 * Connects scene components to the mechanics held by the container. Injection looks the mechanic
 * up by type, stores the pointer, switches it on if asked and then lets the derived facade pass
 * its configuration; the two facades differ only in the mechanic and the configuration they use.
 */
#pragma once
// A scene component that hands a mechanic its configuration when the scope injects it.
#include "engine/core/Component.h"
#include "engine/di/Container.h"
#include "engine/di/IInjectable.h"
#include "game/run/mechanics/PlayerCollectableCollectorSystem.h"
#include "game/run/mechanics/PlayerMagnetSystem.h"

namespace Frostmere::Runtime::Features::Player {

template <typename T>
class PlayerSubsystemFacade : public Engine::Component, public Engine::IInjectable {
public:
    // Read only in Construct; later changes to it have no effect on the mechanic.
    bool _activeOnEnable = true;
    T* Subsystem = nullptr;

    // Optional: a rider built without this mechanic leaves its facade idle.
    void Inject(Engine::Container& container) override {
        if (auto* subsystem = container.TryResolve<T>()) Construct(*subsystem);
    }
    void Construct(T& subsystem) {
        Subsystem = &subsystem;
        // On first construction this only records the wish, since both mechanics stay inactive
        // without a configuration; SetConfig in OnConstruct then re-evaluates it with the values
        // in place.
        if (_activeOnEnable) subsystem.SetActive(true);
        OnConstruct();
    }
    void SetActive(bool isActive) {
        if (Subsystem) Subsystem->SetActive(isActive);
    }

protected:
    virtual void OnConstruct() {}
};

class PlayerCollectableCollectorFacade final : public PlayerSubsystemFacade<Mechanics::PlayerCollectableCollectorSystem> {
public:
    Mechanics::PlayerCollectableCollectorConfig _config;
    const char* TypeName() const override { return "PlayerCollectableCollectorFacade"; }

protected:
    void OnConstruct() override { Subsystem->SetConfig(_config); }
};

class PlayerMagnetFacade final : public PlayerSubsystemFacade<Mechanics::PlayerMagnetSystem> {
public:
    Mechanics::PlayerMagnetConfig _config;
    const char* TypeName() const override { return "PlayerMagnetFacade"; }

protected:
    void OnConstruct() override { Subsystem->SetConfig(_config); }
};

} // namespace Frostmere::Runtime::Features::Player
