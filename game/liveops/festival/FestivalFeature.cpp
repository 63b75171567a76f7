/*
 * Wires the farm festival into a game scene. One keepings object holds the pass's config and the
 * event upgrades, and two installers plus two scene components register what a container creates
 * or shares. AddToGameScene builds the popups, the menu button and the store blocks at once, then
 * hands over factories that run when the container resolves them. The config is completed in
 * steps, the currency at install and the upgrades and skins in a factory, before the event pass
 * controller gets a pointer to it. The festival gate's controller is then built on that controller
 * and the same config.
 */
#include "game/analytics/IGameAnalytics.h"
#include "game/liveops/festival/FestivalFeature.h"

#include "engine/assets/AssetLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "game/economy/EconomyKeepings.h"
#include "game/economy/customization/Catalogues.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/run/AutoplayDriver.h"
#include "game/liveops/festival/EventPassController.h"
#include "game/liveops/festival/FestivalAutoplay.h"
#include "game/liveops/festival/FarmFestV2.h"
#include "game/liveops/festival/FestivalBundleBlock.h"
#include "game/store/ShopBlocks.h"
#include "game/store/StoreScreen.h"
#include "game/liveops/festival/ui/FestivalScreens.h"
#include "game/liveops/festival/ui/FestivalViews.h"
#include "game/shell/clocks/IDailyResetClock.h"
#include "game/shell/composition/CurrencyAssets.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/counters/CoreRunCounter.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/store/Products.h"
#include "game/store/ShippedCatalog.h"
#include "game/store/StoreService.h"
#include "game/ui/GameScreens.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TripleItProvider.h"

#include <fmt/format.h>
#include <stdexcept>

namespace Frostmere::Runtime::Features::LiveOps {

using Engine::Lifetime;
using EventPass::EventPassConfig;
using EventPass::EventPassController;
using FarmFestV2::FarmFestV2Controller;
using Frostmere::UI::ScreenKit;
namespace Views = EventPass::UI;

// What the feature keeps between calls of AddToGameScene; the installers work on it by reference.
// The config has to stay at one address because controllers are given pointers to it. The upgrades
// are declared after the price tables, so they are destroyed before them, and the config's raw
// pointers to them hold as long as this object lives.
struct FestivalKeepings {
    static constexpr const char* PremiumProductId = "com.brindlehop.farmfest_premium";
    EventPassConfig config;
    Frostmere::DatabasePriceTables prices;
    std::vector<std::unique_ptr<UpgradePrefsInt>> eventUpgrades;
    const FarmFestV2::FarmFestV2RemoteData* remote = nullptr;

    // The remote source is a function, so the config stores no pointer into remote data: every
    // call asks Load again and returns the address of its EventPass part, or null when nothing is
    // loaded.
    FestivalKeepings() {
        config._instanceId = FarmFestV2Controller::FARM_FEST_EVENT_ID;
        config._dataSetId = FarmFestV2::FarmFestV2RemoteData::DataSetId;
        config._eventMusic = "music_event";
        config._remoteSource = []() -> const EventPass::EventPassRemoteData* {
            const auto* data = FarmFestV2::FarmFestV2RemoteData::Load();
            return data ? &data->EventPass : nullptr;
        };
    }

    // The event level's own four upgrades, bought with the festival's soft currency; made once
    // for the launch, like the default set, so the upgrades manager keeps one wiring per upgrade.
    void MakeEventUpgrades(UpgradesManager& manager, const Currencies& currencies) {
        // Another scene's container runs the same factory on the same keepings. Without this
        // return the set would be built twice, and the config would list eight upgrades instead of
        // four, with every id repeated.
        if (!eventUpgrades.empty()) return;
        for (auto& settings : Economy::DefaultUpgradeSettings(currencies)) {
            // The prefix sets these ids apart from the default set's, which goes through the same
            // shared upgrade state: a default id "x" becomes "event_x".
            settings.id = "event_" + settings.id;
            settings.name = "Event" + settings.name;
            settings.softCurrency = &currencies.EventIncomeCurrency();
            settings.upgradeGroup = "event";
            // The settings are moved from here, so every change to them has to come before this
            // line.
            eventUpgrades.push_back(std::make_unique<UpgradePrefsInt>(std::move(settings), manager.Shared(), prices));
            // The raw pointer stays good when the vector grows, since growth moves the owning
            // pointers and not the upgrades they own.
            config._eventUpgrades.push_back(eventUpgrades.back().get());
        }
    }

