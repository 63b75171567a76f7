/*
 * Carries out what a product gives once it is bought, and keeps the catalogue that owns the
 * products. A purchase enters through OnPurchase, which raises the listeners and then the kind's
 * OnPurchaseComplete; that step may pay a currency, queue a reward, raise an event, open the item
 * window or do nothing. Everything tied to one purchase travels in the GrantContext, because the
 * product objects are shared. Prices come from a source the catalogue hands to its products,
 * including those added later.
 */
#include "game/store/Products.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/storage/LocalStorage.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

namespace Frostmere::Store {

using namespace Runtime::Features::Rewards;

// Asks the source on each call, so a price that arrives late shows up without a refresh. Empty
// text also makes HasPrice, and with it CanBePurchased, false.
std::string IAPProductData::Price() const {
    if (!_priceSource) return {};
    auto price = _priceSource(ID());
    return price ? price->text : std::string();
}

// Zero stands for an unknown price; StepPercent answers it with no discount.
double IAPProductData::PriceValue() const {
    if (!_priceSource) return 0;
    auto price = _priceSource(ID());
    return price ? price->value : 0;
}

bool IAPProductData::IsPurchased() const {
    return Type() == ProductKind::NonConsumable && LocalStorage::HasStore() && LocalStorage::GetBool(OwnedKey(ID()), false);
}

// Kinds with an empty OnPurchaseComplete, such as OfferProductData, depend on the listeners to pay
// their content.
void IAPProductData::OnPurchase(GrantContext& context) {
    OnPurchased();
    OnPurchaseComplete(context);
}

void IAPProductData::OnPurchaseComplete(GrantContext& context) { ShowItemPurchase(context); }

void IAPProductData::ShowItemPurchase(GrantContext& context) {
    // A product without a title opens no window, so its opening and closed callbacks are not
    // passed on either.
    if (TitleName().empty()) return;
    context.effects.StartShowItemPurchase(*this, context.request.onRewardScreenOpening, context.request.onRewardScreenClosed);
}

void CurrencyGrant::Run(GrantContext& context) const {
    // Nothing to pay means no balance change, no event and no flight.
    if (!currency || amount <= 0) return;
    auto* target = context.request.target.Get();
    // The flag tells the currency whether icons will fly, as the shown balance then catches up
    // with them.
    currency->AddValue(amount, target != nullptr);
    // With amount 500 and a currency named Coins, the default format gives "500 Coins for IAP".
    EventBus<CurrencyTransactionEvent>::Raise(
        CurrencyTransactionEvent(currency, TransactionType::earn, amount, "iap_purchase", target ? target->Name() : "NULL",
                                 fmt::format(fmt::runtime(buttonNameFormat), amount, currency->Name()), location, false));
    if (target) context.effects.EmitCurrencyReceive(*currency, amount, *target);
}

// The authored title is a format pattern: "{0} Coins" with a count of 500 becomes "500 Coins". A
// literal brace must be doubled, and a malformed pattern throws at run time.
std::string CurrencyProductData::TitleName() const {
    return fmt::format(fmt::runtime(IAPProductData::TitleName()), CurrencyCount());
}

std::string CurrencyProductData::Name() const { return fmt::format(fmt::runtime(IAPProductData::Name()), CurrencyCount()); }

// Takes the location as a parameter so that a discounted pack can pay this amount under its own
// shop.
void CurrencyProductData::GrantReward(GrantContext& context, const std::string& location) const {
    CurrencyGrant{_currency, CurrencyCount(), "{0} {1} for IAP", location}.Run(context);
}

void CurrencyProductData::OnPurchaseComplete(GrantContext& context) { GrantReward(context, context.request.transactionLocation); }

std::int32_t DiscountedIAPProductData::OriginalCurrencyAmount() const {
    auto* currency = _original ? _original->AsCurrency() : nullptr;
    return currency ? currency->CurrencyCount() : 0;
}

// The discount touches the price, not the content: if the original pack holds 1000, 1000 is paid.
// GrantReward is called directly, so the original's OnPurchased listeners are not raised.
void DiscountedIAPProductData::OnPurchaseComplete(GrantContext& context) {
    if (auto* currency = _original ? _original->AsCurrency() : nullptr) {
        // The original's amount, booked under the shop that sold the discount.
        currency->GrantReward(context, context.request.shopID);
        return;
    }
    ShowItemPurchase(context);
}

// Each entry is a grant with its own transaction event; Run skips entries without a currency or
// with a count of zero or less.
void LimitedTimeOfferProductData::OnPurchaseComplete(GrantContext& context) {
    for (const auto& entry : _currencies)
        CurrencyGrant{entry.currency, entry.count, "{0} {1} for IAP", context.request.transactionLocation}.Run(context);
}

void NoAdsProductData::OnPurchaseComplete(GrantContext& context) {
    if (!_bonusCurrency) return;
    const std::string key = BonusKey(ID());
    // The stored flag limits the bonus to one payment per product id, however often this step runs
    // again.
    if (LocalStorage::GetInt(key, 0) == 1) return;
    LocalStorage::SetInt(key, 1);
    CurrencyGrant{_bonusCurrency, _bonusCount, "{0} {1} for Started Pack", "iaps shop"}.Run(context);
}

LiveOpsReward PerkProductData::BuildReward(const std::string& perkId, int hours) {
    RewardType type;
    if (!PerkRewards::TryGetRewardType(perkId, type))
        throw std::invalid_argument("No time reward exists for perk '" + perkId + "'. (perkId)");
    RewardEntry entry;
    entry.Type = type;
    // For a timed perk the entry's Percentage field carries the hours: 24 hours are stored as
    // 24.0.
    entry.Percentage = static_cast<float>(hours);
    return LiveOpsReward{RewardPresentation::Normal, ChestType::None, {entry}};
}

std::string PerkProductData::GetDurationLabel(const std::string& perkId) const {
    if (perkId != FeatureId()) return {};
    // BuildReward puts in exactly one entry or throws, so front() has an element to return.
    return CreateReward().Rewards.front().DurationLabel();
}

void PerkProductData::OnPurchaseComplete(GrantContext& context) {
    if (GrantsThroughRewards()) return;
    // The perk's timer is kept outside the purchase's step, so the grant waits on the reward
    // road's queue, written in the same step, and is claimed from there.
    auto reward = CreateReward();
    RewardTransactionInfo info("iap_purchase", context.request.gameLocation, context.request.shopID, context.request.shopName);
    // Must come before the move below, which leaves reward emptied.
    context.rewards.SavePendingRewards(reward, &info);
    context.queued.push_back(std::move(reward));
}

LiveOpsReward ConsumableBoosterProductData::Reward() const {
    if (!_reward) return {};
    return _reward->Resolve();
}

// Reads the authored entries, while GetDurationLabel reads the resolved ones. Entries whose type
// has no feature id are left out.
std::vector<std::string> ConsumableBoosterProductData::PerkIds() const {
    std::vector<std::string> ids;
    if (!_reward) return ids;
    for (const auto& e : _reward->Rewards) {
        std::string id;
        if (PerkRewards::TryGetFeatureId(e.Entry.Type, id)) ids.push_back(id);
    }
    return ids;
}

std::string ConsumableBoosterProductData::GetDurationLabel(const std::string& perkId) const {
    // The loop binds to a member of the returned temporary, which keeps the whole reward alive
    // until the loop ends. The first matching entry supplies the label.
    for (const auto& e : Reward().Rewards) {
        std::string id;
        if (PerkRewards::TryGetFeatureId(e.Type, id) && id == perkId) return e.DurationLabel();
    }
    return {};
}

// Pays nothing itself: the event carries the product and instance id to its listeners, and the
// item window follows.
void EventPassPremiumProductData::OnPurchaseComplete(GrantContext& context) {
    Engine::Log::Info("OnPurchaseComplete Complete");
    EventPassPremiumPurchasedEvent e;
    e.product = this;
    e.instanceId = _instanceId;
    EventBus<EventPassPremiumPurchasedEvent>::Raise(e);
    ShowItemPurchase(context);
}

void FarmFestBundleOfferProductData::OnPurchaseComplete(GrantContext& context) {
    FarmFestBundleOfferPurchasedEvent e;
    e.product = this;
    e.instanceId = _instanceId;
    // The event gets its own copy of the reward, so a listener cannot change the shared product
    // through it.
    e.reward = _reward;
    EventBus<FarmFestBundleOfferPurchasedEvent>::Raise(e);
    ShowItemPurchase(context);
}

int ReferencePriceDiscount::StepPercent(double price, double referencePrice, int step) {
    if (price <= 0 || referencePrice <= 0 || step <= 0 || price >= referencePrice) return 0;
    // Prices carry at most four decimals: in those units the arithmetic is exact.
    const long long p = std::llround(price * 10000.0), r = std::llround(referencePrice * 10000.0);
    if (p >= r) return 0;
    // Rounds the discount to the nearest step, halves up, in integers. For 7.99 against 9.99 with
    // step 5: p is 79900, r is 99900, the numerator 2000000 and the denominator 499500; 4499500 /
    // 999000 gives 4, so the result is 20. A discount under half a step gives 0.
    const long long numerator = (r - p) * 100, denominator = r * step;
    return step * static_cast<int>((2 * numerator + denominator) / (2 * denominator));
}

ProductCatalog::ProductCatalog(std::vector<std::unique_ptr<IAPProductData>> products) {
    for (auto& p : products) Add(std::move(p));
}

// The product must not be null. For a duplicate id the one passed in is destroyed and the existing
// one returned, so callers should go on with the returned reference.
IAPProductData& ProductCatalog::Add(std::unique_ptr<IAPProductData> product) {
    if (auto* existing = FindById(product->ID())) {
        Engine::Log::Warning("[ProductCatalog] {} is in the catalogue already; kept the first", product->ID());
        return *existing;
    }
    if (_priceSource) product->SetPriceSource(_priceSource);
    // The raw pointer is taken before the move empties product. It stays valid as _products grows,
    // because the objects themselves do not move.
    _view.push_back(product.get());
    _products.push_back(std::move(product));
    return *_view.back();
}

IAPProductData* ProductCatalog::FindById(const std::string& id) const {
    for (auto* p : _view)
        if (p->ID() == id) return p;
    return nullptr;
}

// Add checks ids only, so asset names may repeat; the earliest added wins.
IAPProductData* ProductCatalog::FindByAssetName(const std::string& name) const {
    for (auto* p : _view)
        if (p->AssetName() == name) return p;
    return nullptr;
}

void ProductCatalog::SetPriceSource(std::function<std::optional<Engine::StorePrice>(const std::string&)> source) {
    // Kept as well as handed out, so that Add can give it to later products.
    _priceSource = std::move(source);
    for (auto* p : _view) p->SetPriceSource(_priceSource);
}

} // namespace Frostmere::Store
