#pragma once
// The festival's sales in the store. The ticket bundle: its block shows while the festival's pass
// runs, with the bundle's content and price, and a tap buys it; the bundle's grant step hands the
// reward to the event pass controller, which queues and shows it. The premium lane: sold from the
// pass's popup and from its own block.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/economy/rewards/RewardModel.h"
#include "game/liveops/festival/ui/FestivalViews.h"
#include "game/store/Products.h"
#include "game/store/StoreService.h"
#include "game/store/offers/OfferBlocks.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/GameObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class ContainerBuilder;
}
namespace Frostmere::Store {
class FarmFestBundleOfferProductData;
class ShopBlockKit;
class StoreService;
} // namespace Frostmere::Store

namespace Frostmere::Runtime::Features::Rewards {
class RewardGranterService;
}

namespace Frostmere::Runtime::Features::LiveOps::EventPass {

class EventPassController;

class FarmFestBundleOfferBlock final : public Store::IShopBlockSource, public Engine::IStartable, public Engine::IDisposable {
public:
    static constexpr const char* SHOP_ID = "farm_tickets_offer";
    std::string _shopName = "Farm Fest Bundle Offer";
    std::string _gameLocation = "hard_shop";

    // With the reward road, the block's line says what this player would be paid (coins priced by
    // their upgrades, gems while tickets are locked).
    FarmFestBundleOfferBlock(Store::ShopBlockSlots& slots, Store::StoreService& store, Store::FarmFestBundleOfferProductData* product,
                             EventPassController& eventPass, const Rewards::RewardGranterService* rewards = nullptr);
    ~FarmFestBundleOfferBlock() override { Dispose(); }
    std::string InstanceId() const;

    void Start() override;
    void Dispose() override;
    Store::ShopBlockState BlockState() override;
    // Buys the bundle; the block refreshes once the reward screen has closed.
    void OpenFromShop(Engine::RectTransform* source) override;
    CallbackList<>& BlockChanged() override { return _changed; }

    // The bundle's content as one line: "20 TICKETS + 15000 COINS".
    static std::string ContentLine(const Runtime::Features::Rewards::LiveOpsReward& reward);

private:
    Store::ShopBlockSlots& _slots;
    Store::StoreService& _store;
    Store::FarmFestBundleOfferProductData* _product; // none: a catalogue without the bundle shows no block
    EventPassController& _eventPass;
    const Rewards::RewardGranterService* _rewards;
    CallbackList<> _changed;
    Engine::Connection _attached;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The premium lane through the store, and the store's door kept shut outside an open window.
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
    // The store's premium block sells the lane straight away, under its own shop names.
    void BuyFromShop(Engine::RectTransform* source) {
        Store::PurchaseRequest request;
        if (source) request.target = &source->GetGameObject();
        request.shopID = "premium_farm_lane";
        request.shopName = "Farm Fest";
        request.gameLocation = "hard_shop";
        _store.Purchase(_product, std::move(request));
    }
    void Start() override;
    void Dispose() override { _product.SetOwnerCheck({}); }
    ~PremiumLane() override { Dispose(); }

private:
    Store::EventPassPremiumProductData& _product;
    Store::StoreService& _store;
    EventPassController& _controller;
};

// The bundle's and the premium lane's blocks in the store, after Black Friday's: their
// registrations for the game scene.
std::vector<std::function<void(Engine::ContainerBuilder&)>> BuildFestivalShopBlocks(Store::ShopBlockKit& blocks);

} // namespace Frostmere::Runtime::Features::LiveOps::EventPass
