/*
 * Gives the ids by which offers find their products, the function that builds the catalog holding
 * them, and grant effects that need no screen. The ids tie the two sides together by text alone,
 * so a constant and the product's id in the catalog have to stay equal.
 */
#pragma once
// The products this build sells, with the price table of the desktop store.
#include "game/store/Products.h"

namespace Frostmere {
class Currencies;
}

namespace Frostmere::Store {

// The catalog builder uses the farm festival's constants itself but spells the other ids out, so
// renaming one of those means changing it in both places.
struct ShippedProductIds {
    static constexpr const char* StarterPack = "starter_pack";
    static constexpr const char* NoAds = "no_ads";
    static constexpr const char* AutoTripleCoins = "auto_triple_coins";
    static constexpr const char* LeacherOffer = "leacher_offer";
    static constexpr const char* HillHelperPack = "hill_helper_pack";
    static constexpr const char* GemsMedium = "diamonds_medium";
    static constexpr const char* DoubleBooster = "double_rocket_booster";
    static constexpr const char* DoubleBoosterConsumable = "double_rocket_booster_consumable";
    static constexpr const char* DoubleBoosterBundle = "double_rocket_booster_bundle";
    static constexpr const char* FarmFestBundle = "farm_fest_bundle";
    // Not a product id: it is passed to the bundle product beside its own id, and looking it up in
    // the catalog would find nothing.
    static constexpr const char* FarmFestInstance = "farm_fest1";
    static constexpr const char* LimitedOffers[3] = {"cvr_offer_small", "cvr_offer_medium", "cvr_offer_large"};
    // Kept out of the list below, so code that walks the repurchase offers does not meet the
    // fallback among them.
    static constexpr const char* RepurchaseFallback = "repurchase_diamonds_small";
    static constexpr const char* RepurchaseOffers[3] = {"repurchase_diamonds_medium", "repurchase_diamonds_large",
                                                        "repurchase_coins_large"};
};

// The caller owns the catalog and has to keep the currencies alive as long as it.
std::unique_ptr<ProductCatalog> BuildShippedCatalog(Currencies& currencies);

// Grants without the store screen: the balance shows at once and the item window closes at once.
class ImmediateGrantEffects final : public IStoreGrantEffects {
public:
    void EmitCurrencyReceive(Currency& currency, std::int32_t amount, Engine::GameObject& from) override;
    void StartShowItemPurchase(IAPProductData& product, ProductCallback opening, ProductCallback closed) override;
};

} // namespace Frostmere::Store
