/*
 * Creates the economy's long-lived state once and hands it to the start-up steps and the game
 * scene. Keepings builds that state on first use and returns the same object afterwards, so both
 * work on the same upgrades and catalogues. At start-up, one module per catalogue asks for the
 * current look and becomes ready when it arrives. For the scene, the installer registers services
 * whose factories mostly hold references into the keepings, so a scene's container must not
 * outlive the feature that owns them.
 */
#include "game/economy/EconomyFeature.h"

#include "engine/async/TaskScheduler.h"
#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/di/EntryPoints.h"
#include "game/analytics/IGameAnalytics.h"
#include "game/analytics/MetaAnalytics.h"
#include "game/config/DatabaseController.h"
#include "game/economy/CollectTargetRegistry.h"
#include "game/economy/EconomyKeepings.h"
#include "game/economy/EconomyMath.h"
#include "game/economy/EconomyRunLink.h"
#include "game/economy/customization/CatalogueContent.h"
#include "game/economy/perks/PerkManager.h"
#include "game/economy/ui/UpgradeCards.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/shell/composition/CoreServicesInstaller.h"
#include "game/shell/composition/CurrencyAssets.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/startup/PreloadModule.h"
#include "game/shell/timers/ITimerService.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/WindowManager.h"

namespace Frostmere::Runtime::Features::Economy {

using Engine::Lifetime;
using Runtime::Database::DatabaseController;

namespace {

// A tickets setting from the "Economy" data set, checked against its range; the shipped value
// when the cell is missing or out of range (said once).
std::function<int()> TicketsSetting(const char* item, int low, int high, int fallback) {
    // The cell is read again on each call, so the functions can be made before the database is
    // initialized; until then they return the fallback without a warning. The lambda keeps the
    // item pointer and not a copy of the text, so callers must pass a string that lives on, such
    // as a literal.
    return [item, low, high, fallback] {
        if (!DatabaseController::IsInitialized()) return fallback;
        auto cell = DatabaseController::GetString("Economy", item, "value");
        // ParseAmount checks the lower bound and the 32-bit top, and the next line checks the
        // upper bound. For tickets_enabled, with a range of 0 to 1, a cell of "2" parses but is
        // over the limit, so the warning is logged and the fallback 1 is returned.
        auto value = cell ? ::Frostmere::Economy::ParseAmount(*cell, low) : std::nullopt;
        if (value && *value <= high) return *value;
        Engine::Log::WarningOnce(std::string("Economy.tickets:") + item,
                                 "[Economy] \"{}\" is missing or not a whole number from {} to {}; using {}", item, low, high,
                                 fallback);
        return fallback;
    };
}

// Start-up step that holds IsReady back until the catalogue has delivered its current look. The
// look itself is ignored here; the request is made for the loading it causes.
template <typename Catalogue>
class CataloguePreloadModule final : public PreloadModule {
public:
    Catalogue* catalogue = nullptr;
    const char* name = "";
    const char* ModuleName() const override { return name; }
    void Awake() override {
        // With no catalogue there is nothing to wait for, so the module is ready at once.
        if (!catalogue) {
            IsReady = true;
            return;
        }
        // The callback may arrive after this module is destroyed. It therefore holds a weak
        // pointer to _alive and touches this only while that pointer has not expired.
        auto alive = std::weak_ptr<bool>(_alive);
        catalogue->GetCurrent([this, alive](const typename Catalogue::Look&) {
            if (!alive.expired()) IsReady = true;
        });
    }

private:
    // The module is the sole strong owner, so this flag expires together with it. Handing out
    // another shared_ptr would defeat the check in Awake.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// A change of skin goes to the scene's analytics while the scene lives.
class SkinEquipAnalytics final : public Engine::IInitializable, public Engine::IDisposable {
public:
    SkinEquipAnalytics(Customization::SkinsDatabase& skins, Analytics::IGameAnalytics& analytics)
        : _skins(skins), _analytics(analytics) {}
    void Initialize() override {
        // The listener captures this, while the skins catalogue belongs to the keepings and lives
        // longer than the scene. Dispose must run before this object goes, or the catalogue would
        // be left with a dangling callback.
        _skins.SetEquippedListener([this](std::int32_t oldSkin, std::int32_t newSkin) {
            // The meta analytics are looked up at each change and may be absent, in which case the
            // change goes unreported.
            if (auto* meta = _analytics.MetaOrNull()) meta->TrackSkinEquipped(oldSkin, newSkin);
        });
    }
    // An empty function replaces the listener, which cuts the catalogue's link to this scene's
    // object.
    void Dispose() override { _skins.SetEquippedListener({}); }

private:
    Customization::SkinsDatabase& _skins;
    Analytics::IGameAnalytics& _analytics;
};

} // namespace

// Turns a small table into full settings: the rows hold what differs between the four upgrades,
// and the loop fills in what they share. The settings point at the coins and gems of the given
// currencies, so those must outlive the upgrades built from them.
std::vector<UpgradePrefsInt::Settings> DefaultUpgradeSettings(const Currencies& currencies) {
    struct Row {
        const char* id;
        const char* name;
        const char* displayName;
        UpgradeType type;
        const char* column;
    };
    std::vector<UpgradePrefsInt::Settings> all;
    for (const Row& row : {Row{"upgrade_slingshot", "Slingshot", "SLINGSHOT", UpgradeType::Slingshot, "slingshot"},
                           Row{"upgrade_sled", "Sled", "SLED", UpgradeType::Sled, "sled"},
                           Row{"upgrade_income", "Income", "INCOME", UpgradeType::Income, "income"},
                           Row{"upgrade_booster", "RocketBooster", "ROCKET", UpgradeType::Booster, "booster"}}) {
        UpgradePrefsInt::Settings s;
        s.id = row.id;
        s.name = row.name;
        s.displayName = row.displayName;
        s.upgradeType = row.type;
        s.upgradeStrategy = UpgradeStrategy::Upgrades;
        // Five levels make one visual step: by the rule (level - 1) div cycle size, levels 1 to 5
        // give look 0 and level 6 gives look 1.
        s.cycleSize = 5;
        s.softCurrency = &currencies.Coins();
        s.hardCurrency = &currencies.Gems();
        // The upgrades share one data file, and the row's column picks the property that belongs
        // to this upgrade.
        s.upgradesConfig._file = "Upgrades";
        s.upgradesConfig._property = row.column;
        s.hardBasePrice = 20;
        s.maxHardPriceMultiplier = 5;
        s.hasMaxLevel = true;
        s.maxLevel = [] { return 100; };
        s.upgradeGroup = "main";
        all.push_back(std::move(s));
    }
    return all;
}

// Members are initialized in the order the struct declares them, not the order written here. The
// look loaders must stay declared before the catalogues, which receive pointers to them. The
// tickets feature gets two functions rather than two values, so its settings are read when asked
// for.
EconomyKeepings::EconomyKeepings(const Currencies& currencies)
    : skinLooks(Customization::ShippedSkinLooks()), sledLooks(Customization::ShippedSledLooks()),
      skins(Customization::ShippedSkins(currencies), &skinLooks), sleds(Customization::ShippedSleds(currencies), &sledLooks),
      ticketsFeature(TicketsSetting("tickets_enabled", 0, 1, 1), TicketsSetting("tickets_activation_level", 1, 100000, 3)) {
    // These raw pointers stay valid while the upgrades vector grows, because it moves the
    // unique_ptrs and not the upgrades they own.
    std::vector<UpgradePrefsInt*> main;
    for (auto& settings : DefaultUpgradeSettings(currencies)) {
        // Each upgrade is built on the manager's shared state and the price tables. Both are
        // declared before the upgrades, so they are constructed earlier and destroyed later.
        upgrades.push_back(std::make_unique<UpgradePrefsInt>(std::move(settings), upgradesManager.Shared(), prices));
        main.push_back(upgrades.back().get());
    }
    // Init comes last because it takes the finished set of upgrades.
    upgradesManager.Init(main);
}

EconomyKeepings::~EconomyKeepings() = default;

// The factories capture k by reference. As k is itself a reference, they are bound to the keepings
// object and not to a local of this function, so they may run after Install has returned, as long
// as the keepings are still there.
void EconomyInstaller::Install(Engine::ContainerBuilder& builder) {
    EconomyKeepings& k = _keepings;
    builder
        .Register<SkinEquipAnalytics>(Lifetime::Single,
                                      [&k](Engine::Container& c) {
                                          return std::make_unique<SkinEquipAnalytics>(k.skins,
                                                                                      c.Resolve<Analytics::IGameAnalytics>());
                                      })
        .As<Engine::IInitializable, Engine::IDisposable>();
    builder.Register<CollectTargetRegistry>(Lifetime::Single).As<ICollectTargetRegistry>();
    // The state is registered apart from the service, which receives it resolved from the same
    // container.
    builder.Register<TicketMultiplierState>(Lifetime::Single).AsSelf();
    builder
        .Register<TicketMultiplierService>(Lifetime::Single,
                                           [&k](Engine::Container& c) {
                                               // The event manager is resolved once, but whether an
                                               // event is active is asked each time the service
                                               // calls the function, so an event that starts or
                                               // ends during the scene is noticed.
                                               auto& events = c.Resolve<Levels::ITimeLimitedEventLevelsManager>();
                                               return std::make_unique<TicketMultiplierService>(
                                                   k.multiplierConfig, c.Resolve<Currencies>().Tickets(),
                                                   &c.Resolve<IAttemptTracker>(), c.Resolve<TicketMultiplierState>(),
                                                   [&events] { return events.IsEventActive(); });
                                           })
        .AsSelf()
        .As<::Frostmere::UI::ITicketMultiplierService>()
        .Needs<Levels::ITimeLimitedEventLevelsManager>();
    // These objects already exist in the keepings and are registered as instances. Each scene's
    // container therefore resolves the same upgrades, catalogues and settings, and changes made in
    // one scene are still there in the next.
    builder.RegisterInstance(k.upgradesManager).AsSelf().As<IUpgradesSwitch>();
    builder.RegisterInstance(k.skins).AsSelf();
    builder.RegisterInstance(k.sleds).AsSelf();
    builder.RegisterInstance(k.multiplierConfig).AsSelf();
    builder.RegisterInstance(k.ticketsFeature).AsSelf();
    // clang-format off
    builder.Register<EconomyRunUpgrades>(Lifetime::Single, [&k](Engine::Container&) {
        return std::make_unique<EconomyRunUpgrades>(k.upgradesManager, k.sleds);
    }).As<IRunUpgrades>();
    builder.Register<EconomyRiderWardrobe>(Lifetime::Single, [&k](Engine::Container&) {
        return std::make_unique<EconomyRiderWardrobe>(k.skins, k.sleds);
    }).As<IRiderWardrobe>();
    builder.Register<EconomyRunTicketMultiplier>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<EconomyRunTicketMultiplier>(c.Resolve<TicketMultiplierService>());
    }).As<ITicketMultiplier>();
    builder.Register<EconomyTicketsFeature>(Lifetime::Single, [&k](Engine::Container&) {
        return std::make_unique<EconomyTicketsFeature>(k.ticketsFeature);
    }).As<ITicketsFeature>();
    // UpgradeLooks subscribes to the upgrades manager in its constructor and its Initialize is
    // empty, so it follows level changes from the moment it is built.
    builder.Register<UpgradeLooks>(Lifetime::Single, [&k](Engine::Container&) {
        return std::make_unique<UpgradeLooks>(k.upgradesManager);
    }).AsSelf().As<Engine::IInitializable>();
    builder.Register<EconomyAnalyticsSource>(Lifetime::Single, [&k](Engine::Container& c) {
        return std::make_unique<EconomyAnalyticsSource>(k.upgradesManager, k.skins, c.Resolve<TicketMultiplierService>());
    }).As<Analytics::IEconomyAnalyticsSource>();
    builder.Register<EconomyIncomeCurrency>(Lifetime::Single, [&k](Engine::Container&) {
        return std::make_unique<EconomyIncomeCurrency>(k.upgradesManager);
    }).As<Frostmere::UI::IIncomeCurrencySource>();
    builder.Register<AutoTriplePerk>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<AutoTriplePerk>(c.Resolve<Perks::Base::PerkManager>());
    }).As<Runtime::UI::GameOver::IAutoTriplePerk>();
    builder.Register<CheapestUpgradeBuyer>(Lifetime::Single, [&k](Engine::Container&) {
        return std::make_unique<CheapestUpgradeBuyer>(k.upgradesManager);
    }).As<IAutoplayShopper>();
    // clang-format on
    builder
        .Register<UpgradeShowcaseController>(Lifetime::Single,
                                             [](Engine::Container& c) {
                                                 auto* windows = &c.Resolve<::Frostmere::UI::WindowManager>();
                                                 UpgradeShowcaseController::Window window;
                                                 // The window is looked up on each call and may be
                                                 // missing, in which case the call does nothing and
                                                 // the showcase carries on without it.
                                                 window.setText = [windows](const std::string& text) {
                                                     if (auto* w = windows->Get<::Frostmere::UI::LevelUpWindow>())
                                                         w->SetText(text);
                                                 };
                                                 window.show = [windows](bool shown, bool immediately) {
                                                     if (auto* w = windows->Get<::Frostmere::UI::LevelUpWindow>())
                                                         w->SetActive(shown, immediately);
                                                 };
                                                 // The run brings the looks and cameras; a scene without it shows the window only.
                                                 return std::make_unique<UpgradeShowcaseController>(
                                                     c.Resolve<Engine::TaskScheduler>(), &c.Resolve<Engine::Time>(),
                                                     c.TryResolve<IUpgradeStage>(), std::move(window));
                                             })
        .As<IUpgradeShowcase>();
}

