#pragma once
#include "game/liveops/StoreOfferProduct.h"

#include <memory>
#include <vector>

namespace Frostmere::Store {
class ProductCatalog;
class StoreService;
} // namespace Frostmere::Store

namespace Frostmere::Runtime::Features::TimedOffers {

// The store products of the three offers, in the process's catalogue (added once), each taken
// through the scene's purchase service.
struct TimedProducts {
    static constexpr int GateCount = 2, PiggyLevels = 3, BlackFridayCards = 3;
    std::vector<std::unique_ptr<LiveOps::StoreOfferProduct>> gates, piggy, cards;
    std::unique_ptr<LiveOps::StoreOfferProduct> buyAll, buyAllOriginal;

    TimedProducts(Store::ProductCatalog& catalog, Store::StoreService& store);
};

} // namespace Frostmere::Runtime::Features::TimedOffers
