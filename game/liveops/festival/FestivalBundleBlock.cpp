/*
 * Builds the festival's bundle and premium blocks for the store, shows each while its product can
 * be sold and passes taps on to the store. BuildFestivalShopBlocks makes both rows hidden, Inject
 * gives them product and store, and the offers controller then decides which to show: at its
 * start, on each store opening and after a purchase. The blocks share one base for price and
 * purchase and differ in product and content. PremiumLane ties the premium product's owner check
 * to the pass.
 */
#include "game/liveops/festival/FestivalBundleBlock.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/economy/rewards/ui/RewardWidgets.h"
#include "game/liveops/festival/EventPass.h"
#include "game/liveops/festival/EventPassController.h"
#include "game/store/Products.h"
#include "game/store/ShippedCatalog.h"
#include "game/store/ShopBlocks.h"
#include "game/store/StoreScreen.h"
#include "game/store/StoreService.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"

namespace Frostmere::Runtime::Features::LiveOps::EventPass {

using Frostmere::UI::ScreenKit;

void FarmFestShopBlockBase::SetParts(Parts parts) {
    _parts = parts;
    _tap = _parts.buyButton ? _parts.buyButton->_onClick.AddListener([this] { Purchase(); }) : Engine::Connection{};
}

// An empty price covers both a missing product and a price the store has yet to deliver. The label
// and the loading mark are switched on opposite conditions, so one of them shows at a time.
void FarmFestShopBlockBase::RefreshView() {
    auto* product = Product();
    const std::string price = product ? product->Price() : std::string();
    if (_parts.priceLabel) {
        _parts.priceLabel->SetText(price);
        _parts.priceLabel->GetGameObject().SetActive(!price.empty());
    }
    if (_parts.priceLoading) _parts.priceLoading->SetActive(price.empty());
    RefreshContent();
    // Pressable even with no price: Purchase itself returns when the product or the store is
    // missing.
    if (_parts.buyButton) _parts.buyButton->SetInteractable(true);
}

void FarmFestShopBlockBase::Purchase() {
    auto* product = Product();
    if (!product || !_store) return;
    Store::PurchaseRequest request;
    request.target = &GetGameObject(); // the rewards fly from the block itself
    request.shopID = _shopId;
    request.shopName = _shopName;
    request.gameLocation = _gameLocation;
    // The reward screen may close after this block is gone, so the weak_ptr test must stay ahead
    // of the member calls. Purchased comes last because its listeners can hide the block.
    request.onRewardScreenClosed = [this, alive = std::weak_ptr<bool>(_alive)](Store::IAPProductData&) {
        if (alive.expired()) return;
        RefreshView();
        Purchased();
    };
    _store->Purchase(*product, std::move(request));
}

// FindAs gives null when the bundle is not in the catalogue, and Construct accepts that.
void FarmFestBundleOfferBlock::Inject(Engine::Container& container) {
    auto* bundle = container.Resolve<Store::ProductCatalog>().FindAs<Store::FarmFestBundleOfferProductData>(
        Store::ShippedProductIds::FarmFestBundle);
    Construct(container.Resolve<Rewards::RewardGranterService>(), container.Resolve<Store::StoreService>(), bundle);
}

void FarmFestBundleOfferBlock::Construct(const Rewards::RewardGranterService& granterService, Store::StoreService& store,
                                         Store::FarmFestBundleOfferProductData* product) {
    _granterService = &granterService;
    _store = &store;
    _product = product;
    if (!_product)
        Engine::Log::Warning("[FarmFestBundleOfferBlock] The catalogue sells no festival bundle; its store block stays hidden.");
}

std::string FarmFestBundleOfferBlock::InstanceId() const { return _product ? _product->InstanceId() : std::string(); }

Store::IAPProductData* FarmFestBundleOfferBlock::Product() const { return _product; }

// Runs with each RefreshView, so the amounts follow upgrades and unlocks made since the last one.
void FarmFestBundleOfferBlock::RefreshContent() {
    // What this player would be paid: coins priced by their upgrades, gems while tickets are locked.
    if (_parts.rewardListWidget && _product && _granterService)
        _parts.rewardListWidget->Setup(&_product->Reward(), *_granterService, true, {}, false);
}

// The lane hands out its product by reference, so unlike the bundle there is no null case here.
void FarmFestPremiumIapBlock::Inject(Engine::Container& container) {
    Construct(container.Resolve<EventPassConfig>(), container.Resolve<Store::StoreService>(),
              container.Resolve<PremiumLane>().Product());
}

void FarmFestPremiumIapBlock::Construct(const EventPassConfig& config, Store::StoreService& store,
                                        Store::EventPassPremiumProductData& premium) {
    _config = &config;
    _store = &store;
    _premium = &premium;
}

std::string FarmFestPremiumIapBlock::EventId() const { return _config ? _config->EventId() : std::string(); }

void FarmFestShopOffersController::Start() {
    // Without this a second Start would add the listeners again and refresh twice for one store
    // opening.
    if (!_connections.empty()) return;
    _connections.push_back(_storeUI.StoreOpened.Add([this] { Refresh(); }));
    _connections.push_back(_bundleBlock.Purchased.Add([this] { Refresh(); }));
    _connections.push_back(_premiumBlock.Purchased.Add([this] { Refresh(); }));
    // Sold only while its pass runs, also when something other than this block asks the store.
    if (auto* bundle = _bundleBlock.BundleProduct()) {
        bundle->SetOfferBound(true);
        // Asks the pass at each check instead of storing an answer. The lambda holds this, which
        // is why Dispose must take it back.
        bundle->SetOwnerCheck([this] { return _eventPass.IsEventActive(_bundleBlock.InstanceId()); });
    }
    Refresh();
}

void FarmFestShopOffersController::Dispose() {
    // Nothing to undo before Start or after an earlier Dispose; clearing the list also lets Start
    // run again.
    if (_connections.empty()) return;
    _connections.clear();
    if (auto* bundle = _bundleBlock.BundleProduct()) bundle->SetOwnerCheck({});
}

void FarmFestShopOffersController::Refresh() {
    bool changed = false;
    const auto show = [&changed](FarmFestShopBlockBase& block, bool shown) {
        auto& object = block.GetGameObject();
        // Compared before SetActive, or the two would match and no change would be seen. The or
        // keeps a change in the first block when the second has none.
        changed = changed || object.ActiveSelf() != shown;
        object.SetActive(shown);
        // Also for a block that was already showing, since its price may have arrived meanwhile.
        if (shown) block.RefreshView();
    };
    // The product test comes first, so the pass is not asked about a bundle that is not sold.
    show(_bundleBlock, _bundleBlock.BundleProduct() && _eventPass.IsEventActive(_bundleBlock.InstanceId()));
    show(_premiumBlock, _eventPass.HasPremiumLeftToBuy(_premiumBlock.EventId()));
    // One relayout serves both blocks: the bundle appearing beside an unchanged premium block sets
    // the flag, while two unchanged blocks leave the layout alone.
    if (changed) _storeUI.Relayout();
}

void PremiumLane::Start() {
    _product.SetOwnerCheck([this] { return _controller.CanBuyPremium(_product.InstanceId()); });
}

namespace {

// The common block's title and buy button, the price on the button and "..." in its place while
// the store has no price yet; under the title the caption, or with none the reward list.
template <typename Block>
Block& BuildBlock(Store::ShopBlockKit& blocks, const char* title, const char* caption, int rank) {
    const Store::ShopBlockParts parts = blocks.OfferBlockParts(std::string(Block::SHOP_ID), Frostmere::UI::Palette::Green,
                                                               {Store::ShopSection::Specials, rank});
    ScreenKit& kit = blocks.Kit();
    Engine::GameObject& row = parts.entry.Object();
    parts.title.SetText(title);
    parts.countdown.GetGameObject().SetActive(false);
    // On the button's face beside its caption, so it moves with a press.
    Engine::GameObject* face = parts.buy.Label() ? parts.buy.Label()->GetGameObject().Parent() : nullptr;
    // Falls back to the button object when there is no label or the label has no parent.
    Engine::Text& loading = kit.Label(face ? *face : parts.buy.GetGameObject(), "Loading", "...", 36);
    loading.GetRectTransform()->Stretch();
    FarmFestShopBlockBase::Parts view;
    view.buyButton = &parts.buy;
    view.priceLabel = parts.buy.Label();
    view.priceLoading = &loading.GetGameObject();
    if (caption) {
        parts.cards.SetText(caption);
    } else {
        parts.cards.GetGameObject().SetActive(false);
        // On a dark chip: the widgets' amounts are light.
        Engine::GameObject& list = kit.Pill(row, "Rewards", {180, 52});
        ScreenKit::Place(list, {0, 0}, {22, 4}, {180, 52}, {0, 0});
        auto& layout = list.template AddComponent<Engine::HorizontalLayoutGroup>();
        layout.SetSpacing(4);
        layout.SetChildAlignment(Engine::TextAnchor::MiddleCenter);
        layout.SetChildControlSize(false, false);
        layout.SetChildForceExpand(false, false);
        view.rewardListWidget = &list.AddComponent<Rewards::LiveOpsRewardEntryWidget>();
        // 52 is also the chip's height in Pill and Place, so change them together.
        view.rewardListWidget->SetTemplate(&kit, 52);
    }
    auto& block = row.AddComponent<Block>();
    block.SetParts(view);
    // Hidden until the offers controller's Refresh finds something to sell.
    row.SetActive(false);
    return block;
}

} // namespace

FestivalShopBlocks BuildFestivalShopBlocks(Store::ShopBlockKit& blocks) {
    // A null caption gives the bundle its reward list; the premium block has a caption and gets no
    // list.
    auto& bundle = BuildBlock<FarmFestBundleOfferBlock>(blocks, "FARM FEST BUNDLE", nullptr, -60);
    auto& premium = BuildBlock<FarmFestPremiumIapBlock>(blocks, "FARM FEST PREMIUM", "UNLOCK THE PREMIUM LANE", -50);
    return {bundle, premium};
}

} // namespace Frostmere::Runtime::Features::LiveOps::EventPass