// Defaulted here and not in the header, where EconomyKeepings is only declared: the unique_ptr
// needs the complete type to destroy it.
EconomyFeature::EconomyFeature() = default;
EconomyFeature::~EconomyFeature() = default;

// The first caller decides which currencies the keepings are built on; later calls return the same
// object and don't look at the context. At that first call context.currencies must already be set,
// since it is dereferenced.
EconomyKeepings& EconomyFeature::Keepings(LaunchContext& context) {
    if (!_keepings) _keepings = std::make_unique<EconomyKeepings>(context.currencies->Lookup());
    return *_keepings;
}

// Builds the keepings ahead of the other steps. Those also go through Keepings, so they don't
// depend on this call having come first.
void EconomyFeature::Prepare(Engine::Runtime&, LaunchContext& context) { Keepings(context); }

void EconomyFeature::AddStartupSteps(Engine::GameObject& startup, LaunchContext& context) {
    EconomyKeepings& k = Keepings(context);
    // Each catalogue gets its own child object and module, so the skin and the sled become ready
    // independently of each other.
    auto& skin = startup.CreateChild("Skin").AddComponent<CataloguePreloadModule<Customization::SkinsDatabase>>();
    skin.catalogue = &k.skins;
    skin.name = "SkinPreloadModule";
    auto& sled = startup.CreateChild("Sled").AddComponent<CataloguePreloadModule<Customization::SledsDatabase>>();
    sled.catalogue = &k.sleds;
    sled.name = "SledPreloadModule";
}

void EconomyFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) {
    EconomyKeepings& k = Keepings(context);
    // Each scene gets a new installer, but over the same keepings, so progress carries over while
    // the scene's services are made afresh.
    builder.SetInstaller(std::make_unique<EconomyInstaller>(k));
    // The perks are built from the container's timer service and take nothing from the keepings,
    // so this lambda needs no capture.
    builder.CoreServices().SetRow(CoreServiceRow::PerkManager, [](Engine::ContainerBuilder& c) {
        // clang-format off
        c.Register<Perks::Base::PerkManager>(Lifetime::Single,
                                             [](Engine::Container& container) {
                                                 return std::make_unique<Perks::Base::PerkManager>(
                                                     container.Resolve<ITimerService>());
                                             })
            .AsSelf()
            .As<Engine::IInitializable, Engine::ITickable, Engine::IDisposable>();
        // clang-format on
    });
    ::Frostmere::UI::AddUpgradeCards(builder, k.upgradesManager, context.paths.content);
}

} // namespace Frostmere::Runtime::Features::Economy
