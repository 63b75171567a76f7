#pragma once
// The Christmas offer's and the coin rush's blocks in the store: shown while the offer is on sale,
// filled from the offer's display data each time the store opens or the offer changes. A Christmas
// tap buys when the offer may be bought now and opens its popup otherwise; a coin rush tap always
// asks to buy.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"

#include <vector>

namespace Engine {
class RectTransform;
}
namespace Frostmere::Store {
class IAPStoreUI;
}
namespace Frostmere::Runtime::Features::ScheduledOffers {
class ScheduledOfferControllerBase;
namespace UI {
class ScheduledOfferShopBlock;
}
} // namespace Frostmere::Runtime::Features::ScheduledOffers

namespace Frostmere::Runtime::Features::BlackFriday {
class IBlackFridayOffer;
namespace UI {
class BlackFridayShopBlock;
}
} // namespace Frostmere::Runtime::Features::BlackFriday

namespace Frostmere::Runtime::Features::LiveOps {

class ScheduledOfferShopOfferController : public Engine::IStartable, public Engine::IDisposable {
public:
    static constexpr const char* SHOP_LOCATION = "iaps_store";
    ScheduledOfferShopOfferController(Store::IAPStoreUI& storeUI, ScheduledOffers::ScheduledOfferControllerBase& offer,
                                      ScheduledOffers::UI::ScheduledOfferShopBlock& block, bool popupWhileBlocked);
    void Start() override;
    void Dispose() override { _connections.clear(); }
    void Refresh();
    void OnPurchaseClicked(Engine::RectTransform* source);
    ScheduledOffers::UI::ScheduledOfferShopBlock* Block() const { return _block; }

private:
    Store::IAPStoreUI& _storeUI;
    ScheduledOffers::ScheduledOfferControllerBase& _offer;
    bool _popupWhileBlocked;
    ScheduledOffers::UI::ScheduledOfferShopBlock* _block;
    std::vector<Engine::Connection> _connections;
};

class ChristmasOfferShopOfferController final : public ScheduledOfferShopOfferController {
public:
    using ScheduledOfferShopOfferController::ScheduledOfferShopOfferController;
};
class CoinRushShopOfferController final : public ScheduledOfferShopOfferController {
public:
    using ScheduledOfferShopOfferController::ScheduledOfferShopOfferController;
};

// Black Friday's block: shown while the offer is available, set up from its display data each
// time the store opens or the offer changes; a tap opens the offer's cards.
class BlackFridayShopOfferController final : public Engine::IStartable, public Engine::IDisposable {
public:
    BlackFridayShopOfferController(Store::IAPStoreUI& storeUI, BlackFriday::IBlackFridayOffer& offer,
                                   BlackFriday::UI::BlackFridayShopBlock& block)
        : _storeUI(storeUI), _offer(offer), _block(block) {}
    void Start() override;
    void Dispose() override { _connections.clear(); }
    void Refresh();

private:
    Store::IAPStoreUI& _storeUI;
    BlackFriday::IBlackFridayOffer& _offer;
    BlackFriday::UI::BlackFridayShopBlock& _block;
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere::Runtime::Features::LiveOps
