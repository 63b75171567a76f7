/*
 * Wires the coin rush, the Christmas offer and the daily login reward into the game scene. Their
 * configurations are filled once and owned by the feature, and an installer per offer registers
 * the controllers that work on them. A separate scene component registers what the controllers
 * resolve: the offer clock, the store products and the views. The factories run against the
 * finished container, so the order in which these pieces are registered does not matter, but all
 * of them must be there when a controller is resolved.
 */
#include "game/analytics/IGameAnalytics.h"
#include "game/liveops/LiveOpsFeature.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/di/IInjectable.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/liveops/LiveOpsScreens.h"
#include "game/liveops/christmas/ChristmasOfferController.h"
#include "game/liveops/coinrush/CoinRushController.h"
#include "game/liveops/daily/DailyLoginRewardController.h"
#include "game/liveops/daily/ui/DailyLoginRewardViews.h"
#include "game/liveops/offers/OfferClock.h"
#include "game/liveops/StoreOfferProduct.h"
#include "game/liveops/ScheduledOfferShopBlocks.h"
#include "game/store/Products.h"
#include "game/store/StoreScreen.h"
#include "game/store/ShopBlocks.h"
#include "game/store/offers/OfferBlocks.h"
#include "game/store/StoreService.h"
#include "game/liveops/ui/ScheduledOfferViews.h"
#include "game/shell/clocks/IServerTimeProvider.h"
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/timers/ITimerService.h"
#include "game/ui/GameScreens.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/PopupManager.h"

#include <fmt/format.h>

namespace Frostmere::Runtime::Features::LiveOps {

using ChristmasOffer::ChristmasOfferConfig;
using ChristmasOffer::ChristmasOfferController;
using CoinRush::CoinRushConfig;
using CoinRush::CoinRushController;
using DailyLoginReward::DailyLoginRewardConfig;
using DailyLoginReward::DailyLoginRewardViews;
using Engine::Lifetime;
using Rewards::RewardEntry;
using Rewards::RewardPresentation;
using Rewards::RewardType;
using namespace ScheduledOffers;

// The offers' configuration assets and products, kept for the whole launch like the store's.
// clang-format off
struct LiveOpsKeepings {
    // Installers and factories hold references to these three, so the struct must stay at one
    // address for as long as a game scene can exist; the feature keeps it behind a unique_ptr.
    CoinRushConfig coinRush;
    ChristmasOfferConfig christmas;
    DailyLoginRewardConfig daily;

    LiveOpsKeepings() {
        FillDailyTrack();
        // The offer id names the offer itself and is separate from the store product's id, which
        // OfferProducts holds.
        coinRush._offerId = "coin_rush";
        coinRush._offerName = "Coin Rush";
        // Names the data set for the offer's schedule; it is spelled differently from the offer
        // id, so neither can stand in for the other.
        coinRush._scheduleDataSetId = "CoinRush";
        // Coins are counted in average upgrade prices, so the pile keeps pace with the player.
        coinRush._rewards = {{RewardPresentation::Normal, Rewards::ChestType::None,
                              {RewardEntry{RewardType::Coins, 0, 12, Rewards::ChestType::None},
                               RewardEntry{RewardType::Gems, 40, 0, Rewards::ChestType::None}}}};

        // Filled in the same way as the coin rush, plus a minimum feature level. The two store
        // products are still unset here, because they exist only once a scene's container has made
        // them.
        christmas._offerId = "christmas_offer";
        christmas._offerName = "Christmas Offer";
        christmas._scheduleDataSetId = "ChristmasOffer";
        christmas._minFeatureLevel = OverrideInfoInt{false, 1, {}};
        // Coins again come as a share, six average upgrade prices, with the fixed amount at 0; the
        // 250 gems and 10 tickets are fixed amounts with the share at 0.
        christmas._rewards = {{RewardPresentation::Normal, Rewards::ChestType::None,
                               {RewardEntry{RewardType::Coins, 0, 6, Rewards::ChestType::None},
                                RewardEntry{RewardType::Gems, 250, 0, Rewards::ChestType::None},
                                RewardEntry{RewardType::Tickets, 10, 0, Rewards::ChestType::None}}}};
    }

