#include "game/liveops/festival/FestivalBundleBlock.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/liveops/festival/EventPassController.h"
#include "game/store/Products.h"
#include "game/store/ShopBlocks.h"
#include "game/store/StoreService.h"

#include <fmt/format.h>

namespace Frostmere::Runtime::Features::LiveOps::EventPass {

FarmFestBundleOfferBlock::FarmFestBundleOfferBlock(Store::ShopBlockSlots& slots, Store::StoreService& store,
                                                   Store::FarmFestBundleOfferProductData* product, EventPassController& eventPass,
                                                   const Rewards::RewardGranterService* rewards)
    : _slots(slots), _store(store), _product(product), _eventPass(eventPass), _rewards(rewards) {}

std::string FarmFestBundleOfferBlock::InstanceId() const { return _product ? _product->InstanceId() : std::string(); }

void FarmFestBundleOfferBlock::Start() {
    if (!_product) {
        Engine::Log::Warning("[FarmFestBundleOfferBlock] The catalogue sells no festival bundle; its store block stays empty.");
        return;
    }
    // Sold only while its pass runs, also when something other than this block asks the store.
    _product->SetOfferBound(true);
    _product->SetOwnerCheck([this] { return _eventPass.IsEventActive(InstanceId()); });
    _attached = _slots.Attach(Store::ShopBlockSlot::FestivalBundle, *this);
}

void FarmFestBundleOfferBlock::Dispose() {
    _attached.Release();
    if (_product) _product->SetOwnerCheck({});
}

std::string FarmFestBundleOfferBlock::ContentLine(const Rewards::LiveOpsReward& reward) {
    using Rewards::RewardType;
    std::string line;
    for (const auto& e : reward.Rewards) {
        const char* name = "GIFT";
        switch (e.Type) {
        case RewardType::Coins: name = "COINS"; break;
        case RewardType::Gems:
        case RewardType::Diamonds: name = "GEMS"; break;
        case RewardType::Tickets: name = "TICKETS"; break;
        case RewardType::EventCurrency: name = "FESTIVAL POINTS"; break;
        case RewardType::Skin: name = "RIDER"; break;
        default: break;
        }
        const std::string part = e.Type != RewardType::Skin && e.Amount > 0 ? fmt::format("{} {}", e.Amount, name) : std::string(name);
        line += (line.empty() ? "" : " + ") + part;
    }
    return line;
}

Store::ShopBlockState FarmFestBundleOfferBlock::BlockState() {
    Store::ShopBlockState state;
    state.visible = _product && _eventPass.IsEventActive(InstanceId());
    if (!state.visible) return state;
    state.title = "FARM FEST BUNDLE";
    state.price = _product->Price(); // empty while the store has no price: the block shows "..."
    auto shown = _product->Reward();
    if (_rewards)
        for (auto& entry : shown.Rewards) entry = _rewards->ResolveForPlayer(entry);
    if (const auto line = ContentLine(shown); !line.empty()) state.cards.push_back(line);
    return state;
}

void FarmFestBundleOfferBlock::OpenFromShop(Engine::RectTransform* source) {
    if (!_product) return;
    Store::PurchaseRequest request;
    if (source) request.target = &source->GetGameObject();
    request.shopID = SHOP_ID;
    request.shopName = _shopName;
    request.gameLocation = _gameLocation;
    request.onRewardScreenClosed = [this, alive = std::weak_ptr<bool>(_alive)](Store::IAPProductData&) {
        if (!alive.expired()) _changed();
    };
    _store.Purchase(*_product, std::move(request));
}

void PremiumLane::Start() {
    _product.SetOwnerCheck([this] { return _controller.CanBuyPremium(_product.InstanceId()); });
}

std::vector<std::function<void(Engine::ContainerBuilder&)>> BuildFestivalShopBlocks(Store::ShopBlockKit& blocks) {
    std::vector<std::function<void(Engine::ContainerBuilder&)>> registrations;
    for (const auto& [slot, rank] : {std::pair{Store::ShopBlockSlot::FestivalBundle, -60}, std::pair{Store::ShopBlockSlot::FestivalPremium, -50}})
        registrations.push_back(Store::SlotBlockRegistration(
            blocks.OfferBlock(Store::ShopBlockId(slot), Frostmere::UI::Palette::Green, {Store::ShopSection::Specials, rank}), slot));
    return registrations;
}

} // namespace Frostmere::Runtime::Features::LiveOps::EventPass
