/*
 * Adapts a catalogue product to the interface the offers work with. Identity, price and sale rule
 * pass straight through, while Purchase builds a store request and reduces its result to taken or
 * not. Product and store are held by reference, so both must outlive the adapter.
 */
#include "game/liveops/StoreOfferProduct.h"

#include "engine/ui/RectTransform.h"
#include "game/store/StoreService.h"

namespace Frostmere::Runtime::Features::LiveOps {

const std::string& StoreOfferProduct::ID() const { return _product.ID(); }
std::string StoreOfferProduct::Price() const { return _product.Price(); }
double StoreOfferProduct::PriceValue() const { return _product.PriceValue(); }
bool StoreOfferProduct::CanBePurchased() const { return _product.CanBePurchased(); }
CallbackList<>& StoreOfferProduct::OnPurchased() { return _product.OnPurchased; }
void StoreOfferProduct::SetSaleRule(std::function<bool()> mayBeSold) { _product.SetOwnerCheck(std::move(mayBeSold)); }

void StoreOfferProduct::Purchase(Engine::RectTransform* source, const std::string& shopId, const std::string& shopName,
                                 const std::string& location, std::function<void(bool taken)> done) {
    Store::PurchaseRequest request;
    // The source is optional; without one the request keeps its default target.
    if (source) request.target = Engine::Ref<Engine::GameObject>(&source->GetGameObject());
    request.shopID = shopId;
    request.shopName = shopName;
    request.gameLocation = location;
    request.transactionLocation = shopId;
    _store.Purchase(_product, std::move(request), [done = std::move(done)](const Engine::PurchaseResult& result) {
        // Any status other than Success reports false, and an empty callback is skipped.
        if (done) done(result.status == Engine::PurchaseStatus::Success);
    });
}

} // namespace Frostmere::Runtime::Features::LiveOps
