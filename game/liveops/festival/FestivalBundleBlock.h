#pragma once
// The festival's sales in the store: the ticket bundle's block while the festival's pass runs and
// the premium lane's block while premium is left to buy, each a view of its own with its price,
// and a tap that buys through the store. The bundle's grant step hands the reward to the event
// pass controller, which queues and shows it; the blocks refresh once the reward screen closes.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "engine/di/IInjectable.h"
#include "game/liveops/festival/ui/FestivalViews.h"
#include "game/shell/storage/CallbackList.h"
#include "game/store/Products.h"
#include "game/store/StoreService.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class ContainerBuilder;
class GameObject;
class Text;
} // namespace Engine
namespace Frostmere::UI {
class TweenButton;
}
namespace Frostmere::Store {
class FarmFestBundleOfferProductData;
class IAPStoreUI;
class ShopBlockKit;
class StoreService;
} // namespace Frostmere::Store

namespace Frostmere::Runtime::Features::Rewards {
class LiveOpsRewardEntryWidget;
class RewardGranterService;
} // namespace Frostmere::Runtime::Features::Rewards

namespace Frostmere::Runtime::Features::LiveOps::EventPass {

class EventPassConfig;
class EventPassController;

// What the two festival blocks share: a price label with its loading element, a buy button and
// a purchase whose end (the reward screen closed) refreshes the block and raises Purchased.
class FarmFestShopBlockBase : public Engine::Component {
public:
    struct Parts {
        Frostmere::UI::TweenButton* buyButton = nullptr;
        Engine::Text* priceLabel = nullptr;
        Engine::GameObject* priceLoading = nullptr;
        Rewards::LiveOpsRewardEntryWidget* rewardListWidget = nullptr; // the bundle's only
    };
    std::string _shopName;
    std::string _gameLocation = "hard_shop";

    // Also makes the buy button's tap the purchase.
    void SetParts(Parts parts);
    void RefreshView();
    void Purchase();
    CallbackList<> Purchased;

    void OnDestroy() override { _tap.Release(); }

protected:
    FarmFestShopBlockBase(const char* shopId, std::string shopName) : _shopName(std::move(shopName)), _shopId(shopId) {}
    virtual Store::IAPProductData* Product() const = 0;
    virtual void RefreshContent() {}
    Parts _parts;
    Store::StoreService* _store = nullptr;

private:
    const char* _shopId;
    Engine::Connection _tap;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

class FarmFestBundleOfferBlock final : public FarmFestShopBlockBase, public Engine::IInjectable {
public:
    static constexpr const char* SHOP_ID = "farm_tickets_offer";
    const char* TypeName() const override { return "FarmFestBundleOfferBlock"; }
    FarmFestBundleOfferBlock() : FarmFestShopBlockBase(SHOP_ID, "Farm Fest Bundle Offer") {}
    void Inject(Engine::Container& container) override;
    void Construct(const Rewards::RewardGranterService& granterService, Store::StoreService& store,
                   Store::FarmFestBundleOfferProductData* product);
    // The product's instance id; empty without a bundle in the catalogue (then no block shows).
    std::string InstanceId() const;
    Store::FarmFestBundleOfferProductData* BundleProduct() const { return _product; }

private:
    Store::IAPProductData* Product() const override;
    void RefreshContent() override;
    Store::FarmFestBundleOfferProductData* _product = nullptr;
    const Rewards::RewardGranterService* _granterService = nullptr;
};

class FarmFestPremiumIapBlock final : public FarmFestShopBlockBase, public Engine::IInjectable {
public:
    static constexpr const char* SHOP_ID = "premium_farm_lane";
    const char* TypeName() const override { return "FarmFestPremiumIapBlock"; }
    FarmFestPremiumIapBlock() : FarmFestShopBlockBase(SHOP_ID, "Farm Fest") {}
    void Inject(Engine::Container& container) override;
    void Construct(const EventPassConfig& config, Store::StoreService& store, Store::EventPassPremiumProductData& premium);
    // The pass's instance id.
    std::string EventId() const;

private:
    Store::IAPProductData* Product() const override { return _premium; }
    const EventPassConfig* _config = nullptr;
    Store::EventPassPremiumProductData* _premium = nullptr;
};

// Shows each festival block while it has something to sell, each time the store opens and after
// each of the blocks' purchases. Keeps the bundle from being sold outside its pass's window.
class FarmFestShopOffersController final : public Engine::IStartable, public Engine::IDisposable {
public:
    FarmFestShopOffersController(Store::IAPStoreUI& storeUI, EventPassController& eventPass,
                                 FarmFestBundleOfferBlock& bundleBlock, FarmFestPremiumIapBlock& premiumBlock)
        : _storeUI(storeUI), _eventPass(eventPass), _bundleBlock(bundleBlock), _premiumBlock(premiumBlock) {}
    ~FarmFestShopOffersController() override { Dispose(); }
    void Start() override;
    void Dispose() override;
    void Refresh();

private:
    Store::IAPStoreUI& _storeUI;
    EventPassController& _eventPass;
    FarmFestBundleOfferBlock& _bundleBlock;
    FarmFestPremiumIapBlock& _premiumBlock;
    std::vector<Engine::Connection> _connections;
};

// The premium lane through the festival's own popups, and the store's door kept shut outside an
// open window.
class PremiumLane final : public UI::IPremiumLaneStore, public Engine::IStartable, public Engine::IDisposable {
public:
    PremiumLane(Store::EventPassPremiumProductData& product, Store::StoreService& store, EventPassController& controller)
        : _product(product), _store(store), _controller(controller) {}
    std::string PriceText() const override { return _product.Price(); }
    void Buy(const std::string& location) override {
        Store::PurchaseRequest request;
        request.shopID = _product.ID();
        request.shopName = "farmfest_premium";
        request.gameLocation = location;
        request.transactionLocation = location;
        _store.Purchase(_product, std::move(request));
    }
    Store::EventPassPremiumProductData& Product() const { return _product; }
    void Start() override;
    void Dispose() override { _product.SetOwnerCheck({}); }
    ~PremiumLane() override { Dispose(); }

private:
    Store::EventPassPremiumProductData& _product;
    Store::StoreService& _store;
    EventPassController& _controller;
};

// The bundle's and the premium lane's blocks in the store's list, after Black Friday's.
struct FestivalShopBlocks {
    FarmFestBundleOfferBlock& bundle;
    FarmFestPremiumIapBlock& premium;
};
FestivalShopBlocks BuildFestivalShopBlocks(Store::ShopBlockKit& blocks);

} // namespace Frostmere::Runtime::Features::LiveOps::EventPass
