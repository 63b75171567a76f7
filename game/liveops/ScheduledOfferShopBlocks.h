#pragma once
// The Christmas offer's and the coin rush's blocks in the store: shown while the offer is on sale.
// A Christmas tap buys when the offer may be bought now and opens its popup otherwise; a coin
// rush tap always asks to buy.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/store/offers/OfferBlocks.h"

#include <string>

namespace Frostmere::Runtime::Features::ScheduledOffers {
class ScheduledOfferControllerBase;
}

namespace Frostmere::Runtime::Features::LiveOps {

class ScheduledOfferShopOfferController : public Store::IShopBlockSource, public Engine::IStartable, public Engine::IDisposable {
public:
    static constexpr const char* SHOP_LOCATION = "iaps_store";
    ScheduledOfferShopOfferController(Store::ShopBlockSlots& slots, ScheduledOffers::ScheduledOfferControllerBase& offer,
                                      Store::ShopBlockSlot slot, std::string title, bool popupWhileBlocked);
    void Start() override;
    void Dispose() override;
    Store::ShopBlockState BlockState() override;
    void OpenFromShop(Engine::RectTransform* source) override;
    CallbackList<>& BlockChanged() override { return _changed; }

private:
    Store::ShopBlockSlots& _slots;
    ScheduledOffers::ScheduledOfferControllerBase& _offer;
    Store::ShopBlockSlot _slot;
    std::string _title;
    bool _popupWhileBlocked;
    CallbackList<> _changed;
    Engine::Connection _attached, _availability;
};

class ChristmasOfferShopOfferController final : public ScheduledOfferShopOfferController {
public:
    using ScheduledOfferShopOfferController::ScheduledOfferShopOfferController;
};
class CoinRushShopOfferController final : public ScheduledOfferShopOfferController {
public:
    using ScheduledOfferShopOfferController::ScheduledOfferShopOfferController;
};

} // namespace Frostmere::Runtime::Features::LiveOps
