#include "game/store/ShippedCatalog.h"

#include "game/shell/currencies/Currencies.h"

#include <fmt/format.h>

namespace Frostmere::Store {

namespace {

Engine::StorePrice Eur(double value) { return {fmt::format("€{:.2f}", value), value, "EUR"}; }

IAPProductData::Fields F(std::string id, ProductKind kind, std::string title, double price, std::string reviewTitle = {}) {
    IAPProductData::Fields f;
    f.assetName = id;
    f.id = std::move(id);
    f.type = kind;
    f.titleName = title;
    f.name = std::move(title);
    f.reviewModeTitle = std::move(reviewTitle);
    f.listPrice = Eur(price);
    return f;
}

} // namespace

std::unique_ptr<ProductCatalog> BuildShippedCatalog(Currencies& currencies) {
    auto catalog = std::make_unique<ProductCatalog>();
    auto& gems = currencies.Gems();
    auto& coins = currencies.Coins();
    auto& tickets = currencies.Tickets();
    using K = ProductKind;
    catalog->Add(std::make_unique<NoAdsProductData>(F("starter_pack", K::NonConsumable, "Starter Pack", 2.99, "Starter Pack: no ads + 250 gems"), &gems, 250));
    catalog->Add(std::make_unique<NoAdsProductData>(F("no_ads", K::NonConsumable, "No Ads", 3.99), nullptr, 0));
    catalog->Add(std::make_unique<CurrencyProductData>(F("diamonds_medium", K::Consumable, "{0} Gems", 4.99), gems, 500));
    catalog->Add(std::make_unique<CurrencyProductData>(F("diamonds_small", K::Consumable, "{0} Gems", 0.99), gems, 80));
    auto& large = catalog->Add(std::make_unique<CurrencyProductData>(F("diamonds_large", K::Consumable, "{0} Gems", 9.99), gems, 1200));
    catalog->Add(std::make_unique<CurrencyProductData>(F("diamonds_huge", K::Consumable, "{0} Gems", 19.99), gems, 2500));
    catalog->Add(std::make_unique<CurrencyProductData>(F("coins_small", K::Consumable, "{0} Coins", 1.99), coins, 5000));
    catalog->Add(std::make_unique<CurrencyProductData>(F("coins_large", K::Consumable, "{0} Coins", 7.99), coins, 30000));
    catalog->Add(std::make_unique<CurrencyProductData>(F("tickets_pack", K::Consumable, "{0} Tickets", 1.99), tickets, 10));
    catalog->Add(std::make_unique<AutoTripleCoinsProductData>(
        F("auto_triple_coins", K::Consumable, "Auto Triple Coins", 4.99), [] { return true; }, [] { return 24; }));
    auto& leacher = catalog->Add(std::make_unique<DiscountedIAPProductData>(
        F("leacher_offer", K::Consumable, "Gems Deal", 4.99), &large, 0.5f));
    leacher.SetOfferBound(true);
    catalog->Add(std::make_unique<LimitedTimeOfferProductData>(
        F("hill_helper_pack", K::Consumable, "Hill Helper Pack", 2.99),
        std::vector<LimitedTimeOfferProductData::CurrencyData>{{&coins, 15000}, {&tickets, 5}}));
    return catalog;
}

void ImmediateGrantEffects::EmitCurrencyReceive(Currency& currency, std::int32_t, Engine::GameObject&) { currency.Update(); }

void ImmediateGrantEffects::StartShowItemPurchase(IAPProductData& product, ProductCallback opening, ProductCallback closed) {
    if (opening) opening(product);
    if (closed) closed(product);
}

} // namespace Frostmere::Store
