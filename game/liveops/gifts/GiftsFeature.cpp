/*
 * Adds two gifts to the game scene, a winter calendar and a welcome-back week. The feature owns
 * both configurations and lends them by reference to two installers, which register each gift's
 * storage, service and controller with the container. AddToGameScene also registers one clock that
 * both gifts share, builds the widgets straight away and registers them as the views that the
 * controllers resolve. The factories refer to the configurations without owning them, so the
 * feature has to outlive the scene it was added to.
 */
#include "game/liveops/gifts/GiftsFeature.h"

#include "game/shell/clocks/DeviceServerTime.h"

#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/di/IInjectable.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/liveops/gifts/GiftsScreens.h"
#include "game/liveops/welcomeback/WelcomeBackGift.h"
#include "game/liveops/welcomeback/ui/WelcomeBackGiftViews.h"
#include "game/liveops/winter/WinterGiftTrailController.h"
#include "game/liveops/winter/ui/WinterGiftTrailViews.h"
#include "game/run/IGameStateTracker.h"
#include "game/shell/clocks/IServerTimeProvider.h"
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/counters/ILastSessionDateStorage.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/ui/GameScreens.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TripleItProvider.h"
#include "game/ui/UIManager.h"

namespace Frostmere::Runtime::Features::Gifts {

using Engine::Lifetime;
using Rewards::ChestType;
using Rewards::LiveOpsReward;
using Rewards::RewardEntry;
using Rewards::RewardPresentation;
using Rewards::RewardType;
using namespace WinterGiftTrail;
using namespace WelcomeBackGift;

// The gifts' configuration assets, kept for the whole launch like the other features'.
struct GiftsKeepings {
    WinterGiftTrailConfig winter;
    WelcomeBackGiftConfig welcomeBack;

