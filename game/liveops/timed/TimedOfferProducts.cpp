/*
 * Registers the store products of the timed offers and wraps each one for purchase through the
 * given store. The catalogue owns the product data, while TimedProducts owns the wrappers, so it
 * can be built again over the same catalogue without duplicates.
 */
#include "game/liveops/timed/TimedOfferProducts.h"

#include "game/store/Products.h"
#include "game/store/StoreService.h"

#include <fmt/format.h>

#include <string>

namespace Frostmere::Runtime::Features::TimedOffers {

namespace {

// The id alone decides: a product already in the catalogue is returned unchanged, and the title,
// price and offer passed here are ignored. A new one at 0.99 gets the price text "€0.99".
Store::IAPProductData& Product(Store::ProductCatalog& catalog, const std::string& id, const char* title, double price,
                               Store::OfferProductData::Offer offer) {
    if (auto* existing = catalog.FindById(id)) return *existing;
    Store::IAPProductData::Fields f;
    f.assetName = f.id = id;
    f.type = Store::ProductKind::Consumable;
    f.titleName = f.name = title;
    f.listPrice = {fmt::format("€{:.2f}", price), price, "EUR"};
    return catalog.Add(std::make_unique<Store::OfferProductData>(std::move(f), offer));
}

} // namespace

TimedProducts::TimedProducts(Store::ProductCatalog& catalog, Store::StoreService& store) {
    using Offer = Store::OfferProductData::Offer;
    auto make = [&](const std::string& id, const char* title, double price, Offer offer) {
        return std::make_unique<LiveOps::StoreOfferProduct>(Product(catalog, id, title, price, offer), store);
    };
    // The constant sizes the array, so raising it without adding a price would leave the new entry
    // at 0. Ids count from 1: gates[0] is chain_gate_1.
    const double gatePrices[GateCount] = {0.99, 2.99};
    for (int i = 0; i < GateCount; ++i)
        gates.push_back(
            make(fmt::format("com.brindlehop.chain_gate_{}", i + 1), "Chain Offer", gatePrices[i], Offer::ChainOffer));
    const double piggyPrices[PiggyLevels] = {1.99, 3.99, 6.99};
    for (int i = 0; i < PiggyLevels; ++i)
        piggy.push_back(make(fmt::format("com.brindlehop.piggy_bank_{}", i + 1), "Piggy Bank", piggyPrices[i], Offer::PiggyBank));
    const double cardPrices[BlackFridayCards] = {1.99, 3.99, 4.99};
    for (int i = 0; i < BlackFridayCards; ++i)
        cards.push_back(
            make(fmt::format("com.brindlehop.black_friday_{}", i + 1), "Black Friday", cardPrices[i], Offer::BlackFriday));
    // The three cards add up to 1.99 + 3.99 + 4.99 = 10.97, the crossed-out price below, so 7.99
    // is about 27% less.
    buyAll = make("com.brindlehop.black_friday_all", "Black Friday", 7.99, Offer::BlackFriday);
    // Never sold: only its price is shown, crossed out, beside the buy-all's.
    buyAllOriginal = make("com.brindlehop.black_friday_original", "Black Friday", 10.97, Offer::BlackFriday);
}

} // namespace Frostmere::Runtime::Features::TimedOffers
