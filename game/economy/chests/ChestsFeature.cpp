/*
 * Wires the chests into the game scene. AddToGameScene registers adapters from the store, the
 * notifications and the analytics to the small interfaces the chest code uses, builds the chest
 * objects, and registers their service and catalog. FreeChestInstaller then adds the free chest
 * service, which resolves that opening service and takes its chest from the same stage object. The
 * store and notification services are optional: their adapters hold null pointers and answer "no"
 * when these are absent, so the chest screens need no such checks.
 */
#include "game/economy/chests/ChestsFeature.h"

#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "game/analytics/AdAnalytics.h"
#include "game/analytics/IGameAnalytics.h"
#include "game/analytics/MetaAnalytics.h"
#include "game/config/DatabaseController.h"
#include "game/economy/chests/ChestAdverts.h"
#include "game/economy/chests/ChestOpeningService.h"
#include "game/economy/chests/ChestsScene.h"
#include "game/economy/chests/ui/ChestScreens.h"
#include "game/economy/freechests/FreeChestService.h"
#include "game/notifications/GiftsNotificationScheduler.h"
#include "game/notifications/NotificationsManager.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/timers/TimersManager.h"
#include "game/run/AutoplayDriver.h"
#include "game/store/Adverts.h"

#include <fmt/format.h>

namespace Frostmere::Runtime::Features::Chests {

using Engine::Lifetime;
using namespace Chests::UI;

namespace {

// The store's rewarded videos and interstitials; without the store, no video is on offer and no
// interstitial shows.
class StoreChestAdverts final : public IChestAdverts {
public:
    StoreChestAdverts(Runtime::UI::GameOver::IRewardedVideos* videos, Store::InterstitialAdsService* interstitials,
                      Analytics::IGameAnalytics& analytics)
        : _videos(videos), _interstitials(interstitials), _analytics(analytics) {}
    bool HasRewardedVideo() const override { return _videos && _videos->HasVideo(); }
    bool ShowRewardedVideo(const std::string& location, std::function<void(bool)> onResult) override {
        // Without a store this returns false and onResult is dropped uncalled, so a caller has to
        // act on the return value and not wait for the callback.
        return _videos && _videos->Show(location, std::move(onResult));
    }
    void ShowInterstitial(const std::string& placement) override {
        if (_interstitials) _interstitials->Show(_interstitials->CreateShowRequest(placement));
    }
    void RewardedOffer(const std::string& location, const std::string& type, const std::string& variant,
                       const std::string& limited) override {
        // An offer made before the analytics are ready is skipped, not queued for later.
        if (_analytics.IsReady()) _analytics.AD().RewardedOffer(location, type, variant, limited);
    }

private:
    Runtime::UI::GameOver::IRewardedVideos* _videos;
    Store::InterstitialAdsService* _interstitials;
    Analytics::IGameAnalytics& _analytics;
};

// The notifications feature's manager, reached when the prompt needs it.
class ManagerNotifications final : public IChestNotifications {
public:
    ManagerNotifications(Notifications::NotificationsManager* manager, Analytics::IGameAnalytics& analytics)
        : _manager(manager), _analytics(analytics) {}
    bool Enabled() const override { return _manager && _manager->Enabled(); }
    void RequestPermissions(std::function<void(bool)> onResult) override {
        if (!_manager) {
            // The answer comes before RequestPermissions returns here, while with a manager it may
            // come later. A caller must have its own state in place before asking.
            onResult(false);
            return;
        }
        Ask(std::move(onResult)).Forget();
    }
    void Track(Analytics::LocalNotificationStatus status) override {
        // The status is lost, not kept for later, while there is no meta analytics object to take
        // it.
        if (auto* meta = _analytics.MetaOrNull()) meta->TrackLocalNotificationsStatus(status);
    }

private:
    // onResult is taken by value so that it lives in the task until the player answers; the
    // caller's copy may be gone by then.
    Engine::Task<> Ask(std::function<void(bool)> onResult) {
        bool granted = false;
        try {
            // A cancelled request leaves granted at false and still reaches onResult, so the
            // waiting prompt gets a refusal instead of no answer.
            granted = co_await _manager->RequestPermissionsAsync();
        } catch (const Engine::OperationCancelledException&) {
        }
        onResult(granted);
    }
    Notifications::NotificationsManager* _manager;
    Analytics::IGameAnalytics& _analytics;
};

class FreeChestAnalytics final : public FreeChests::IFreeChestAnalytics {
public:
    explicit FreeChestAnalytics(Analytics::IGameAnalytics& analytics) : _analytics(analytics) {}
    bool IsReady() const override { return _analytics.IsReady(); }
    void ChestReady() override { _analytics.Meta().Chest(Analytics::ChestEventType::chest_ready, "No"); }
    void RewardCollected() override {
        // Does nothing while the meta analytics are missing, so collecting a reward doesn't depend
        // on them.
        if (auto* meta = _analytics.MetaOrNull()) meta->Chest(Analytics::ChestEventType::reward_collected, "No");
    }

private:
    Analytics::IGameAnalytics& _analytics;
};

} // namespace

// The service is reachable both as itself and through the initialise and tick interfaces. It is a
// single instance, so these lead to the same object and the same cooldown.
void FreeChestInstaller::Install(Engine::ContainerBuilder& builder) {
    // clang-format off
    builder.Register<FreeChestAnalytics>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<FreeChestAnalytics>(c.Resolve<Analytics::IGameAnalytics>());
    }).As<FreeChests::IFreeChestAnalytics>();
    builder.Register<FreeChests::FreeChestService>(Lifetime::Single, [](Engine::Container& c) {
        // The content of the chest lives with the scene's chests; the cooldown is the shipped one.
        auto& stage = c.Resolve<ChestOpeningService>().GetGameObject();
        auto* gifts = c.TryResolve<Notifications::GiftsNotificationScheduler>(); // only with notifications
        // The remote switch is read when the scene is built: the data sets must be ready by then.
        const bool noVideo = Database::DatabaseController::IsInitialized() &&
                             Database::DatabaseController::GetBool("RegularChest", "notAllowRV", "value");
        // While the data sets are not initialised the && stops at its first half, so noVideo is
        // false and GetBool is not reached. The value is fixed into the config here; a later
        // change of the remote switch is not seen by this service.
        FreeChests::FreeChestConfig config{900, FreeChestOf(stage, noVideo)};
        return std::make_unique<FreeChests::FreeChestService>(
            config, c.Resolve<ChestOpeningService>(),
            [gifts](float seconds) {
                // The scheduler is captured as a pointer that may be null; in builds without it
                // the ready time goes nowhere and the service itself runs unchanged.
                if (gifts) gifts->SetGiftReadyTime(seconds);
            },
            c.Resolve<FreeChests::IFreeChestAnalytics>(), c.Resolve<TimersManager>());
    }).AsSelf().As<Engine::IInitializable, Engine::ITickable>();
    // clang-format on
}

