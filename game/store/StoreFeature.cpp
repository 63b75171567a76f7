/*
 * Assembles the store in two steps. Prepare makes the catalog, the local store and the advert
 * service, which the feature owns; AddToGameScene builds the window and popups on them, shares
 * what later features need and sets the installer that registers the services. The container gets
 * the owned objects as references, so the feature has to outlive it. Grants and reports have two
 * versions each: one registered with the scene's screens, and a default for containers without
 * them. When there are no currencies Prepare makes nothing, and AddToGameScene returns at once if
 * there is no catalog.
 */
#include "game/store/StoreFeature.h"
#include "game/store/StorePromotionMarker.h"
#include "game/store/AdvertsAutoplay.h"

#include "engine/di/ContainerBuilder.h"
#include "engine/di/EntryPoints.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/services/LocalTestStore.h"
#include "engine/services/OverlayAdvertService.h"
#include "game/economy/rewards/ui/RewardProcessingScreen.h"
#include "game/store/ScreenGrantEffects.h"
#include "game/store/ShopBlocks.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInstall.h"
#include "engine/ui/ProceduralSprites.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/economy/perks/PerkManager.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/run/AutoplayDriver.h"
#include "game/run/RunInterfaces.h"
#include "game/shell/audio/AudioManager.h"
#include "game/store/Adverts.h"
#include "game/store/HillHelper.h"
#include "game/store/LeacherOffer.h"
#include "game/config/OverrideInfo.h"
#include "game/store/ReviewShop.h"
#include "game/store/StoreScreen.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/shell/composition/CurrencyAssets.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/analytics/AdAnalytics.h"
#include "game/analytics/IGameAnalytics.h"
#include "game/analytics/MetaAnalytics.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/settings/Settings.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/store/ShippedCatalog.h"
#include "game/store/StoreService.h"
#include "game/store/offers/OfferBlocks.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/TicketsFeatureConfig.h"

namespace Frostmere::Store {

using Engine::Lifetime;

namespace {

// Transactions left unfinished by the last session are granted when the game scene starts.
class UnfinishedPurchases final : public Engine::IStartable {
public:
    using Inject = Engine::Deps<StoreService&>;
    explicit UnfinishedPurchases(StoreService& store) : _store(store) {}
    // Runs as a start step, when the container has already built the store service together with
    // the grant effects and reward granters it pays out through.
    void Start() override { _store.ProcessUnfinished(); }

private:
    StoreService& _store;
};

// The run's stop and retry pass through here: the interstitial after a run, and the hill
// helper's turn before the end screens.
class StoreRunOffers final : public IRunOffers {
public:
    using Inject = Engine::Deps<InterstitialAdsService&, HillHelperController&>;
    StoreRunOffers(InterstitialAdsService& inters, HillHelperController& hill) : _inters(inters), _hill(hill) {}
    // The callback is moved on to the hill helper; nothing here calls it, so the run's
    // continuation rests with that controller.
    void TryProposeOffer(std::function<void()> done) override { _hill.TryProposeOffer(std::move(done)); }
    void ShowInterstitial(const std::string& placement) override { _inters.Show(_inters.CreateShowRequest(placement)); }

private:
    InterstitialAdsService& _inters;
    HillHelperController& _hill;
};

// The store's reports go to the game's analytics once they are set up.
class FacadeStoreAnalytics final : public IStoreAnalytics {
public:
    explicit FacadeStoreAnalytics(Analytics::IGameAnalytics& analytics) : _analytics(analytics) {}
    void ShopOpened(const std::string& source, const std::string& id, const std::string& name) override {
        Send([&] { _analytics.Meta().TrackShopOpen(source, id, name); });
    }
    void RewardedOffer(const std::string& location, const std::string& type, const std::string& variant) override {
        Send([&] { _analytics.AD().RewardedOffer(location, type, variant, "No"); });
    }
    void RewardedShow(const std::string& location) override {
        Send([&] { _analytics.AD().RewardedShow(location); });
    }
    void RewardedResult(const std::string& location, bool success) override {
        Send([&] { _analytics.AD().RewardedResult(location, success); });
    }

private:
    // Runs a report now or drops it: reports made before analytics are ready are not queued.
    // Because the function is called before Send returns, the lambdas above can capture their
    // arguments by reference. A standard exception ends here with a warning, so a failed report
    // does not break the purchase or advert that made it.
    template <typename F>
    void Send(F&& f) {
        if (!_analytics.IsReady()) return;
        try {
            f();
        } catch (const std::exception& e) {
            Engine::Log::WarningOnce("store.analytics", "[Store] Store analytics failed: {}", e.what());
        }
    }