    // A week of days that grow towards a chest on the seventh, and chests along the way.
    void FillDailyTrack() {
        using Rewards::ChestType;
        // Makes a reward of a single entry. Gems and tickets pass just an amount, while coins pass
        // 0 and a percentage: one(RewardType::Coins, 0, 2) gives coins worth two units and no
        // fixed amount.
        auto one = [](RewardType type, std::int32_t amount, float percentage = 0) {
            return LiveOpsReward{RewardPresentation::Normal, ChestType::None, {RewardEntry{type, amount, percentage, ChestType::None}}};
        };
        // Makes a chest that holds coins by percentage and gems by amount. The chest type sits on
        // the reward; the entries inside carry None, so a chest does not contain another.
        auto chest = [](ChestType type, std::int32_t gems, float coins) {
            return LiveOpsReward{RewardPresentation::Chest, type,
                                 {RewardEntry{RewardType::Coins, 0, coins, ChestType::None},
                                  RewardEntry{RewardType::Gems, gems, 0, ChestType::None}}};
        };
        // The position in the list is the day, so inserting an entry shifts all later days. Day
        // four is written out in full because it pairs coins with gems outside a chest, which
        // neither helper makes.
        daily._dailyRewards._entries = {
            {0, one(RewardType::Coins, 0, 2)},
            {0, one(RewardType::Gems, 10)},
            {0, one(RewardType::Tickets, 3)},
            {0, LiveOpsReward{RewardPresentation::Normal, ChestType::None,
                              {RewardEntry{RewardType::Coins, 0, 3, ChestType::None}, RewardEntry{RewardType::Gems, 15, 0, ChestType::None}}}},
            {0, one(RewardType::Gems, 25)},
            {0, one(RewardType::Tickets, 6)},
            {0, chest(ChestType::Chest3, 60, 6)},
        };
        // Here each entry starts with its own threshold: 3, 7, 14 and 28. Contents grow with it,
        // from 20 gems and 2 units of coins to 200 gems and 15 units.
        daily._milestones._entries = {{3, chest(ChestType::Chest1, 20, 2)},
                                      {7, chest(ChestType::Chest2, 40, 4)},
                                      {14, chest(ChestType::Chest4, 80, 8)},
                                      {28, chest(ChestType::Chest6, 200, 15)}};
    }
};
// clang-format on

namespace {

// The offers' products in the store's catalogue (added once for the process), each taken
// through the scene's purchase service.
struct OfferProducts {
    // Each id serves as the product's asset name and as the key for finding it in the catalogue,
    // so it must be unique there.
    static constexpr const char* CoinRushId = "com.brindlehop.coin_rush";
    static constexpr const char* ChristmasId = "com.brindlehop.christmas_offer";
    // Never sold: only its price is shown, crossed out, beside the Christmas offer's.
    static constexpr const char* ChristmasReferenceId = "com.brindlehop.christmas_offer_reference";

    StoreOfferProduct coinRush, christmas, christmasReference;
    // Runs for each container that resolves it. The wrappers are new each time and tied to that
    // scene's store service, while the products behind them are shared through the catalogue.
    OfferProducts(Store::ProductCatalog& catalog, Store::StoreService& store)
        : coinRush(Product(catalog, CoinRushId, "Coin Rush", 2.99), store),
          christmas(Product(catalog, ChristmasId, "Christmas Offer", 4.99), store),
          christmasReference(Product(catalog, ChristmasReferenceId, "Christmas Offer", 14.99), store) {}

