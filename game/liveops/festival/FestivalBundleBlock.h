#pragma once
// The festival's ticket bundle in the store: its block shows while the festival's pass runs, with
// the bundle's content and price, and a tap buys it. The bundle's grant step hands the reward to
// the event pass controller, which queues and shows it.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/economy/rewards/RewardModel.h"
#include "game/store/offers/OfferBlocks.h"

#include <memory>
#include <string>

namespace Frostmere::Store {
class FarmFestBundleOfferProductData;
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

} // namespace Frostmere::Runtime::Features::LiveOps::EventPass