// The scene's objects are built at once, while the factories given to Register run later, when the
// container is asked for their types. That is why they look up their dependencies from the
// container they receive and not from this call's locals.
void ChestsFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) {
    builder.Scope().AddDefault([](Engine::ContainerBuilder& c) {
        // clang-format off
        c.Register<StoreChestAdverts>(Lifetime::Single, [](Engine::Container& container) {
            // The store is not in every build of the game scene (tests, tools): then there are no adverts.
            return std::make_unique<StoreChestAdverts>(container.TryResolve<Runtime::UI::GameOver::IRewardedVideos>(),
                                                       container.TryResolve<Store::InterstitialAdsService>(),
                                                       container.Resolve<Analytics::IGameAnalytics>());
        }).As<IChestAdverts>();
        c.Register<ManagerNotifications>(Lifetime::Single, [](Engine::Container& container) {
            // The prompt asks nothing in builds without the notifications feature.
            return std::make_unique<ManagerNotifications>(container.TryResolve<Notifications::NotificationsManager>(),
                                                          container.Resolve<Analytics::IGameAnalytics>());
        }).As<IChestNotifications>();
        // clang-format on
    });
    Engine::GameObject& root = builder.CreateRoot("Chests");
    // The chest objects must exist before the next registration, which hands out their instances.
    // The scene lambdas copy this struct, since the local ends with this call; what it points to
    // belongs to the scene under root.
    const ChestsScene scene = AddChestsScene(root, context.paths.content);
    builder.Scope().AddSceneComponent([scene](Engine::ContainerBuilder& c) {
        c.RegisterInstance(scene.service).AsSelf();
        c.RegisterInstance(scene.catalog).As<IChestCatalog>();
        // clang-format off
        c.Register<IAutoplayMenuStep>(Lifetime::Single, [scene](Engine::Container& r) {
            // Works on the same service and screens as the rest of the scene, so an automatic run
            // opens chests on the real stage.
            return MakeChestAutoplay(scene.service, scene.screens, r.Resolve<Engine::Time>());
        }).AsSelf();
        // clang-format on
    });
    // The free chest service resolves the opening service, the analytics and the timers when it is
    // created, so the scope that runs this installer must be able to see the registrations made
    // above.
    builder.SetInstaller(std::make_unique<FreeChestInstaller>());
}

} // namespace Frostmere::Runtime::Features::Chests
