#include "game/store/offers/ConversionOffersFeature.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "game/economy/perks/PerkManager.h"
#include "game/economy/perks/ui/PerkOffers.h"
#include "game/economy/perks/ui/PerkOffersFeature.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/composition/CurrencyAssets.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/timers/ITimerService.h"
#include "game/store/ShippedCatalog.h"
#include "game/store/ShopBlocks.h"
#include "game/store/StoreScreen.h"
#include "game/store/StoreService.h"
#include "game/store/offers/ConsumableBooster.h"
#include "game/store/offers/ConversionOfferPopups.h"
#include "game/store/offers/ConversionOfferScreens.h"
#include "game/store/offers/LimitedOffer.h"
#include "game/shell/currencies/Currencies.h"
#include "game/store/offers/OfferBlocks.h"
#include "game/store/offers/OfferViews.h"
#include "game/store/offers/LimitedOfferPopUp.h"
#include "game/store/offers/RepurchaseOffer.h"
#include "game/ui/GameScreens.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"

#include <fmt/format.h>

namespace Frostmere::Store {

using namespace Runtime::Features::DoubleRocketBoosterConsumable;
using Engine::Lifetime;

struct ConversionOffersKeepings {
    ConsumableBoosterConfig booster;
};

namespace {

// The double booster's blocks in the store, built with the scene.
struct BoosterShopBlocks {
    ShopOfferBlockView& consumable;
    ShopOfferBlockView& bundle;
    ShopOfferBlockView& permanent;
};

template <typename T>
T* Product(ProductCatalog& catalog, const char* id) {
    return catalog.FindAs<T>(id);
}

// The config's products and the booster upgrade, from the scene's catalogue and upgrades.
void Fill(ConsumableBoosterConfig& config, Engine::Container& c) {
    if (config._doubleBoosterProduct) return;
    auto& catalog = c.Resolve<ProductCatalog>();
    config._legacyBoosterProduct = catalog.FindById(ShippedProductIds::DoubleBooster);
    config._doubleBoosterProduct = Product<ConsumableBoosterProductData>(catalog, ShippedProductIds::DoubleBoosterConsumable);
    config._bundleProduct = Product<ConsumableBoosterProductData>(catalog, ShippedProductIds::DoubleBoosterBundle);
    config._boosterUpgrade = c.Resolve<UpgradesManager>().Booster();
}

class ConversionOffersInstaller final : public Engine::IInstaller {
public:
    explicit ConversionOffersInstaller(ConsumableBoosterConfig& config) : _config(config) {}
    void Install(Engine::ContainerBuilder& b) override {
        ConsumableBoosterConfig& config = _config;
        b.RegisterInstance(config).AsSelf().As<IConsumableBoosterSettings>();
        // Chosen once, when the scene is built, from the remote data then.
        auto* set = config.ActivePriceSet();
        b.RegisterInstance(set ? *set : ConsumableBoosterPriceSet::Authored()).AsSelf();
        // clang-format off
        b.Register<ConsumableBoosterService>(Lifetime::Single, [&config](Engine::Container& c) {
             Fill(config, c);
             return std::make_unique<ConsumableBoosterService>(c.Resolve<Runtime::Features::Perks::Base::PerkManager>(),
                                                               c.Resolve<IConsumableBoosterSettings>());
         })
            .AsSelf()
            .As<IConsumableBoosterService>()
            .As<Player::Modules::IConsumableBoosterService>()
            .Needs<Runtime::Features::Perks::Base::PerkManager, IConsumableBoosterSettings, ProductCatalog, UpgradesManager>();
        b.Register<ConsumableBoosterController>(Lifetime::Single, [&config](Engine::Container& c) {
             Fill(config, c);
             return std::make_unique<ConsumableBoosterController>(
                 c.Resolve<ConsumableBoosterConfig>(), c.Resolve<ConsumableBoosterPriceSet>(), c.Resolve<IConsumableBoosterService>(),
                 c.Resolve<IConsumableBoosterPopup>(), c.Resolve<Runtime::Features::Rewards::RewardGranterController>());
         })
            .AsSelf()
            .As<Engine::IInitializable, Engine::IDisposable>()
            .Needs<IConsumableBoosterPopup>();

        b.Register<LimitedOfferController>(Lifetime::Single, [](Engine::Container& c) {
             auto& catalog = c.Resolve<ProductCatalog>();
             // The game clock times the popup's delays.
             auto offer = std::make_unique<LimitedOfferController>(c.Resolve<ILevelsProgressionTracker>(), c.Resolve<IAttemptTracker>(),
                                                                   c.Resolve<LimitedOfferViews>(), c.Resolve<ITimerService>(),
                                                                   &c.Resolve<Engine::Time>());
             offer->cheapOffer = Product<LimitedTimeOfferProductData>(catalog, ShippedProductIds::LimitedOffers[0]);
             offer->midOffer = Product<LimitedTimeOfferProductData>(catalog, ShippedProductIds::LimitedOffers[1]);
             offer->expensiveOffer = Product<LimitedTimeOfferProductData>(catalog, ShippedProductIds::LimitedOffers[2]);
             offer->LoadRemoteConfigs(LimitedOfferRemote::Read());
             return offer;
         })
            .AsSelf()
            .As<Engine::IStartable, Engine::ITickable, Engine::IDisposable>()
            .Needs<LimitedOfferViews>();

        b.Register<RepurchaseOfferController>(Lifetime::Single, [](Engine::Container& c) {
             auto& catalog = c.Resolve<ProductCatalog>();
             auto offer = std::make_unique<RepurchaseOfferController>(c.Resolve<RepurchaseOfferViews>(), c.Resolve<IAttemptTracker>(),
                                                                      c.Resolve<ITimerService>());
             offer->_fallbackProduct = Product<DiscountedIAPProductData>(catalog, ShippedProductIds::RepurchaseFallback);
             for (const char* id : ShippedProductIds::RepurchaseOffers)
                 offer->_discountedProducts.push_back(Product<DiscountedIAPProductData>(catalog, id));
             auto* clock = &c.Resolve<ITimeProvider>();
             offer->_utcNow = [clock] { return clock->UtcNow(); };
             offer->LoadRemoteConfigs(RepurchaseOfferRemote::Read());
             return offer;
         })
            .AsSelf()
            .As<Engine::IStartable, Engine::ITickable, Engine::IDisposable>()
            .Needs<RepurchaseOfferViews>();

        // The booster's store blocks.
        b.Register<ConsumableOffersShopController>(Lifetime::Single, [](Engine::Container& c) {
             auto& catalog = c.Resolve<ProductCatalog>();
             const auto* priceSet = &c.Resolve<ConsumableBoosterPriceSet>();
             auto& blocks = c.Resolve<BoosterShopBlocks>();
             return std::make_unique<ConsumableOffersShopController>(
                 c.Resolve<IAPStoreUI>(), c.Resolve<IConsumableBoosterService>(),
                 [priceSet](IAPProductData* p) { return priceSet->Resolve(p); },
                 std::vector<ConsumableOffersShopController::Block>{
                     {&blocks.consumable, catalog.FindById(ShippedProductIds::DoubleBoosterConsumable), false},
                     {&blocks.bundle, catalog.FindById(ShippedProductIds::DoubleBoosterBundle), false}});
         })
            .AsSelf()
            .As<Engine::IStartable, Engine::ITickable, Engine::IDisposable>()
            .Needs<BoosterShopBlocks>();
        // The auto-triple perk's block: its price, or the time left while it runs.
        b.Register<AutoTripleCoinsOfferController>(Lifetime::Single, [](Engine::Container& c) {
             using Runtime::Features::Perks::Base::UI::IPerkOfferBlock;
             auto* blocks = &c.Resolve<Runtime::Features::Perks::Base::UI::IPerkOfferBlocks>();
             auto first = [blocks]() -> IPerkOfferBlock* {
                 auto all = blocks->Blocks();
                 return all.empty() ? nullptr : all.front();
             };
             auto state = [first] {
                 ShopBlockState s;
                 IPerkOfferBlock* block = first();
                 if (!block) return s;
                 const auto now = block->CurrentState();
                 s.visible = now.canBuy || now.running;
                 s.title = "AUTO TRIPLE COINS";
                 if (now.running) s.countdown = "ACTIVE " + IAPStoreUI::FormatCountdown(static_cast<float>(now.timeLeft.count()));
                 s.price = now.canBuy ? now.price : std::string("ACTIVE");
                 s.cards.push_back("EVERY RUN'S COINS x3");
                 return s;
             };
             return std::make_unique<AutoTripleCoinsOfferController>(
                 c.Resolve<ShopBlockSlots>(), c.Resolve<IConsumableBoosterService>(),
                 c.Resolve<Runtime::Features::Rewards::RewardGranterController>(),
                 Product<PerkProductData>(c.Resolve<ProductCatalog>(), ShippedProductIds::AutoTripleCoins), state,
                 [first](Engine::RectTransform*) {
                     if (IPerkOfferBlock* block = first(); block && block->CurrentState().canBuy) block->Purchase();
                 });
         })
            .AsSelf()
            .As<Engine::IStartable, Engine::IDisposable>()
            .Needs<Runtime::Features::Perks::Base::UI::IPerkOfferBlocks, ShopBlockSlots>();
        b.Register<DoubleRocketBoosterOfferController>(Lifetime::Single, [](Engine::Container& c) {
             auto offer = std::make_unique<DoubleRocketBoosterOfferController>(&c.Resolve<UI::PopupManager>(), c.Resolve<IAPStoreUI>(),
                                                                               c.Resolve<IConsumableBoosterService>());
             offer->_popupId = ConversionOfferViews::LegacyPopupId;
             offer->_shopBlock = &c.Resolve<BoosterShopBlocks>().permanent;
             offer->_doubleBoosterData = c.Resolve<ProductCatalog>().FindById(ShippedProductIds::DoubleBooster);
             offer->_boosterPrefs = c.Resolve<UpgradesManager>().Booster();
             return offer;
         })
            .AsSelf()
            .As<Engine::IStartable, Engine::IDisposable>()
            .Needs<BoosterShopBlocks>();
        // clang-format on
    }

private:
    ConsumableBoosterConfig& _config;
};

} // namespace

ConversionOffersFeature::ConversionOffersFeature() : _keepings(std::make_unique<ConversionOffersKeepings>()) {}
ConversionOffersFeature::~ConversionOffersFeature() = default;

void ConversionOffersFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) {
    builder.SetInstaller(std::make_unique<ConversionOffersInstaller>(_keepings->booster));
    const auto& screens = builder.Shared<UI::GameScreens>();
    auto& catalog = builder.Shared<ProductCatalog>();
    const ConversionOfferViews views = BuildConversionOfferScreens(
        builder.Shared<UI::ScreenKit>(), screens.popupManager->GetGameObject(), *screens.menu->OffersArea(),
        context.currencies->Lookup(), catalog);
    // The store's blocks: the auto-triple perk's and the permanent booster's follow the other offers',
    // the consumable booster's have a section of their own.
    auto& blocks = builder.Shared<ShopBlockKit>();
    builder.Scope().AddSceneComponent(SlotBlockRegistration(
        blocks.OfferBlock(ShopBlockId(ShopBlockSlot::Perk), UI::Palette::Blue, {ShopSection::Specials, -40}),
        ShopBlockSlot::Perk));
    const BoosterShopBlocks booster{
        blocks.OfferBlock("double_booster_consumable", UI::Palette::Blue, {ShopSection::Boosters, -30}),
        blocks.OfferBlock("double_booster_bundle", UI::Palette::Blue, {ShopSection::Boosters, -20}),
        blocks.OfferBlock(DoubleRocketBoosterOfferController::BlockId, UI::Palette::Blue, {ShopSection::Specials, -10})};
    builder.Scope().AddSceneComponent([views, &catalog, booster](Engine::ContainerBuilder& b) {
        for (auto* view : {&booster.consumable, &booster.bundle, &booster.permanent})
            b.RegisterInstance(*view->GetGameObject().GetComponent<ShopBlockEntry>()).As<IShopBlock>();
        b.RegisterInstance(std::make_unique<BoosterShopBlocks>(booster)).AsSelf();
        b.RegisterInstance(views.boosterPopup).As<IConsumableBoosterPopup>();
        b.RegisterInstance(std::make_unique<LimitedOfferViews>(LimitedOfferViews{views.limitedPopup, views.limitedButton}))
            .AsSelf();
        b.RegisterInstance(std::make_unique<RepurchaseOfferViews>(RepurchaseOfferViews{views.repurchasePopup, views.dealButton}))
            .AsSelf();
        // clang-format off
        b.Register<LegacyBoosterPopup>(Lifetime::Single, [views, &catalog](Engine::Container& c) {
             return std::make_unique<LegacyBoosterPopup>(views.legacyPopup, c.Resolve<IAPStoreUI>(),
                                                         catalog.FindById(ShippedProductIds::DoubleBooster));
         }).As<Engine::IStartable, Engine::IDisposable>();
        // clang-format on
    });
}

} // namespace Frostmere::Store
