#pragma once
// A pickup lying in a level, as the collector, the magnet and the level's bookkeeping see it.
// Nothing is collected by touching colliders: only a call to Collect takes a pickup.
#include "engine/core/Math.h"
#include "game/shell/storage/CallbackList.h"
#include "game/shell/storage/SerializableGuid.h"

namespace Frostmere {
class IPlayerEntity;
}

namespace Frostmere::Runtime::Features::Collectables {

class ICollectable {
public:
    virtual ~ICollectable() = default;
    virtual const SerializableGuid& ID() const = 0;
    virtual Engine::Vector3 Position() const = 0;
    virtual void SetPosition(const Engine::Vector3& position) = 0;
    virtual float Radius() const = 0;
    virtual bool IsCollected() const = 0;
    // The pickup's object is active in the hierarchy.
    virtual bool IsActive() const = 0;
    // After a collection, with the pickup.
    virtual CallbackList<ICollectable&>& OnCollected() = 0;
    // Once; alt marks a collection by the magnet.
    virtual void Collect(IPlayerEntity& player, bool alt = false) = 0;
    // The flag only (the magnet reserves a pickup while pulling it).
    virtual void SetCollected(bool collected) = 0;
    // The flag, and the pickup shown or hidden to match.
    virtual void RestoreState(bool isCollected) = 0;
};

} // namespace Frostmere::Runtime::Features::Collectables
