/*
 * Builds the product catalog in code and supplies the grant effects used without a screen. The
 * order of the Add calls matters: discounted products and timed boosters point at products added
 * before them, and the promotion counts are wired to the packs present when that loop runs.
 * Products hold pointers to the player's currencies, so the currencies have to outlive the
 * catalog. Booster hours and promotion counts are functions that look into the remote data when
 * called, while prices and amounts are fixed here.
 */
#include "game/store/ShippedCatalog.h"

#include "game/config/DataJson.h"
#include "game/config/DatabaseController.h"
#include "game/config/JsonDocument.h"
#include "game/shell/currencies/Currencies.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

namespace Frostmere::Store {

namespace {

Engine::StorePrice Eur(double value) { return {fmt::format("€{:.2f}", value), value, "EUR"}; }

// Fills the fields the products share. The asset name starts out equal to the store id, and the
// display name equal to the title.
IAPProductData::Fields F(std::string id, ProductKind kind, std::string title, double price, std::string reviewTitle = {}) {
    IAPProductData::Fields f;
    // Copied before the next line moves the id away; the title below follows the same order.
    f.assetName = id;
    f.id = std::move(id);
    f.type = kind;
    f.titleName = title;
    f.name = std::move(title);
    f.reviewModeTitle = std::move(reviewTitle);
    f.listPrice = Eur(price);
    return f;
}

using Runtime::Features::Rewards::OverridableLiveOpsReward;
using Runtime::Features::Rewards::OverridableRewardEntry;
using Runtime::Features::Rewards::RewardEntry;
using Runtime::Features::Rewards::RewardType;

// Hours of a timed perk, taken from the double booster's remote record when it has them.
OverridableRewardEntry PerkHours(RewardType type, float hours, const char* member) {
    RewardEntry entry;
    entry.Type = type;
    // The default hours travel in Percentage; the function returned beside the entry gives the
    // remote value, or nothing when the default should stand.
    entry.Percentage = hours;
    // The lambda keeps the bare pointer to the member name, so callers have to pass a string
    // literal or other text that outlives the product.
    return {entry, [member]() -> std::optional<float> {
                using namespace Runtime::Database;
                const auto* data = DatabaseController::TryGetData<DataJson<JsonDocument>>("DoubleBooster");
                if (!data) return std::nullopt;
                const auto& doc = data->ParsedData().Value;
                const auto it = doc.find(member);
                if (it == doc.end() || !it->is_number()) return std::nullopt;
                const double value = it->get<double>();
                // The accepted range is above 0 and up to 8760 hours, a year: 48 is taken, while 0
                // and 9000 fall back to the default. The negated test also turns NaN away.
                if (!(value > 0) || value > 24.0 * 365) return std::nullopt;
                return static_cast<float>(value);
            }};
}

} // namespace

// Adds the plain products first, then the offers that refer to them, and gives the finished
// catalog to the caller.
std::unique_ptr<ProductCatalog> BuildShippedCatalog(Currencies& currencies) {
    auto catalog = std::make_unique<ProductCatalog>();
    auto& gems = currencies.Gems();
    auto& coins = currencies.Coins();
    auto& tickets = currencies.Tickets();
    using K = ProductKind;
    catalog->Add(std::make_unique<NoAdsProductData>(
        F("starter_pack", K::NonConsumable, "Starter Pack", 2.99, "Starter Pack: no ads + 250 gems"), &gems, 250));
    catalog->Add(std::make_unique<NoAdsProductData>(F("no_ads", K::NonConsumable, "No Ads", 3.99), nullptr, 0));
    catalog->Add(std::make_unique<CurrencyProductData>(F("diamonds_medium", K::Consumable, "{0} Gems", 4.99), gems, 500));
    catalog->Add(std::make_unique<CurrencyProductData>(F("diamonds_small", K::Consumable, "{0} Gems", 0.99), gems, 80));
    // The reference is kept because the gems deal further down is a discount on this pack.
    auto& large = catalog->Add(
        std::make_unique<CurrencyProductData>(F("diamonds_large", K::Consumable, "{0} Gems", 9.99), gems, 1200));
    catalog->Add(std::make_unique<CurrencyProductData>(F("diamonds_huge", K::Consumable, "{0} Gems", 19.99), gems, 2500));
    catalog->Add(std::make_unique<CurrencyProductData>(F("coins_small", K::Consumable, "{0} Coins", 1.99), coins, 5000));
    catalog->Add(std::make_unique<CurrencyProductData>(F("coins_large", K::Consumable, "{0} Coins", 7.99), coins, 30000));
    catalog->Add(std::make_unique<CurrencyProductData>(F("tickets_pack", K::Consumable, "{0} Tickets", 1.99), tickets, 10));
    // A pack runs a promotion while its "promoCount" cell in the store's data is above 0.
    for (IAPProductData* product : catalog->AllProducts())
        if (auto* pack = product->AsCurrency())
            pack->SetPromoCountSource([name = pack->AssetName()]() -> std::int32_t {
                // Counts from 1 to 1000000 pass and anything else reads as 0, no promotion. The
                // cell is found by the pack's asset name, and only packs added above this loop get
                // a source.
                const int count = Runtime::Database::DatabaseController::GetInt("IAPs", name, "promoCount");
                return count > 0 && count <= 1'000'000 ? count : 0;
            });
    catalog->Add(std::make_unique<AutoTripleCoinsProductData>(
        F("auto_triple_coins", K::Consumable, "Auto Triple Coins", 4.99), [] { return true; }, [] { return 24; }));
    // The discounted price is written out rather than computed from the rate: half of 9.99 is
    // 4.995, listed as 4.99.
    auto& leacher = catalog->Add(
        std::make_unique<DiscountedIAPProductData>(F("leacher_offer", K::Consumable, "Gems Deal", 4.99), &large, 0.5f));
    // Offer-bound products are left out of the review-mode list, so that list does not show this
    // deal beside the pack it discounts.
    leacher.SetOfferBound(true);
    catalog->Add(std::make_unique<LimitedTimeOfferProductData>(
        F("hill_helper_pack", K::Consumable, "Hill Helper Pack", 2.99),
        std::vector<LimitedTimeOfferProductData::CurrencyData>{{&coins, 15000}, {&tickets, 5}}));
    // The double rocket booster: for good, by the hour, and by the hour with automatic triple coins.
    auto& legacy = catalog->Add(
        std::make_unique<IAPProductData>(F("double_rocket_booster", K::NonConsumable, "Double Booster", 5.99)));
    // Both timed boosters point at the permanent one, so that one has to be added first.
    catalog->Add(std::make_unique<ConsumableBoosterProductData>(
        F("double_rocket_booster_consumable", K::Consumable, "Double Booster", 1.99), &legacy,
        OverridableLiveOpsReward{
            {}, {}, {PerkHours(RewardType::DoubleRocketBoosterConsumableTime, 12, "BoosterDurationHours")}}));
    // The two perks read separate members, so remote data can change the booster's hours and leave
    // the triple coins at their default 12, or the other way round.
    catalog->Add(std::make_unique<ConsumableBoosterProductData>(
        F("double_rocket_booster_bundle", K::Consumable, "Booster Bundle", 3.99), &legacy,
        OverridableLiveOpsReward{{},
                                 {},
                                 {PerkHours(RewardType::DoubleRocketBoosterConsumableTime, 12, "BundleBoosterDurationHours"),
                                  PerkHours(RewardType::AutoTripleRewards, 12, "BundleAuto3xDurationHours")}}));
    // The farm festival's ticket bundle, sold from the store while the festival's pass runs.
    {
        Runtime::Features::Rewards::LiveOpsReward bundle;
        // Coins are priced by the player's upgrades (three upgrades' worth); the amount stands in without prices.
        bundle.Rewards = {{RewardType::Tickets, 20, 0, {}}, {RewardType::Coins, 15000, 3, {}}};
        catalog->Add(std::make_unique<FarmFestBundleOfferProductData>(
            F(ShippedProductIds::FarmFestBundle, K::Consumable, "Farm Fest Bundle", 2.99), ShippedProductIds::FarmFestInstance,
            std::move(bundle)));
    }
    // The limited offer's three tiers.
    using Tier = std::vector<LimitedTimeOfferProductData::CurrencyData>;
    catalog->Add(std::make_unique<LimitedTimeOfferProductData>(F("cvr_offer_small", K::Consumable, "Limited Offer", 1.99),
                                                               Tier{{&gems, 300}, {&coins, 10000}}));
    catalog->Add(std::make_unique<LimitedTimeOfferProductData>(F("cvr_offer_medium", K::Consumable, "Limited Offer", 4.99),
                                                               Tier{{&gems, 900}, {&coins, 30000}}));
    catalog->Add(std::make_unique<LimitedTimeOfferProductData>(F("cvr_offer_large", K::Consumable, "Limited Offer", 9.99),
                                                               Tier{{&gems, 2200}, {&coins, 80000}, {&tickets, 20}}));
    // The repurchase offer's discounted packs; the first is the fallback.
    auto discount = [&](const char* id, const char* original, double price, float rate, const char* image, const char* icon) {
        // The original is looked up as the line runs, so it has to be in the catalog already.
        // Price and rate are given side by side and have to be kept in step by hand: 0.99 less 20%
        // is 0.792, listed as 0.79.
        auto& p = catalog->Add(std::make_unique<DiscountedIAPProductData>(F(id, K::Consumable, "Comeback Deal", price),
                                                                          catalog->FindById(original), rate, image, icon));
        p.SetOfferBound(true);
    };
    discount("repurchase_diamonds_small", "diamonds_small", 0.79, 0.2f, "gem", "gem");
    discount("repurchase_diamonds_medium", "diamonds_medium", 3.79, 0.25f, "gem", "diamond");
    discount("repurchase_diamonds_large", "diamonds_large", 6.99, 0.3f, "gem", "diamond");
    discount("repurchase_coins_large", "coins_large", 5.99, 0.25f, "coin", "coin");
    // The lookup results are used directly, so these ids have to match the three tiers added above
    // letter for letter.
    for (const char* id : {"cvr_offer_small", "cvr_offer_medium", "cvr_offer_large"}) catalog->FindById(id)->SetOfferBound(true);
    return catalog;
}

// The amount and the source object play no part here: nothing flies, so refreshing the currency is
// the whole effect.
void ImmediateGrantEffects::EmitCurrencyReceive(Currency& currency, std::int32_t, Engine::GameObject&) { currency.Update(); }

// Both callbacks run before this returns, opening first, so the caller has to be ready for the
// closed one while still inside its own call.
void ImmediateGrantEffects::StartShowItemPurchase(IAPProductData& product, ProductCallback opening, ProductCallback closed) {
    if (opening) opening(product);
    if (closed) closed(product);
}

} // namespace Frostmere::Store
