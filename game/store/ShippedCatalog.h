#pragma once
// The products this build sells, with the price table of the desktop store.
#include "game/store/Products.h"

namespace Frostmere {
class Currencies;
}

namespace Frostmere::Store {

struct ShippedProductIds {
    static constexpr const char* StarterPack = "starter_pack";
    static constexpr const char* NoAds = "no_ads";
    static constexpr const char* AutoTripleCoins = "auto_triple_coins";
    static constexpr const char* LeacherOffer = "leacher_offer";
    static constexpr const char* HillHelperPack = "hill_helper_pack";
    static constexpr const char* GemsMedium = "diamonds_medium";
};

std::unique_ptr<ProductCatalog> BuildShippedCatalog(Currencies& currencies);

// Grants without the store screen: the balance shows at once and the item window closes at once.
class ImmediateGrantEffects final : public IStoreGrantEffects {
public:
    void EmitCurrencyReceive(Currency& currency, std::int32_t amount, Engine::GameObject& from) override;
    void StartShowItemPurchase(IAPProductData& product, ProductCallback opening, ProductCallback closed) override;
};

} // namespace Frostmere::Store
