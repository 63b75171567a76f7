#pragma once
// The menu's store button wears a marker while any currency pack runs a promotion.
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"

#include <vector>

namespace Frostmere::Store {

class CurrencyProductData;

class StorePromotionMarker final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "StorePromotionMarker"; }
    std::vector<const CurrencyProductData*> packs;
    // Puts the marker on the menu's store button once the interface is there.
    void Inject(Engine::Container& container) override;

private:
    bool _built = false;
};

} // namespace Frostmere::Store