    Analytics::IGameAnalytics& _analytics;
};

// Lets services that ask for store analytics, such as the rewarded videos, be built where no
// screens are registered; the reports go nowhere.
class NoStoreAnalytics final : public IStoreAnalytics {
public:
    void ShopOpened(const std::string&, const std::string&, const std::string&) override {}
    void RewardedOffer(const std::string&, const std::string&, const std::string&) override {}
    void RewardedShow(const std::string&) override {}
    void RewardedResult(const std::string&, bool) override {}
};

// Keeps the store window's font and icons as long as the window.
class StoreAssets final : public Engine::Component {
public:
    const char* TypeName() const override { return "StoreAssets"; }
    std::shared_ptr<Engine::Font> font;
    std::unique_ptr<Engine::SpriteAtlas> sprites;
    // Declared last so that it is destroyed first: the kit inside holds a plain pointer to the
    // sprites above.
    std::unique_ptr<ShopBlockKit> blocks;
};

// Handed to both advert services as their way to change the master volume, so neither has to know
// the audio manager.
void Volume(float volume, float duration, float delay) { AudioManager::SetMasterVolume(volume, duration, delay); }

// Registers the store's services around three objects it does not own. Most factories are lambdas
// that resolve their arguments by hand; where Needs follows, it names types the container could
// not tell from the lambda, so a new Resolve there calls for a matching entry.
class StoreInstaller final : public Engine::IInstaller {
public:
    StoreInstaller(ProductCatalog& catalog, Engine::LocalTestStore& store, Engine::OverlayAdvertService& adverts)
        : _catalog(catalog), _store(store), _adverts(adverts) {}
    void Install(Engine::ContainerBuilder& builder) override {
        builder.RegisterInstance(_catalog).AsSelf();
        // One object under two types: services ask for the interface, while code that needs the
        // concrete local store gets the same instance.
        builder.RegisterInstance(_store).AsSelf().As<Engine::IStoreService>();
        builder.RegisterInstance(_adverts).AsSelf().As<Engine::IAdvertService>();
        // clang-format off
        builder.Register<RewardedVideosManager>(Lifetime::Single, [](Engine::Container& c) {
                   return std::make_unique<RewardedVideosManager>(c.Resolve<Engine::IAdvertService>(), Volume,
                                                                  &c.Resolve<IStoreAnalytics>());
               })
            .AsSelf()
            .As<Runtime::UI::GameOver::IRewardedVideos>()
            .Needs<Engine::IAdvertService, IStoreAnalytics>();
        // The service gets its facts as functions and asks them when it decides, so a purchase, an
        // upgrade or a running perk counts without anyone telling it.
        builder.Register<InterstitialAdsService>(Lifetime::Single, [this](Engine::Container& c) {
                   auto* perks = &c.Resolve<Runtime::Features::Perks::Base::PerkManager>();
                   auto* catalog = &_catalog;
                   InterstitialAdsService::Sources sources;
                   // Read again at each decision, so remote data that arrives later counts.
                   sources.config = [config = InterstitialAdsConfigSO{}] { return config.ToRuntimeConfig(); };
                   auto* sled = c.Resolve<UpgradesManager>().Sled();
                   // A missing sled upgrade counts as level 0.
                   sources.sledLevel = [sled] { return sled ? sled->Value() : 0; };
                   sources.autoTripleRuns = [perks] { return perks->HasTimeLeft("auto_triple_coins"); };
                   // Goes by product class and not by id, so a newly added product of the no-ads
                   // class counts without a change here.
                   sources.ownsNoAds = [catalog] {
                       for (auto* p : catalog->AllProducts())
                           if (p->Class() == ProductClass::NoAds && p->IsPurchased()) return true;
                       return false;
                   };
                   // Asked at each show: the popups come with the screens, which a store without them lacks.
                   sources.takeMenuTurn = [&c] {
                       // The lambda keeps a reference to the container, which is sound because the
                       // container owns this single service and so outlives it.
                       auto* popups = c.TryResolve<Frostmere::UI::PopupManager>();
                       // With no popup manager there is nothing to take turns with, and the
                       // interstitial may go ahead.
                       return !popups || popups->TakeAutomaticTurn();
                   };
                   return std::make_unique<InterstitialAdsService>(c.Resolve<Engine::IAdvertService>(), Volume, sources);
               })
            .AsSelf()
            .As<Engine::IInitializable>()
            .As<Engine::IDisposable>()
            .Needs<Engine::IAdvertService, Runtime::Features::Perks::Base::PerkManager, UpgradesManager>();
        // Unlike the interstitial settings, the enabled flag is read once, when the container
        // builds the controller; remote data that arrives later does not change it.
        builder.Register<HillHelperController>(Lifetime::Single, [this](Engine::Container& c) {
                   return std::make_unique<HillHelperController>(
                       _catalog, std::vector<std::string>{ShippedProductIds::StarterPack}, ShippedProductIds::HillHelperPack,
                       HillsData::Read().enabled, &c.Resolve<HillHelperPopUp>());
               })
            .AsSelf()
            .As<Engine::IStartable>()
            .As<Engine::IDisposable>()
            .Needs<HillHelperPopUp>();
        builder.Register<StoreRunOffers>(Lifetime::Single).As<IRunOffers>();
        // The grant effects resolved here are the screen's or the immediate ones, depending on
        // which the container holds; the service sees the interface alone.
        builder.Register<StoreService>(Lifetime::Single, [](Engine::Container& c) {
                   return std::make_unique<StoreService>(
                       c.Resolve<Engine::IStoreService>(), c.Resolve<ProductCatalog>(), c.Resolve<IStoreGrantEffects>(),
                       c.Resolve<Runtime::Features::Rewards::RewardGranterService>(),
                       &c.Resolve<Runtime::Features::Rewards::RewardGranterController>());
               })
            .AsSelf()
            .Needs<Engine::IStoreService, ProductCatalog, IStoreGrantEffects,
                   Runtime::Features::Rewards::RewardGranterService,
                   Runtime::Features::Rewards::RewardGranterController>();
        builder.Register<UnfinishedPurchases>(Lifetime::Single).As<Engine::IStartable>();
        // The store's own rows, and the slots other features attach their blocks' sources to.
        builder.Register<ShopBlockSlots>(Lifetime::Single).AsSelf();
        // The no-ads products are gathered when the block is built, so the catalog has to be
        // complete by then; Prepare fills it before any container exists.
        builder.Register<NoAdsBlock>(Lifetime::Single, [this](Engine::Container& c) {
                   std::vector<IAPProductData*> noAds;
                   for (auto* p : _catalog.AllProducts())
                       if (p->Class() == ProductClass::NoAds) noAds.push_back(p);
                   return std::make_unique<NoAdsBlock>(c.Resolve<IAPStoreUI>(), c.Resolve<StoreService>(), std::move(noAds));
               })
            .As<Engine::IStartable, Engine::IDisposable>();
        builder.Register<TicketsStoreOfferBlockController>(Lifetime::Single, [](Engine::Container& c) {
                   return std::make_unique<TicketsStoreOfferBlockController>(
                       c.Resolve<ILevelsProgressionTracker>(), c.Resolve<IAPStoreUI>(), c.Resolve<TicketsFeatureConfig>());
               })
            .As<Engine::IStartable, Engine::IDisposable>();
        // Built by a function that returns the interface, so the class behind the step stays
        // unknown here.
        builder.Register<IAutoplayMenuStep>(Lifetime::Single, [](Engine::Container& c) { return MakeAdvertsAutoplay(c.Resolve<IAPStoreUI>()); })
            .AsSelf()
            .Needs<IAPStoreUI>();
        // clang-format on
    }

private:
    // These three belong to StoreFeature, which keeps them from Prepare on; the installer and the
    // lambdas that capture it must not be used after the feature is gone.
    ProductCatalog& _catalog;
    Engine::LocalTestStore& _store;
    Engine::OverlayAdvertService& _adverts;
};

} // namespace

StoreFeature::StoreFeature() = default;
// Defined here, where the owned types are complete, because unique_ptr has to see a whole type to
// delete it.
StoreFeature::~StoreFeature() = default;

// Builds the catalog first, then the store that looks products up in it, and last links the
// catalog's prices back to that store.
void StoreFeature::Prepare(Engine::Runtime&, LaunchContext& context) {
    if (!context.currencies) return;
    _catalog = BuildShippedCatalog(context.currencies->Lookup());
    auto* catalog = _catalog.get();
    // The store asks the catalog for a product by id at the time of the call and gets nothing for
    // an unknown one. Its receipts are kept as text in local storage, where a first launch reads
    // an empty string.
    _store = std::make_unique<Engine::LocalTestStore>(
        [catalog](const std::string& id) -> std::optional<Engine::LocalTestStore::Product> {
            auto* p = catalog->FindById(id);
            if (!p) return std::nullopt;
            // The list price is handed over, not the current one: the catalog takes its current
            // prices from this store through the source set below, so asking for those here would
            // lead back to the store.
            return Engine::LocalTestStore::Product{p->ID(), p->Type(), p->ListPrice()};
        },
        Engine::LocalTestStore::ReceiptBook{[] { return LocalStorage::GetString(ReceiptsKey, ""); },
                                            [](const std::string& text) { LocalStorage::SetString(ReceiptsKey, text); }});
    _adverts = std::make_unique<Engine::OverlayAdvertService>();
    auto* store = _store.get();
    // Catalog and store now point at each other through plain pointers, so neither may be replaced
    // alone.
    _catalog->SetPriceSource([store](const std::string& id) { return store->Price(id); });
}

void StoreFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) {
    if (!_catalog) return;
    // The player's switch in the settings, read once the options are loaded.
    _adverts->SetEnabled(Settings::Adverts());
    // The connection is kept in the feature beside the advert service whose plain pointer the
    // callback holds; dropping it would leave later changes of the switch without effect.
    _advertsOption = Settings::OnAdvertsUpdated.Add([adverts = _adverts.get()](bool on) { adverts->SetEnabled(on); });
    RegisterHillHelperComponents(builder.Scene().GetRuntime().Components());
    Engine::GameObject& root = builder.CreateRoot("Store");
    // Sits on the window's root object, so the font, sprites and block kit go when the window
    // does.
    auto& assets = root.AddComponent<StoreAssets>();
    assets.font = Engine::SharedDefaultFont(builder.Scene().GetRuntime(), context.paths.content);
    assets.sprites = Engine::ProceduralSprites::Build();
    UI::ScreenKit kit(assets.font, assets.sprites.get());
    auto& currencies = context.currencies->Lookup();
    IAPStoreUI::VideoTile gems{&currencies.Gems(), 20};
    IAPStoreUI::VideoTile tickets{&currencies.Tickets(), 1};
    // The free diamonds: the daily "Get free diamonds in the shop" tasks count this tile's location.
    IAPStoreUI::VideoTile diamonds{&currencies.Diamonds(), 2};
    // Location and limit have to be set before the screen is built, because the tiles are copied
    // into the list passed there.
    diamonds.location = "iaps_shop";
    tickets.limit = &context.currencies->RewardedTickets();
    auto& screen = BuildStoreScreen(root, kit, *_catalog, {gems, diamonds, tickets});
    // New blocks go in front of the first video tile. Without tiles the kit gets null and leaves a
    // block of the highest rank at the end of the list.
    assets.blocks = std::make_unique<ShopBlockKit>(kit, screen.Content()->GetGameObject(),
                                                   screen.Tiles().empty() ? nullptr : screen.Tiles().front().object);
    const auto popups = BuildStorePopups(root, kit, *_catalog, screen);
    auto& leacher = root.AddComponent<Runtime::Features::LeacherSegmentation::LeacherOfferController>();
    // The controller is filled in field by field after it is added, with the product, the popup
    // and the menu button coming from three different builders.
    leacher._product = _catalog->FindById(ShippedProductIds::LeacherOffer);
    leacher._popupObject = popups.leacher;
    leacher._menuButtonObject = &BuildLeachersMenuButton(root, kit);
    // The audience comes from remote configuration; off unless it says so.
    leacher._isOfferPopupEnabled = [flag = Runtime::Utils::Database::OverrideInfoBool(
                                        true, false, {"Economy", "leacher_offer", "value"})] { return flag.Get(); };
    auto& promotion = root.AddComponent<StorePromotionMarker>();
    // Picks the currency packs, the same ones the catalog builder gave a promotion count, so the
    // marker follows a new pack without a change here.
    for (IAPProductData* product : _catalog->AllProducts())
        if (auto* pack = product->AsCurrency()) promotion.packs.push_back(pack);
    // The window is hidden once its parts are in place; building goes on below with what other
    // features and the container receive.
    root.SetActive(false);
    // The offers after this feature build their blocks into the store's list.
    builder.Share(screen);
    builder.Share(*assets.blocks);
    builder.Share(*_catalog);
    // The screen is captured by reference and the popups as a copy of their pointers; both refer
    // to objects under the store's root, so the registrations hold while that root exists.
    builder.Scope().AddSceneComponent([&screen, popups](Engine::ContainerBuilder& c) {
        c.RegisterInstance(screen).AsSelf();
        // The hill helper controller resolves this popup in its factory, so the installer depends
        // on this registration.
        c.RegisterInstance(*popups.hillHelper).AsSelf();
        c.RegisterInstance(*popups.starterPack).AsSelf();
        // clang-format off
        c.Register<FacadeStoreAnalytics>(Lifetime::Single, [](Engine::Container& s) {
             return std::make_unique<FacadeStoreAnalytics>(s.Resolve<Analytics::IGameAnalytics>());
         }).As<IStoreAnalytics>();
        c.Register<ScreenGrantEffects>(Lifetime::Single, [](Engine::Container& s) {
             return std::make_unique<ScreenGrantEffects>(s.Resolve<RewardProcessingScreen>());
         })
            .As<IStoreGrantEffects>()
            .Needs<RewardProcessingScreen>();
        // clang-format on
    });
    // Defaults for the two interfaces registered above, so that the store service and the rewarded
    // videos can still be built in a container without the screens; grants then show at once and
    // reports are dropped.
    builder.Scope().AddDefault([](Engine::ContainerBuilder& c) {
        c.Register<ImmediateGrantEffects>(Lifetime::Single).As<IStoreGrantEffects>();
        c.Register<NoStoreAnalytics>(Lifetime::Single).As<IStoreAnalytics>();
    });
    // The references come from the members filled in Prepare, which is why a missing catalog ends
    // this method at its first line.
    builder.SetInstaller(std::make_unique<StoreInstaller>(*_catalog, *_store, *_adverts));
}

} // namespace Frostmere::Store
