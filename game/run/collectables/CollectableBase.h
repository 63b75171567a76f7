#pragma once
// The base of every pickup kind: identity, radius, the collected flag, the once-only collection
// and the visuals of a collected pickup. Kinds override the two OnCollect hooks.
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"
#include "game/run/collectables/CollectableVisuals.h"
#include "game/run/collectables/ICollectable.h"

namespace Frostmere::Runtime::Features::Collectables {

class CollectableBase : public Engine::Component, public ICollectable, public Engine::IInjectable {
public:
    float _radius = 0.4f;
    SerializableGuid _id;
    CollectableVisuals _visuals;

    const SerializableGuid& ID() const override { return _id; }
    void SetID(const SerializableGuid& id) { _id = id; }
    Engine::Vector3 Position() const override;
    void SetPosition(const Engine::Vector3& position) override;
    float Radius() const override;
    bool IsCollected() const override { return _isCollected; }
    bool IsActive() const override;
    CallbackList<ICollectable&>& OnCollected() override { return _onCollected; }
    void Collect(IPlayerEntity& player, bool alt = false) override;
    void SetCollected(bool collected) override { _isCollected = collected; }
    void RestoreState(bool isCollected) override;

    void Inject(Engine::Container& container) override;
    // The effect pool; null plays no effects.
    void Construct(Core::VFXService* vfxService);
    void Update() override;

protected:
    virtual void OnCollect(bool /*alt*/) {}
    // The flight into the rider unless a kind bursts in place.
    virtual void OnCollect(IPlayerEntity& player) { _visuals.PlayCollected(player); }

private:
    CallbackList<ICollectable&> _onCollected;
    bool _isCollected = false;
};

} // namespace Frostmere::Runtime::Features::Collectables