    GiftsKeepings() {
        welcomeBack._remoteDataId = "WelcomeBackGift";
        // Wraps one entry as a plain reward. Some kinds are given by amount and others by
        // percentage: one(Tickets, 5) fills the amount, while one(AutoTripleRewards, 0, 2) leaves
        // it at 0 and fills the percentage.
        auto one = [](RewardType type, std::int32_t amount, float percentage = 0) {
            return LiveOpsReward{
                RewardPresentation::Normal, ChestType::None, {RewardEntry{type, amount, percentage, ChestType::None}}};
        };
        // The parameters run gems then coins, but the entries run coins then gems. chest(Chest1,
        // 20, 2) gives a coin entry with amount 0 and percentage 2, then a gem entry with amount
        // 20.
        auto chest = [](ChestType type, std::int32_t gems, float coins) {
            return LiveOpsReward{RewardPresentation::Chest,
                                 type,
                                 {RewardEntry{RewardType::Coins, 0, coins, ChestType::None},
                                  RewardEntry{RewardType::Gems, gems, 0, ChestType::None}}};
        };
        // A week that starts generous, so coming back feels worth it, and ends on a big chest.
        welcomeBack._rewardTrack._rewards = {
            {1,
             {LiveOpsReward{RewardPresentation::Normal,
                            ChestType::None,
                            {RewardEntry{RewardType::Coins, 0, 3, ChestType::None},
                             RewardEntry{RewardType::Gems, 20, 0, ChestType::None}}}}},
            {2, {one(RewardType::Tickets, 5)}},
            {3, {one(RewardType::AutoTripleRewards, 0, 1)}},
            {4, {one(RewardType::Gems, 40), chest(ChestType::Chest1, 20, 2)}},
            {5, {one(RewardType::Tickets, 8)}},
            {6, {one(RewardType::Diamonds, 5)}},
            {7, {chest(ChestType::Chest4, 120, 10), one(RewardType::AutoTripleRewards, 0, 2)}},
        };
    }
};

namespace {

// The clock the gifts judge by: the server's, or the device's in a build without a time server.
class GiftsServerTime {
public:
    // A null server selects the device clock. The initialiser of _time reads _device, which works
    // because members are initialised in the order of their declaration, so _device has to stay
    // declared before _time.
    GiftsServerTime(IServerTimeProvider* server, const ITimeProvider& device)
        : _device(server ? nullptr : std::make_unique<DeviceServerTime>(device)), _time(server ? server : _device.get()) {}
    IServerTimeProvider& Time() const { return *_time; }

private:
    // Null while the server's clock is in use; otherwise it owns the object that _time points to.
    std::unique_ptr<DeviceServerTime> _device;
    IServerTimeProvider* _time;
};

// Both gifts get their time through here, so they judge by the same clock. It relies on
// AddToGameScene having registered GiftsServerTime, and the reference is valid for as long as the
// container keeps that single instance.
IServerTimeProvider& ServerTime(Engine::Container& c) { return c.Resolve<GiftsServerTime>().Time(); }

class WinterGiftTrailInstaller final : public Engine::IInstaller {
public:
    explicit WinterGiftTrailInstaller(WinterGiftTrailConfig& config) : _config(config) {}
    void Install(Engine::ContainerBuilder& builder) override {
        // The controller's factory captures this reference and not the installer, so it leads
        // straight to the kept configuration and doesn't depend on the installer's lifetime.
        WinterGiftTrailConfig& config = _config;
        builder.RegisterInstance(_config).AsSelf();
        // clang-format off
        builder.Register<WinterGiftTrailClock>(Lifetime::Single, [](Engine::Container& c) {
                   return std::make_unique<WinterGiftTrailClock>(ServerTime(c));
               }).As<IWinterGiftTrailClock>();
        builder.Register<WinterGiftTrailLocalStorage>(Lifetime::Single).As<IWinterGiftTrailStorage>();
        builder.Register<WinterGiftTrailService>(Lifetime::Single, [](Engine::Container& c) {
                   return std::make_unique<WinterGiftTrailService>(c.Resolve<IWinterGiftTrailStorage>());
               }).AsSelf();
        // clang-format on
        builder
            .Register<WinterGiftTrailController>(
                Lifetime::Single,
                [&config](Engine::Container& c) {
                    // Runs when the container makes the controller, not during Install, so the
                    // views may be registered after this installer is set. The same single
                    // instance also answers for the life-cycle interfaces and for
                    // IDiamondSpending.
                    return std::make_unique<WinterGiftTrailController>(
                        config, c.Resolve<IWinterGiftTrailClock>(), c.Resolve<WinterGiftTrailService>(),
                        c.Resolve<Core::Services::IGameStateTracker>(), c.Resolve<ILevelsProgressionTracker>(),
                        c.Resolve<WinterGiftTrailViews>(), c.Resolve<Rewards::RewardGranterController>(),
                        c.Resolve<Rewards::RewardGranterService>(), c.Resolve<Currencies>(),
                        c.Resolve<Runtime::UI::GameOver::IRewardedVideos>(), &c.Resolve<Engine::Time>());
                })
            .AsSelf()
            .As<Engine::IInitializable, Engine::IStartable, Engine::ITickable, Engine::IDisposable, IDiamondSpending>()
            .Needs<WinterGiftTrailViews>();
    }

private:
    WinterGiftTrailConfig& _config;
};

class WelcomeBackGiftInstaller final : public Engine::IInstaller {
public:
    explicit WelcomeBackGiftInstaller(WelcomeBackGiftConfig& config) : _config(config) {}
    void Install(Engine::ContainerBuilder& builder) override {
        // Captured by both factories below, for the same lifetime reason as in the winter
        // installer.
        WelcomeBackGiftConfig& config = _config;
        builder.RegisterInstance(_config).AsSelf();
        builder.Register<WelcomeBackGiftLocalStorage>(Lifetime::Single).As<IWelcomeBackGiftStorage>();
        // clang-format off
        builder.Register<WelcomeBackGiftService>(Lifetime::Single, [&config](Engine::Container& c) {
                   return std::make_unique<WelcomeBackGiftService>(config, ServerTime(c), c.Resolve<IWelcomeBackGiftStorage>());
               }).AsSelf().As<IWelcomeBackGiftService>();
        // clang-format on
        builder
            .Register<WelcomeBackGiftController>(Lifetime::Single,
                                                 [&config](Engine::Container& c) {
                                                     // The controller takes the same clock as the
                                                     // service, so the two can't work from different time
                                                     // sources.
                                                     return std::make_unique<WelcomeBackGiftController>(
                                                         config, c.Resolve<IWelcomeBackGiftService>(), ServerTime(c),
                                                         c.Resolve<ILastSessionDateProvider>(), c.Resolve<WelcomeBackGiftViews>(),
                                                         c.Resolve<Rewards::RewardGranterController>());
                                                 })
            .AsSelf()
            .As<Engine::IInitializable, Engine::IStartable, Engine::IDisposable>()
            .Needs<WelcomeBackGiftViews>();
    }

private:
    WelcomeBackGiftConfig& _config;
};

} // namespace

GiftsFeature::GiftsFeature() : _keepings(std::make_unique<GiftsKeepings>()) {}
// Defaulted here and not in the header, because destroying the unique_ptr needs the full
// GiftsKeepings type, which the header only declares.
GiftsFeature::~GiftsFeature() = default;

// Registers the clock, sets the two installers, then builds the screens and registers them as
// views. The scene's popup manager and main menu must already exist, since the new widgets are
// attached to them during this call.
void GiftsFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) {
    GiftsKeepings& k = *_keepings;
    const bool hasTimeServer = !context.services.timeServer.empty();
    builder.Scope().AddSceneComponent([hasTimeServer](Engine::ContainerBuilder& b) {
        // clang-format off
        b.Register<GiftsServerTime>(Lifetime::Single, [hasTimeServer](Engine::Container& c) {
             // The server's provider is resolved only when a time server is configured. Without
             // one, the null pointer makes GiftsServerTime fall back to the device's clock.
             return std::make_unique<GiftsServerTime>(hasTimeServer ? &c.Resolve<IServerTimeProvider>() : nullptr,
                                                      c.Resolve<ITimeProvider>());
         }).AsSelf();
        // clang-format on
    });
    builder.SetInstaller(std::make_unique<WinterGiftTrailInstaller>(k.winter));
    // This installer names its slot, because the feature's own Slot() reports the winter
    // calendar's.
    builder.Scope().SetInstaller(FeatureInstaller::WelcomeBackGift, std::make_unique<WelcomeBackGiftInstaller>(k.welcomeBack));
    const auto& screens = builder.Shared<Frostmere::UI::GameScreens>();
    const GiftsViews views = BuildGiftsScreens(builder.Shared<Frostmere::UI::ScreenKit>(), screens.popupManager->GetGameObject(),
                                               *screens.menu->OffersArea());
    // The views are captured by value, so the factory doesn't depend on this function's local
    // variable. The widgets themselves belong to the scene.
    builder.Scope().AddSceneComponent([views](Engine::ContainerBuilder& b) {
        // clang-format off
        b.Register<WinterGiftTrailViews>(Lifetime::Single, [views](Engine::Container& c) {
             // The store callback keeps a reference to this manager, so it must not be called
             // after the manager is gone.
             auto& ui = c.Resolve<Frostmere::UI::UIManager>();
             return std::unique_ptr<WinterGiftTrailViews>(new WinterGiftTrailViews{
                 views.intro, views.calendar, views.missedDays, views.menuButton,
                 [&ui](const std::string& source) { ui.OpenIAPStore(0, source); }});
         }).AsSelf();
        // clang-format on
        b.RegisterInstance(std::unique_ptr<WelcomeBackGiftViews>(new WelcomeBackGiftViews{views.welcomeBack})).AsSelf();
    });
}

} // namespace Frostmere::Runtime::Features::Gifts
