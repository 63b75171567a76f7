#pragma once
// Every store product with its kind, and the grant step each kind runs once its purchase has
// gone through. Products are shared for the whole process; what belongs to one purchase (where
// the icons fly from, the screen's callbacks, the transaction texts) comes with the purchase.
#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/services/IStoreService.h"
#include "game/economy/rewards/RewardModel.h"
#include "game/shell/events/IEvent.h"
#include "game/shell/storage/CallbackList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Frostmere {
class Currency;
}
namespace Frostmere::Runtime::Features::Rewards {
class RewardGranterService;
}

namespace Frostmere::Store {

using ProductKind = Engine::StoreProductKind;
class IAPProductData;

using ProductCallback = std::function<void(IAPProductData&)>;

// The run-time side of one purchase: the screen that takes the product owns it.
struct PurchaseRequest {
    Engine::Ref<Engine::GameObject> target; // icons fly from here; none skips the flight
    std::string shopID, shopName, gameLocation;
    std::string transactionLocation = "iaps shop";
    ProductCallback onRewardScreenOpening, onRewardScreenClosed;
};

// What grants show on screen; the store screen brings the real one.
class IStoreGrantEffects {
public:
    virtual ~IStoreGrantEffects() = default;
    // Fly `amount` of the currency to the bar from the target; the shown balance catches up.
    virtual void EmitCurrencyReceive(Currency& currency, std::int32_t amount, Engine::GameObject& from) = 0;
    // The item window for a product without a grant of its own; calls closed when it closes.
    virtual void StartShowItemPurchase(IAPProductData& product, ProductCallback opening, ProductCallback closed) = 0;
};

// What a grant step may use: it runs inside the purchase's committed step.
struct GrantContext {
    const PurchaseRequest& request;
    IStoreGrantEffects& effects;
    Runtime::Features::Rewards::RewardGranterService& rewards;
    // Groups queued on the reward road by this step; shown once the step has committed.
    std::vector<Runtime::Features::Rewards::LiveOpsReward>& queued;
};

class CurrencyProductData;
class DiscountedIAPProductData;
class IPerkDurationProduct;
class IReferencePriceProduct;

// What a product is: each kind answers for itself, so no caller needs to try one class after another.
enum class ProductClass {
    Plain,
    Currency,
    Discounted,
    LimitedTimeOffer,
    NoAds,
    Perk,
    ConsumableBooster,
    EventPassPremium,
    FarmFestBundle,
    Offer
};

class IAPProductData {
public:
    struct Fields {
        std::string assetName; // the row id in the "IAPs" data set
        std::string id;        // the store's product id
        ProductKind type = ProductKind::Consumable;
        std::string titleName, name;
        std::string reviewModeTitle;
        bool reviewModeIsNew = false;
        // The catalogue's price table: what the desktop store sells it for.
        Engine::StorePrice listPrice;
    };
    explicit IAPProductData(Fields fields) : _f(std::move(fields)) {}
    virtual ~IAPProductData() = default;
    IAPProductData(const IAPProductData&) = delete;
    IAPProductData& operator=(const IAPProductData&) = delete;

    const std::string& AssetName() const { return _f.assetName; }
    const std::string& ID() const { return _f.id; }
    ProductKind Type() const { return _f.type; }
    virtual ProductClass Class() const { return ProductClass::Plain; }
    // The product as a currency pack, a discounted pack, a seller of timed perks or a product priced
    // against another; none when it is not one.
    CurrencyProductData* AsCurrency();
    const CurrencyProductData* AsCurrency() const;
    const DiscountedIAPProductData* AsDiscounted() const;
    virtual IPerkDurationProduct* AsPerkDurations() { return nullptr; }
    virtual IReferencePriceProduct* AsReferencePriced() { return nullptr; }
    const IPerkDurationProduct* AsPerkDurations() const { return const_cast<IAPProductData*>(this)->AsPerkDurations(); }
    const IReferencePriceProduct* AsReferencePriced() const { return const_cast<IAPProductData*>(this)->AsReferencePriced(); }
    // The icon of the window that shows a purchase without a grant of its own.
    virtual const char* RevealIcon() const { return "star"; }
    virtual std::string TitleName() const { return _f.titleName; }
    virtual std::string Name() const { return _f.name; }
    std::string ReviewModeTitle() const { return _f.reviewModeTitle.empty() ? TitleName() : _f.reviewModeTitle; }
    bool ReviewModeIsNew() const { return _f.reviewModeIsNew; }
    const Engine::StorePrice& ListPrice() const { return _f.listPrice; }

    // The store's price; empty text while unknown.
    std::string Price() const;
    bool HasPrice() const { return !Price().empty(); }
    double PriceValue() const;
    void SetPriceSource(std::function<std::optional<Engine::StorePrice>(const std::string&)> source) {
        _priceSource = std::move(source);
    }