    // Finds the premium product or makes it, so repeated calls for one catalogue give the same
    // object. The first call adds it and later ones return what is there; the catalogue owns it
    // either way.
    Store::EventPassPremiumProductData& PremiumProduct(Store::ProductCatalog& catalog) {
        if (auto* existing = catalog.FindAs<Store::EventPassPremiumProductData>(PremiumProductId)) return *existing;
        // Here the id exists but belongs to a product of another type. Adding a second product
        // under it would make lookups by id ambiguous, so the wiring stops with an exception.
        if (catalog.FindById(PremiumProductId))
            throw std::logic_error(std::string("the catalogue's ") + PremiumProductId + " is not the event pass's premium");
        Store::IAPProductData::Fields f;
        f.assetName = f.id = PremiumProductId;
        f.type = Store::ProductKind::Consumable;
        f.titleName = f.name = "Farm Fest Premium";
        f.listPrice = {"€4.99", 4.99, "EUR"};
        auto made = std::make_unique<Store::EventPassPremiumProductData>(std::move(f), config.EventId());
        // The reference is taken before the pointer is moved into the catalogue, because the made
        // pointer is null afterwards while the product still has to be flagged and returned.
        auto& product = *made;
        catalog.Add(std::move(made));
        // Sold only while a window is open with premium left to buy.
        product.SetOfferBound(true);
        return product;
    }
};

namespace {

using EventPass::PremiumLane;

// Fills the event pass's slot: config, storage, pass controller and premium lane. It holds
// references, so the keepings and the points currency must outlive both the installer and the
// factories it registers.
class EventPassInstaller final : public Engine::IInstaller {
public:
    EventPassInstaller(FestivalKeepings& k, Currency& points) : _k(k), _points(points) {}
    void Install(Engine::ContainerBuilder& builder) override {
        FestivalKeepings& k = _k;
        // Set at install, before any factory can run, so the controller never receives a config
        // without its currency.
        k.config._eventCurrency = &_points;
        builder.RegisterInstance(k.config).AsSelf();
        builder.Register<EventPass::Core::EventPassLocalStorage>(Lifetime::Single).As<EventPass::Core::IEventPassStorage>();
        // The local k is itself a reference, so capturing it by reference binds the keepings
        // object and stays valid after Install has returned. The Needs entry names the views that
        // the second scene component in AddToGameScene registers.
        builder
            .Register<EventPassController>(
                Lifetime::Single,
                [&k](Engine::Container& c) {
                    auto& currencies = c.Resolve<Currencies>();
                    // The upgrades must be in the config before the controller is made from it
                    // below. On a later scene the call does nothing, as the set already exists.
                    k.MakeEventUpgrades(c.Resolve<UpgradesManager>(), currencies);
                    // Written each time the factory runs, so the config points at the skins of the
                    // container that is being resolved and not at an earlier one's.
                    k.config._skins = &c.Resolve<Customization::SkinsDatabase>();
                    return std::make_unique<EventPassController>(
                        std::vector<EventPassConfig*>{&k.config}, c.Resolve<EventPass::Core::IEventPassStorage>(),
                        c.Resolve<Rewards::RewardGranterController>(), currencies, c.Resolve<EventPass::EventPassViews>(),
                        &c.Resolve<Runtime::UI::GameOver::IRewardedVideos>(), c.Resolve<Analytics::IGameAnalytics>());
                })
            .AsSelf()
            .As<Analytics::IEventPassAnalyticsSource, Engine::IStartable, Engine::ITickable, Engine::IDisposable>()
            .Needs<EventPass::EventPassViews>();
        // Resolving the lane is also what puts the premium product in the catalogue, through
        // PremiumProduct. The lane shares the single pass controller registered above.
        builder
            .Register<PremiumLane>(Lifetime::Single,
                                   [&k](Engine::Container& c) {
                                       return std::make_unique<PremiumLane>(k.PremiumProduct(c.Resolve<Store::ProductCatalog>()),
                                                                            c.Resolve<Store::StoreService>(),
                                                                            c.Resolve<EventPassController>());
                                   })
            .AsSelf()
            .As<Views::IPremiumLaneStore, Engine::IStartable, Engine::IDisposable>();
    }

private:
    FestivalKeepings& _k;
    Currency& _points;
};

// The remote names must name what the game has: the popups of the right kind and a level scene.
std::string CheckContent(Engine::Container& c, const EventPassConfig& config) {
    // The checks run in order and the first failure is returned as a readable message; later ones
    // are then not reached. The popup names are compared with the ids that the built popups carry.
    const auto& popups = c.Resolve<FestivalPopupsByName>();
    if (!popups.Festival(config.PopupId())) return fmt::format("PopupId '{}' is not a festival popup", config.PopupId());
    if (!popups.Leaving(config.LeavingPopupId()))
        return fmt::format("LeavingPopupId '{}' is not a last-chance popup", config.LeavingPopupId());
    // The empty name is tested first, so the asset lookup is skipped for it. A name that is set
    // but matches no resource location fails in the same way.
    if (const auto& assets = c.Resolve<Engine::AssetLoader>();
        config.EventSceneName().empty() || assets.ResourceLocations(config.EventSceneName()).empty())
        return fmt::format("EventSceneName '{}' is not a level scene", config.EventSceneName());
    return {};
}

// Fills the festival gate's slot: settings, storage, the gate's controller and the autoplay step.
// It relies on the other installer for the pass controller, so both have to be in the same scope.
class FarmFestV2Installer final : public Engine::IInstaller {
public:
    explicit FarmFestV2Installer(FestivalKeepings& k) : _k(k) {}
    void Install(Engine::ContainerBuilder& builder) override {
        FestivalKeepings& k = _k;
        // clang-format off
        builder.Register<FarmFestV2::FarmFestV2Settings>(Lifetime::Single, [](Engine::Container&) {
                   // One settings object per container, taken from the remote data at the moment
                   // it is first resolved; data loaded later does not change it.
                   return std::make_unique<FarmFestV2::FarmFestV2Settings>(
                       FarmFestV2::FarmFestV2Settings::FromRemote(FarmFestV2::FarmFestV2RemoteData::Load()));
               }).AsSelf();
        // clang-format on
        builder.Register<FarmFestV2::Core::FarmFestV2LocalStorage>(Lifetime::Single).As<FarmFestV2::Core::IFarmFestV2Storage>();
        builder
            .Register<FarmFestV2Controller>(
                Lifetime::Single,
                [&k](Engine::Container& c) {
                    // The delta-time function below copies this pointer, so it can be called long
                    // after the factory has returned, as long as the engine's Time lives.
                    const auto* time = &c.Resolve<Engine::Time>();
                    auto controller = std::make_unique<FarmFestV2Controller>(
                        c.Resolve<FarmFestV2::FarmFestV2Settings>(), c.Resolve<FarmFestV2::Core::IFarmFestV2Storage>(),
                        c.Resolve<IDailyResetClock>(), c.Resolve<ICoreRunCounter>(), c.Resolve<IAttemptTracker>(),
                        c.Resolve<ILevelsProgressionTracker>(), c.Resolve<EventPassController>(),
                        std::vector<EventPassConfig*>{&k.config}, c.Resolve<Levels::ITimeLimitedEventLevelsManager>(),
                        &c.Resolve<Runtime::UI::GameOver::IRewardedVideos>(),
                        [time] { return time ? static_cast<double>(time->UnscaledDeltaTime()) : 0.0; });
                    auto* container = &c;
                    // Given as a function so that the popups and assets are resolved when the
                    // check is called, not while this controller is still being built. The
                    // container pointer must therefore stay valid as long as the controller may
                    // call it.
                    controller->SetContentCheck([container, &k] { return CheckContent(*container, k.config); });
                    return controller;
                })
            .AsSelf()
            .As<FarmFestV2::IFarmFestV2Gate, Engine::IStartable, Engine::ITickable, Engine::IDisposable>();
        // clang-format off
        builder.Register<IAutoplayMenuStep>(Lifetime::Single, [](Engine::Container& c) {
                   // Resolves the same single controllers that the game uses, so autoplay acts on
                   // the live festival state and not on a copy.
                   return MakeFestivalAutoplay(c.Resolve<FarmFestV2Controller>(), c.Resolve<EventPassController>(),
                                               c.Resolve<Levels::ITimeLimitedEventLevelsManager>());
               }).AsSelf();
        // clang-format on
    }

private:
    FestivalKeepings& _k;
};

} // namespace

FestivalFeature::FestivalFeature() : _keepings(std::make_unique<FestivalKeepings>()) {}
// Defined here, where FestivalKeepings is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
FestivalFeature::~FestivalFeature() = default;

// Sets both installers, builds the views, then adds the components that register them. Everything
// handed to the builder refers to the keepings, so the feature has to outlive the scenes it is
// added to.
void FestivalFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) {
    FestivalKeepings& k = *_keepings;
    Currency& points = context.currencies->Lookup().Get(Currencies::EventProgressId);
    builder.SetInstaller(std::make_unique<EventPassInstaller>(k, points));
    // The feature's own slot is the event pass's, set on the line above; the gate's slot is a
    // different one and has to be named.
    builder.Scope().SetInstaller(FeatureInstaller::FarmFestV2, std::make_unique<FarmFestV2Installer>(k));
    const auto& screens = builder.Shared<Frostmere::UI::GameScreens>();
    const FestivalViews views = BuildFestivalScreens(builder.Shared<ScreenKit>(), screens.popupManager->GetGameObject(),
                                                     *screens.menu);
    // A struct of two references, so the lambdas below copy it cheaply and still reach the same
    // two blocks.
    const auto blocks = EventPass::BuildFestivalShopBlocks(builder.Shared<Store::ShopBlockKit>());
    builder.Scope().AddSceneComponent([blocks](Engine::ContainerBuilder& b) {
        // The store's list takes the entry component that sits on each block's object, not the
        // block itself. The casts give the two block types one common pointer type for the list,
        // and the entry must already be present as it is dereferenced.
        for (Engine::Component* block :
             {static_cast<Engine::Component*>(&blocks.bundle), static_cast<Engine::Component*>(&blocks.premium)})
            b.RegisterInstance(*block->GetGameObject().GetComponent<Store::ShopBlockEntry>()).As<Store::IShopBlock>();
        b.RegisterInstance(blocks.bundle).AsSelf();
        b.RegisterInstance(blocks.premium).AsSelf();
        // clang-format off
        b.Register<EventPass::FarmFestShopOffersController>(Lifetime::Single, [blocks](Engine::Container& c) {
             return std::make_unique<EventPass::FarmFestShopOffersController>(c.Resolve<Store::IAPStoreUI>(), c.Resolve<EventPassController>(),
                                                                              blocks.bundle, blocks.premium);
         }).As<Engine::IStartable, Engine::IDisposable>();
        // clang-format on
    });
    // Both registrations are built from the same views: the lookup by name serves CheckContent and
    // the popup interface, and the pass views serve the controller's factory.
    builder.Scope().AddSceneComponent([views](Engine::ContainerBuilder& b) {
        b.RegisterInstance(std::make_unique<FestivalPopupsByName>(views)).AsSelf().As<Views::IFestivalPopups>();
        b.RegisterInstance(std::make_unique<EventPass::EventPassViews>(PassViewsOf(views))).AsSelf();
    });
}

} // namespace Frostmere::Runtime::Features::LiveOps
