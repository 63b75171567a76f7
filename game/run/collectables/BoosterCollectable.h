#pragma once
// A pickup that fires the rocket booster at its own level without using up a charge.
#include "game/run/collectables/CollectableBase.h"

namespace Frostmere::Runtime::Features::Collectables {

class BoosterCollectable final : public CollectableBase {
public:
    int _level = 3;
    PickupKind Kind() const override { return PickupKind::Booster; }

    int Level() const { return _level; }
    const char* TypeName() const override { return "BoosterCollectable"; }

protected:
    void OnCollect(bool alt) override;
    void OnCollect(IPlayerEntity& player) override;
};

} // namespace Frostmere::Runtime::Features::Collectables
