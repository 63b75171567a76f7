#pragma once
// An offer's product in the store: the catalogue's product for its identity, price and sale
// rule, taken through the store's purchase service.
#include "game/liveops/offers/OfferProduct.h"

namespace Frostmere::Store {
class IAPProductData;
class StoreService;
} // namespace Frostmere::Store

namespace Frostmere::Runtime::Features::LiveOps {

class StoreOfferProduct final : public ScheduledOffers::IOfferProduct {
public:
    StoreOfferProduct(Store::IAPProductData& product, Store::StoreService& store) : _product(product), _store(store) {}
    const std::string& ID() const override;
    std::string Price() const override;
    double PriceValue() const override;
    bool CanBePurchased() const override;
    void Purchase(Engine::RectTransform* source, const std::string& shopId, const std::string& shopName,
                  const std::string& location, std::function<void(bool taken)> done) override;
    CallbackList<>& OnPurchased() override;
    void SetSaleRule(std::function<bool()> mayBeSold) override;

private:
    Store::IAPProductData& _product;
    Store::StoreService& _store;
};

} // namespace Frostmere::Runtime::Features::LiveOps
