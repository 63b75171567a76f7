#pragma once
// A pickup lying in a level, as the collector, the magnet and the level's bookkeeping see it.
// Nothing is collected by touching colliders: only a call to Collect takes a pickup.
#include "engine/core/Math.h"
#include "game/shell/storage/CallbackList.h"
#include "game/shell/storage/SerializableGuid.h"

#include <string_view>

namespace Frostmere {
class Currency;
class IPlayerEntity;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::Collectables {

// What a pickup is, where the rider's mechanics and the progress bar treat kinds apart.
enum class PickupKind { Other, Currency, Gift, Booster, Magnet };

class ICollectable {
public:
    virtual ~ICollectable() = default;
    virtual PickupKind Kind() const { return PickupKind::Other; }
    // The currency a currency pickup (a gift too) pays: its id, and the currency once the scope resolved it.
    virtual std::string_view PaidCurrencyId() const { return {}; }
    virtual Currency* PaidCurrency() const { return nullptr; }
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