    // Owned: a non-consumable after its purchase or a restore on this device.
    bool IsPurchased() const;
    bool CanBePurchased() const { return (Type() != ProductKind::Consumable && IsPurchased()) ? false : HasPrice(); }
    static std::string OwnedKey(const std::string& id) { return "IAP_OWNED_" + id; }

    // Sold only through an offer, which checks its window, cap and step before each purchase.
    virtual bool IsOfferBound() const { return _offerBound; }
    void SetOfferBound(bool bound) { _offerBound = bound; }
    // The offer's check; without one an offer-bound product cannot be bought.
    void SetOwnerCheck(std::function<bool()> check) { _ownerCheck = std::move(check); }
    bool OwnerAllows() const { return !IsOfferBound() || (_ownerCheck && _ownerCheck()); }
    // An offer is there to answer for the product (and to pay its content).
    bool HasOwner() const { return static_cast<bool>(_ownerCheck); }

    // The grant: the listeners first, then the kind's own grant.
    void OnPurchase(GrantContext& context);
    CallbackList<> OnPurchased;

protected:
    virtual void OnPurchaseComplete(GrantContext& context);
    void ShowItemPurchase(GrantContext& context);

private:
    Fields _f;
    std::function<std::optional<Engine::StorePrice>(const std::string&)> _priceSource;
    bool _offerBound = false;
    std::function<bool()> _ownerCheck;
};

// The currency grant shared by the kinds that pay a currency.
struct CurrencyGrant {
    Currency* currency = nullptr;
    std::int32_t amount = 0;
    std::string buttonNameFormat = "{0} {1} for IAP";
    std::string location;
    void Run(GrantContext& context) const;
};

class CurrencyProductData final : public IAPProductData {
public:
    static constexpr ProductClass Kind = ProductClass::Currency;
    ProductClass Class() const override { return Kind; }
    CurrencyProductData(Fields fields, Currency& currency, std::int32_t count, std::int32_t promoCount = 0)
        : IAPProductData(std::move(fields)), _currency(&currency), _count(count), _promoCount(promoCount) {}
    Currency& GetCurrency() const { return *_currency; }
    std::int32_t CurrencyCount() const { return _count; }
    std::int32_t DefaultCurrencyCount() const { return _count; }
    bool IsPromotionActive() const { return PromoCount() > 0; }
    // The promotion's own numbers: the doubled value and the regular one it replaces.
    std::int32_t PromotionCount() const { return IsPromotionActive() ? PromoCount() : _count; }
    // Where a running promotion's count is read afresh on every use (remote data); none keeps the built value.
    void SetPromoCountSource(std::function<std::int32_t()> source) { _promoSource = std::move(source); }
    std::string TitleName() const override;
    std::string Name() const override;
    void GrantReward(GrantContext& context, const std::string& location) const;

protected:
    void OnPurchaseComplete(GrantContext& context) override;

private:
    std::int32_t PromoCount() const { return _promoSource ? _promoSource() : _promoCount; }
    Currency* _currency;
    std::int32_t _count, _promoCount;
    std::function<std::int32_t()> _promoSource;
};

class DiscountedIAPProductData final : public IAPProductData {
public:
    static constexpr ProductClass Kind = ProductClass::Discounted;
    ProductClass Class() const override { return Kind; }
    DiscountedIAPProductData(Fields fields, IAPProductData* original, float discountRate = 0.2f, std::string offerImage = {},
                             std::string icon = {})
        : IAPProductData(std::move(fields)), _original(original), _discountRate(discountRate), _offerImage(std::move(offerImage)),
          _icon(std::move(icon)) {}
    IAPProductData* OriginalProduct() const { return _original; }
    float DiscountRate() const { return _discountRate; }
    // Sprite names: the picture on an offer's menu button, and the pack's icon in its popup.
    const std::string& OfferImage() const { return _offerImage; }
    const std::string& Icon() const { return _icon.empty() ? _offerImage : _icon; }
    std::int32_t OriginalCurrencyAmount() const;
    std::string TitleName() const override { return _original ? _original->TitleName() : IAPProductData::TitleName(); }
    std::string Name() const override { return _original ? _original->Name() : IAPProductData::Name(); }

protected:
    void OnPurchaseComplete(GrantContext& context) override;

private:
    IAPProductData* _original;
    float _discountRate;
    std::string _offerImage, _icon;
};

class LimitedTimeOfferProductData final : public IAPProductData {
public:
    static constexpr ProductClass Kind = ProductClass::LimitedTimeOffer;
    ProductClass Class() const override { return Kind; }
    struct CurrencyData {
        Currency* currency = nullptr;
        std::int32_t count = 0;
    };
    LimitedTimeOfferProductData(Fields fields, std::vector<CurrencyData> currencies)
        : IAPProductData(std::move(fields)), _currencies(std::move(currencies)) {}
    const std::vector<CurrencyData>& CurrenciesData() const { return _currencies; }

protected:
    void OnPurchaseComplete(GrantContext& context) override;

private:
    std::vector<CurrencyData> _currencies;
};

class NoAdsProductData final : public IAPProductData {
public:
    static constexpr ProductClass Kind = ProductClass::NoAds;
    ProductClass Class() const override { return Kind; }
    const char* RevealIcon() const override { return "close"; }
    NoAdsProductData(Fields fields, Currency* bonusCurrency, std::int32_t bonusCount)
        : IAPProductData(std::move(fields)), _bonusCurrency(bonusCurrency), _bonusCount(bonusCount) {}
    static std::string BonusKey(const std::string& id) { return "IAP_BONUS_CLAIMED_" + id; }
    Currency* BonusCurrency() const { return _bonusCurrency; }
    std::int32_t BonusCount() const { return _bonusCount; }

protected:
    void OnPurchaseComplete(GrantContext& context) override;

private:
    Currency* _bonusCurrency;
    std::int32_t _bonusCount;
};

class IPerkDurationProduct {
public:
    virtual ~IPerkDurationProduct() = default;
    virtual bool IsEnabled() const = 0;
    virtual std::vector<std::string> PerkIds() const = 0;
    virtual std::string GetDurationLabel(const std::string& perkId) const = 0;
};

class PerkProductData : public IAPProductData, public IPerkDurationProduct {
public:
    static constexpr ProductClass Kind = ProductClass::Perk;
    ProductClass Class() const override { return Kind; }
    IPerkDurationProduct* AsPerkDurations() override { return this; }
    PerkProductData(Fields fields, std::function<bool()> isEnabled, std::function<int()> durationHours)
        : IAPProductData(std::move(fields)), _isEnabled(std::move(isEnabled)), _durationHours(std::move(durationHours)) {}
    bool IsEnabled() const override { return _isEnabled ? _isEnabled() : false; }
    int DurationHours() const { return _durationHours ? _durationHours() : 0; }
    bool GrantsThroughRewards() const { return _grantsThroughRewards && _grantsThroughRewards(); }
    void SetRewardGrantCondition(std::function<bool()> condition) { _grantsThroughRewards = std::move(condition); }
    virtual std::string FeatureId() const = 0;
    std::vector<std::string> PerkIds() const override { return {FeatureId()}; }
    Runtime::Features::Rewards::LiveOpsReward CreateReward() const { return BuildReward(FeatureId(), DurationHours()); }
    // Throws std::invalid_argument for a perk without a timed reward kind.
    static Runtime::Features::Rewards::LiveOpsReward BuildReward(const std::string& perkId, int hours);
    std::string GetDurationLabel(const std::string& perkId) const override;

protected:
    void OnPurchaseComplete(GrantContext& context) override;

private:
    std::function<bool()> _isEnabled;
    std::function<int()> _durationHours;
    std::function<bool()> _grantsThroughRewards;
};

class AutoTripleCoinsProductData final : public PerkProductData {
public:
    using PerkProductData::PerkProductData;
    std::string FeatureId() const override { return "auto_triple_coins"; }
    const char* RevealIcon() const override { return "triple_coins"; }
};

class IReferencePriceProduct {
public:
    virtual ~IReferencePriceProduct() = default;
    virtual IAPProductData* ReferencePriceProduct() const = 0;
};

class ConsumableBoosterProductData final : public IAPProductData, public IPerkDurationProduct, public IReferencePriceProduct {
public:
    static constexpr ProductClass Kind = ProductClass::ConsumableBooster;
    ProductClass Class() const override { return Kind; }
    IPerkDurationProduct* AsPerkDurations() override { return this; }
    IReferencePriceProduct* AsReferencePriced() override { return this; }
    const char* RevealIcon() const override { return "rocket"; }
    ConsumableBoosterProductData(Fields fields, IAPProductData* referencePrice,
                                 std::optional<Runtime::Features::Rewards::OverridableLiveOpsReward> reward)
        : IAPProductData(std::move(fields)), _referencePriceProduct(referencePrice), _reward(std::move(reward)) {
        SetOfferBound(true);
    }
    bool IsEnabled() const override { return true; }
    Runtime::Features::Rewards::LiveOpsReward Reward() const;
    const std::optional<Runtime::Features::Rewards::OverridableLiveOpsReward>& AuthoredReward() const { return _reward; }
    std::vector<std::string> PerkIds() const override;
    std::string GetDurationLabel(const std::string& perkId) const override;
    IAPProductData* ReferencePriceProduct() const override {
        return _referencePriceProduct == this ? nullptr : _referencePriceProduct;
    }

protected:
    void OnPurchaseComplete(GrantContext&) override {}

private:
    IAPProductData* _referencePriceProduct;
    std::optional<Runtime::Features::Rewards::OverridableLiveOpsReward> _reward;
};

class EventPassPremiumProductData;
class FarmFestBundleOfferProductData;

struct EventPassPremiumPurchasedEvent : IEvent {
    EventPassPremiumProductData* product = nullptr;
    std::string instanceId;
};
struct FarmFestBundleOfferPurchasedEvent : IEvent {
    FarmFestBundleOfferProductData* product = nullptr;
    std::string instanceId;
    Runtime::Features::Rewards::LiveOpsReward reward;
};

class EventPassPremiumProductData final : public IAPProductData {
public:
    static constexpr ProductClass Kind = ProductClass::EventPassPremium;
    ProductClass Class() const override { return Kind; }
    EventPassPremiumProductData(Fields fields, std::string instanceId)
        : IAPProductData(std::move(fields)), _instanceId(std::move(instanceId)) {}
    const std::string& InstanceId() const { return _instanceId; }

protected:
    void OnPurchaseComplete(GrantContext& context) override;

private:
    std::string _instanceId;
};

class FarmFestBundleOfferProductData final : public IAPProductData {
public:
    static constexpr ProductClass Kind = ProductClass::FarmFestBundle;
    ProductClass Class() const override { return Kind; }
    FarmFestBundleOfferProductData(Fields fields, std::string instanceId, Runtime::Features::Rewards::LiveOpsReward reward)
        : IAPProductData(std::move(fields)), _instanceId(std::move(instanceId)), _reward(std::move(reward)) {}
    const std::string& InstanceId() const { return _instanceId; }
    const Runtime::Features::Rewards::LiveOpsReward& Reward() const { return _reward; }

protected:
    void OnPurchaseComplete(GrantContext& context) override;

private:
    std::string _instanceId;
    Runtime::Features::Rewards::LiveOpsReward _reward;
};

// Offers whose controller grants the content on OnPurchased.
class OfferProductData final : public IAPProductData {
public:
    static constexpr ProductClass Kind = ProductClass::Offer;
    ProductClass Class() const override { return Kind; }
    enum class Offer { BlackFriday, ChainOffer, ScheduledOffer, PiggyBank };
    OfferProductData(Fields fields, Offer offer) : IAPProductData(std::move(fields)), _offer(offer) { SetOfferBound(true); }
    Offer OfferKind() const { return _offer; }

protected:
    void OnPurchaseComplete(GrantContext&) override {}

private:
    Offer _offer;
};

// The product as its kind T (a class with a `Kind`); null for none or another kind.
template <typename T>
T* ProductAs(IAPProductData* product) {
    return product && product->Class() == T::Kind ? static_cast<T*>(product) : nullptr;
}
template <typename T>
const T* ProductAs(const IAPProductData* product) {
    return product && product->Class() == T::Kind ? static_cast<const T*>(product) : nullptr;
}

inline CurrencyProductData* IAPProductData::AsCurrency() { return ProductAs<CurrencyProductData>(this); }
inline const CurrencyProductData* IAPProductData::AsCurrency() const { return ProductAs<CurrencyProductData>(this); }
inline const DiscountedIAPProductData* IAPProductData::AsDiscounted() const { return ProductAs<DiscountedIAPProductData>(this); }

struct ReferencePriceDiscount {
    // Whole percent of price against referencePrice, rounded to a multiple of step.
    static int StepPercent(double price, double referencePrice, int step);
};

// Every product of the game, loaded once for the process.
class ProductCatalog {
public:
    ProductCatalog() = default;
    explicit ProductCatalog(std::vector<std::unique_ptr<IAPProductData>> products);
    // A product of a later feature joins the catalogue; an id already there keeps the first.
    IAPProductData& Add(std::unique_ptr<IAPProductData> product);
    const std::vector<IAPProductData*>& AllProducts() const { return _view; }
    IAPProductData* FindById(const std::string& id) const;
    // The product under id as its kind T; null when there is none or it is another kind.
    template <typename T>
    T* FindAs(const std::string& id) const {
        return ProductAs<T>(FindById(id));
    }
    IAPProductData* FindByAssetName(const std::string& name) const;
    void SetPriceSource(std::function<std::optional<Engine::StorePrice>(const std::string&)> source);

private:
    std::vector<std::unique_ptr<IAPProductData>> _products;
    std::vector<IAPProductData*> _view;
    std::function<std::optional<Engine::StorePrice>(const std::string&)> _priceSource;
};

} // namespace Frostmere::Store
