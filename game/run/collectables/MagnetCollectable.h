#pragma once
// A pickup that switches the coin magnet on for the rest of the run (the magnet listens to the
// collector); taking it only plays its sound.
#include "game/run/collectables/CollectableBase.h"

namespace Frostmere {
class AudioClipAsset;
}

namespace Frostmere::Runtime::Features::Magnet {

class MagnetCollectable final : public Collectables::CollectableBase {
public:
    AudioClipAsset* _collectSound = nullptr;
    Collectables::PickupKind Kind() const override { return Collectables::PickupKind::Magnet; }

    void Inject(Engine::Container& container) override;
    const char* TypeName() const override { return "MagnetCollectable"; }

protected:
    void OnCollect(bool alt) override;
    using CollectableBase::OnCollect;
};

} // namespace Frostmere::Runtime::Features::Magnet