    static Store::IAPProductData& Product(Store::ProductCatalog& catalog, const char* id, const char* title, double price) {
        // A later game scene finds the product that the first one added and returns it, so the
        // title and price passed then have no effect. Without this lookup each scene would add the
        // same id again.
        if (auto* existing = catalog.FindById(id)) return *existing;
        Store::IAPProductData::Fields f;
        f.assetName = id;
        f.id = id;
        f.type = Store::ProductKind::Consumable;
        f.titleName = f.name = title;
        // The price is kept both as text and as a number: 2.99 gives "€2.99", and a round 3 would
        // give "€3.00".
        f.listPrice = {fmt::format("€{:.2f}", price), price, "EUR"};
        // The catalogue takes ownership of the new product; the returned reference is good for as
        // long as the catalogue keeps it.
        return catalog.Add(
            std::make_unique<Store::OfferProductData>(std::move(f), Store::OfferProductData::Offer::ScheduledOffer));
    }
};

// One offer's views, registered for that offer: the coin rush and the Christmas offer share the view types.
template <typename Offer>
struct ViewsOf {
    // The template parameter is not used inside. It only makes two distinct types, which a
    // container that looks things up by type needs to tell the offers' views apart.
    ScheduledOfferViews views;
    // Borrowed from the built screens, so the block must outlive this struct.
    UI::ScheduledOfferShopBlock& shopBlock;
};
using CoinRushViews = ViewsOf<CoinRushController>;
using ChristmasViews = ViewsOf<ChristmasOfferController>;

// The game clock whose seconds pace the re-evaluations; every game scene has it.
const Engine::Time* GameClock(Engine::Container& c) { return &c.Resolve<Engine::Time>(); }

// Registers the coin rush controller under its own type, as a scheduled offer and for the
// lifecycle calls. One instance answers to all of these.
class CoinRushInstaller final : public Engine::IInstaller {
public:
    explicit CoinRushInstaller(CoinRushConfig& config) : _config(config) {}
    void Install(Engine::ContainerBuilder& builder) override {
        // The factory captures the configuration through this local reference and not through the
        // installer, so it stays valid even if the installer is gone when the controller is made.
        CoinRushConfig& config = _config;
        builder.RegisterInstance(_config).AsSelf();
        builder
            .Register<CoinRushController>(Lifetime::Single,
                                          [&config](Engine::Container& c) {
                                              // Set before the controller is built, so its
                                              // constructor can already rely on the product. It is
                                              // set anew for each container, since the
                                              // configuration outlives the OfferProducts the
                                              // pointer leads into.
                                              config._iapProduct = &c.Resolve<OfferProducts>().coinRush;
                                              return std::make_unique<CoinRushController>(
                                                  config, c.Resolve<IOfferClock>(), c.Resolve<CoinRushViews>().views,
                                                  c.Resolve<Rewards::RewardGranterController>(),
                                                  c.Resolve<ILevelsProgressionTracker>(), GameClock(c),
                                                  c.Resolve<Analytics::IGameAnalytics>());
                                          })
            .AsSelf()
            .As<IScheduledOffer, Engine::IInitializable, Engine::IStartable, Engine::ITickable, Engine::IDisposable>()
            .Needs<CoinRushViews>();
    }

private:
    CoinRushConfig& _config;
};

// Builds the daily reward as a chain: the clock and the local storage feed the service, and the
// service feeds the controller, which also takes the views and the reward granters.
class DailyLoginRewardInstaller final : public Engine::IInstaller {
public:
    explicit DailyLoginRewardInstaller(DailyLoginRewardConfig& config) : _config(config) {}
    void Install(Engine::ContainerBuilder& builder) override {
        using namespace DailyLoginReward;
        // Clock, service and controller all capture this same object, so they see one set of days,
        // milestones and settings.
        DailyLoginRewardConfig& config = _config;
        builder.RegisterInstance(_config).AsSelf();
        builder
            .Register<DailyLoginRewardClock>(Lifetime::Single,
                                             [&config](Engine::Container& c) {
                                                 // The clock gets both the server's time and the
                                                 // device's. AddToGameScene writes the
                                                 // _localTimeEnabled setting into the configuration
                                                 // before the installer is handed over.
                                                 return std::make_unique<DailyLoginRewardClock>(
                                                     config, c.Resolve<IServerTimeProvider>(), c.Resolve<ITimeProvider>());
                                             })
            .As<IDailyLoginRewardClock>();
        // Registered under its interface alone: the service asks for IDailyLoginRewardStorage, so
        // another storage can take its place here without a change elsewhere.
        builder.Register<DailyLoginRewardLocalStorage>(Lifetime::Single).As<IDailyLoginRewardStorage>();
        builder
            .Register<DailyLoginRewardService>(Lifetime::Single,
                                               [&config](Engine::Container& c) {
                                                   // Registered under its own type as well as its
                                                   // interface, because the controller resolves the
                                                   // concrete service. Dropping AsSelf would break that
                                                   // lookup.
                                                   return std::make_unique<DailyLoginRewardService>(
                                                       config, c.Resolve<IDailyLoginRewardClock>(),
                                                       c.Resolve<IDailyLoginRewardStorage>());
                                               })
            .AsSelf()
            .As<IDailyLoginRewardService>();
        builder
            .Register<DailyLoginRewardController>(
                Lifetime::Single,
                [&config](Engine::Container& c) {
                    return std::make_unique<DailyLoginRewardController>(
                        config, c.Resolve<DailyLoginRewardService>(), c.Resolve<DailyLoginRewardViews>(),
                        c.Resolve<Rewards::RewardGranterService>(), c.Resolve<Rewards::RewardGranterController>(), GameClock(c),
                        c.Resolve<Analytics::IGameAnalytics>());
                })
            .AsSelf()
            .As<Engine::IInitializable, Engine::IStartable, Engine::ITickable, Engine::IDisposable>()
            .Needs<DailyLoginRewardViews>();
    }

private:
    DailyLoginRewardConfig& _config;
};

// Follows the coin rush installer, but the controller also takes the attempt tracker and the timer
// service, and the configuration needs a second product.
class ChristmasOfferInstaller final : public Engine::IInstaller {
public:
    explicit ChristmasOfferInstaller(ChristmasOfferConfig& config) : _config(config) {}
    void Install(Engine::ContainerBuilder& builder) override {
        ChristmasOfferConfig& config = _config;
        builder.RegisterInstance(_config).AsSelf();
        builder
            .Register<ChristmasOfferController>(
                Lifetime::Single,
                [&config](Engine::Container& c) {
                    auto& products = c.Resolve<OfferProducts>();
                    // Both pointers have to be set before the controller is built: the first is
                    // the product on sale at 4.99, the second the 14.99 one that supplies the
                    // crossed-out price. Swapping them would offer the wrong product.
                    config._iapProduct = &products.christmas;
                    config._originalPriceProduct = &products.christmasReference;
                    return std::make_unique<ChristmasOfferController>(
                        config, c.Resolve<IOfferClock>(), c.Resolve<ChristmasViews>().views,
                        c.Resolve<Rewards::RewardGranterController>(), c.Resolve<ILevelsProgressionTracker>(), GameClock(c),
                        c.Resolve<IAttemptTracker>(), c.Resolve<ITimerService>(), c.Resolve<Analytics::IGameAnalytics>());
                })
            .AsSelf()
            .As<IScheduledOffer, Engine::IInitializable, Engine::IStartable, Engine::ITickable, Engine::IDisposable>()
            .Needs<ChristmasViews>();
    }

private:
    ChristmasOfferConfig& _config;
};

} // namespace

LiveOpsFeature::LiveOpsFeature() : _keepings(std::make_unique<LiveOpsKeepings>()) {}
// Defined here and not in the header, because the unique_ptr needs the complete LiveOpsKeepings to
// delete it.
LiveOpsFeature::~LiveOpsFeature() = default;

// Adds the offers to one game scene. The keepings are reused for each scene and the installers are
// made afresh. The daily setting is written before the screens are built, since
// BuildLiveOpsScreens receives that configuration too.
void LiveOpsFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) {
    LiveOpsKeepings& k = *_keepings;
    builder.SetInstaller(std::make_unique<CoinRushInstaller>(k.coinRush));
    builder.Scope().SetInstaller(FeatureInstaller::ChristmasOffer, std::make_unique<ChristmasOfferInstaller>(k.christmas));
    // An empty time server entry marks an offline build. The flag decides twice below: whether the
    // daily reward may use local time, and whether the offer clock gets a device clock.
    const bool hasTimeServer = !context.services.timeServer.empty();
    // Offline builds have no server day to wait for: the device's clock turns the days.
    k.daily._localTimeEnabled = Utils::Database::OverrideInfoBool{false, !hasTimeServer, {}};
    builder.Scope().SetInstaller(FeatureInstaller::DailyLoginReward, std::make_unique<DailyLoginRewardInstaller>(k.daily));

    // The popup manager, the menu's offers area, the screen kit and the shop block kit are taken
    // from what the builder shares, so they must have been put there before this feature is added.
    // The offers area is dereferenced and must not be null.
    const auto& screens = builder.Shared<Frostmere::UI::GameScreens>();
    const LiveOpsViews views = BuildLiveOpsScreens(builder.Shared<Frostmere::UI::ScreenKit>(),
                                                   screens.popupManager->GetGameObject(), *screens.menu->OffersArea(),
                                                   builder.Shared<Store::ShopBlockKit>(), k.daily);
    // The flag and the views are captured by value, since the function's locals may be gone when
    // the container is built. The copy still refers to the same shop blocks, so those must live as
    // long as the scene's registrations.
    builder.Scope().AddSceneComponent([hasTimeServer, views](Engine::ContainerBuilder& b) {
        // clang-format off
        b.Register<OfferClock>(Lifetime::Single, [hasTimeServer](Engine::Container& c) {
             // Offline builds have no server time to wait for: the device's clock judges the windows.
             return std::make_unique<OfferClock>(c.Resolve<IServerTimeProvider>(),
                                                 hasTimeServer ? nullptr : &c.Resolve<ITimeProvider>());
         }).As<IOfferClock>();
        // A single instance per container, so both offer controllers take their products from the
        // same set of wrappers.
        b.Register<OfferProducts>(Lifetime::Single, [](Engine::Container& c) {
             return std::make_unique<OfferProducts>(c.Resolve<Store::ProductCatalog>(), c.Resolve<Store::StoreService>());
         }).AsSelf();
        // Uses new with braces because make_unique cannot forward the nested braces that fill the
        // views and bind the block reference. The container takes ownership of the struct, not of
        // the widgets it points to.
        b.RegisterInstance(std::unique_ptr<CoinRushViews>(new CoinRushViews{{views.coinRushPopup, views.coinRushButton}, views.coinRushBlock}))
            .AsSelf();
        // The same shape as the coin rush views; the differing type argument is what keeps this
        // registration from colliding with it.
        b.RegisterInstance(
             std::unique_ptr<ChristmasViews>(new ChristmasViews{{views.christmasPopup, views.christmasButton}, views.christmasBlock}))
            .AsSelf();
        b.RegisterInstance(std::unique_ptr<DailyLoginRewardViews>(new DailyLoginRewardViews{views.dailyPopup, views.dailyButton})).AsSelf();
        // Their blocks in the store.
        b.RegisterInstance(views.christmasEntry).AsSelf();
        // The two entries are registered by their own types, so they can share the container only
        // because those types differ.
        b.RegisterInstance(views.coinRushEntry).AsSelf();
        // Joins the Christmas block to the store screen. It resolves the offer's controller by its
        // concrete type, which is why the installer registers it with AsSelf, and takes the block
        // from the views registered above.
        b.Register<ChristmasOfferShopOfferController>(Lifetime::Single, [](Engine::Container& c) {
             return std::make_unique<ChristmasOfferShopOfferController>(c.Resolve<Store::IAPStoreUI>(), c.Resolve<ChristmasOfferController>(),
                                                                        c.Resolve<ChristmasViews>().shopBlock, true);
         }).AsSelf().As<Engine::IStartable, Engine::IDisposable>();
        // The coin rush counterpart. Its final argument is false where the Christmas one passes
        // true, so the two registrations are not plain copies of each other.
        b.Register<CoinRushShopOfferController>(Lifetime::Single, [](Engine::Container& c) {
             return std::make_unique<CoinRushShopOfferController>(c.Resolve<Store::IAPStoreUI>(), c.Resolve<CoinRushController>(),
                                                                  c.Resolve<CoinRushViews>().shopBlock, false);
         }).AsSelf().As<Engine::IStartable, Engine::IDisposable>();
        // clang-format on
    });
}

} // namespace Frostmere::Runtime::Features::LiveOps
