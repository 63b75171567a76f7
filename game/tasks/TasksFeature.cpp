/*
 * Connects the task systems to the rest of the game. The small classes at the top adapt upgrades,
 * skins, videos, currencies, chests and the reward granter to the interfaces the tasks use, and
 * QuestsInstaller registers them along with the daily and weekly services. AddToGameScene adds the
 * scene objects and that installer. With autoplay on, it also replaces the device clock with a
 * simulated one and adds the menu step that moves it; the two share one day counter.
 */
#include "game/tasks/TasksFeature.h"

#include "game/shell/currencies/IDiamondSpending.h"

#include "game/economy/rewards/ui/RewardProcessingScreen.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/di/IInjectable.h"
#include "game/analytics/IGameAnalytics.h"
#include "game/config/DataSetConfig.h"
#include "game/config/DatabaseController.h"
#include "game/config/DataJson.h"
#include "game/config/JsonDocument.h"
#include "game/economy/chests/ChestOpeningService.h"
#include "game/economy/customization/Catalogues.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/run/IGameStateTracker.h"
#include "game/shell/clocks/IDailyResetClock.h"
#include "game/store/Adverts.h"
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/run/AutoplayDriver.h"
#include "game/shell/clocks/DeviceClock.h"
#include "game/shell/clocks/TrustedTime.h"
#include "game/tasks/TaskKinds.h"
#include "game/tasks/TasksAutoplay.h"
#include "game/tasks/TasksManager.h"
#include "game/tasks/WeeklyTasksController.h"
#include "game/tasks/ui/TasksUi.h"
#include "game/ui/PopupManager.h"

#include <fmt/format.h>

#include <unordered_map>
#include <nlohmann/json.hpp>

namespace Frostmere::Runtime::Features::Quests {

using Engine::Lifetime;
using namespace LiveOps::WeeklyTasks;

namespace {

// These ids look up the data sets in DatabaseController, so they must match the names used there.
constexpr const char* DailyDataSetId = "DailyTasks";
constexpr const char* WeeklyDataSetId = "WeeklyTasks";
constexpr const char* WeeklyCurrencyId = "_weekly_points";

// Gives the parsed document from the database, or null when there is no such data set of this
// type. The pointer is borrowed from the database's own data.
const nlohmann::json* BuiltDocument(const char* id) {
    using Database::DatabaseController;
    const auto* typed = DatabaseController::TryGetData<Database::DataJson<Database::JsonDocument>>(id);
    return typed ? &typed->ParsedData().Value : nullptr;
}

// The JSON shipped with the data set, handed to the configs as their second source beside the
// built document. Null when the set is unknown.
const nlohmann::json* ShippedDocument(const char* id) {
    const auto* set = Database::DatabaseController::TryGetDataSet(id);
    return set ? set->ShippedJson() : nullptr;
}

// The kinds' view of the game: the active upgrades, the rewarded videos, the skins
// left to buy, and delays in game time counted on the main loop.
class TaskFeeds final : public ITaskFeeds, public Engine::ITickable {
public:
    TaskFeeds(UpgradesManager& upgrades, const Customization::SkinsDatabase& skins, const Engine::Time& time,
              Store::RewardedVideosManager* videos)
        : _upgrades(upgrades), _skins(skins), _time(time) {
        // Events are passed on through _videos, so listeners can subscribe whether or not the
        // build has adverts. Without a manager the list is simply never called.
        if (videos) _forward = videos->OnRVComplete.Add([this](bool success) { _videos(success); });
    }

    PrefsInt* ActiveUpgrade(TaskUpgradeType type) override {
        switch (type) {
        case TaskUpgradeType::Slingshot: return _upgrades.Slingshot();
        case TaskUpgradeType::Sled: return _upgrades.Sled();
        case TaskUpgradeType::Income: return _upgrades.Income();
        case TaskUpgradeType::Booster: return _upgrades.Booster();
        }
        // Reached only for a value outside the listed kinds; callers must be ready for null.
        return nullptr;
    }
    CallbackList<bool>& RewardedVideoCompleted() override { return _videos; }
    int PurchasableSkinsCount() const override {
        int n = 0;
        // Each skin adds 0 or 1. Exclusive skins and those with no price are left out, as they
        // cannot be bought.
        for (const auto* skin : _skins.Data()) n += !skin->IsPurchased() && !skin->IsExclusive() && skin->Price() > 0;
        return n;
    }
    // Counts exclusive skins too, unlike PurchasableSkinsCount: with one exclusive skin missing
    // there may be nothing left to buy, and this is still false. An empty catalogue gives true.
    bool AllSkinsOwned() const {
        for (const auto* skin : _skins.Data())
            if (!skin->IsPurchased()) return false;
        return true;
    }
    // Never calls back at once: even a delay of zero waits for the next Tick.
    void AfterGameSeconds(float seconds, std::function<void()> then) override { _delays.push_back({seconds, std::move(then)}); }
    void Tick() override {
        if (_delays.empty()) return;
        const float dt = _time.DeltaTime();
        // Due callbacks are moved out and run after the loop, because one of them may call
        // AfterGameSeconds, and growing _delays during the loop would invalidate the iterator. A
        // delay added that way starts counting at the next Tick.
        std::vector<std::function<void()>> due;
        for (auto it = _delays.begin(); it != _delays.end();) {
            // A delay of 0.5 s at 0.2 s a frame goes to 0.3, 0.1 and -0.1, so it fires on the
            // third Tick. Delays thus run up to one frame late, not early.
            it->first -= dt;
            if (it->first <= 0) {
                due.push_back(std::move(it->second));
                it = _delays.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& then : due) then();
    }

private:
    UpgradesManager& _upgrades;
    const Customization::SkinsDatabase& _skins;
    const Engine::Time& _time;
    CallbackList<bool> _videos;
    std::vector<std::pair<float, std::function<void()>>> _delays;
    // Declared after _videos and therefore destroyed before it, so the link to the adverts goes
    // while the list it calls still exists.
    Engine::Connection _forward;
};

// A claim's currency: added to the stored balance (the shown one catches up with the flight)
// and reported as an earn transaction. Callers hold the claim's storage transaction.
class TaskCurrencyGrant final : public ITaskCurrencyGrant {
public:
    // May be null, in which case the currency is still granted but no icons fly.
    explicit TaskCurrencyGrant(RewardProcessingScreen* flyTo) : _flyTo(flyTo) {}
    void Grant(Currency& currency, std::int32_t amount, const std::string& reason, const std::string& buttonID,
               const std::string& buttonName, const std::string& location, const Engine::RectTransform* emitRect) override {
        // A zero or negative amount changes no balance and raises no event, so a grant can never
        // take currency away.
        if (amount <= 0) return;
        // The balance changes before the event is raised, so a listener that reads the currency
        // finds the new amount.
        currency.AddValue(amount, true);
        EventBus<CurrencyTransactionEvent>::Raise(
            CurrencyTransactionEvent(&currency, TransactionType::earn, amount, reason, buttonID, buttonName, location, false));
        // A row's claim flies the icons from the row's reward to the bar.
        if (emitRect && _flyTo) _flyTo->EmitCurrencyReceive(currency, amount, *emitRect, 0.05f, 0.35f, {}, true);
    }

private:
    RewardProcessingScreen* _flyTo;
};

// A task chest is the "DailyTaskChest" on the chests' own stage; the stage's pending record is
// written in the claim's step, so a chest claimed and then killed is shown again at the next start.
class StageTaskChest final : public ITaskChestOpening {
public:
    StageTaskChest(Chests::ChestOpeningService& service, const Chests::IChestCatalog& chests)
        : _service(service), _chests(chests) {}
    // The argument is ignored, since every task chest opens as the same daily chest. False means
    // nothing was opened, either because a chest is already on the stage or because the service
    // declined.
    bool Show(const std::string&) override {
        if (_service.IsOpen()) return false;
        return _service.Show(_chests.DailyTaskChest(), "daily_task_chest", {}, {});
    }

private:
    Chests::ChestOpeningService& _service;
    const Chests::IChestCatalog& _chests;
};

// Splits a milestone claim in two: Queue saves the reward as pending with the granter, and
// ShowQueued has the granter go through what is pending. The claim can thus be recorded first and
// presented later, several at a time.
class MilestoneQueue final : public IMilestoneRewardQueue {
public:
    explicit MilestoneQueue(Rewards::RewardGranterController& granter) : _granter(granter) {}
    void Queue(const Rewards::LiveOpsReward& reward, const Rewards::RewardTransactionInfo& transaction) override {
        _granter.SavePendingRewards(reward, &transaction);
    }
    void ShowQueued() override { _granter.CheckPendingRewards({}, {}, false, false); }

private:
    Rewards::RewardGranterController& _granter;
};

// Services have no scene callbacks: this passes focus and quit on to the daily and weekly owners.
class TasksApplicationEvents final : public Engine::Component, public Engine::IInjectable {
public:
    // Both pointers stay null until injection, so the callbacks below test them in case focus
    // changes or the game quits earlier.
    void Inject(Engine::Container& container) override {
        _daily = &container.Resolve<TasksManager>();
        _weekly = &container.Resolve<WeeklyTasksController>();
    }
    void OnApplicationFocus(bool hasFocus) override {
        if (_daily) _daily->OnApplicationFocus(hasFocus);
        if (_weekly) _weekly->OnApplicationFocus(hasFocus);
    }
    void OnApplicationQuit() override {
        if (_daily) _daily->OnApplicationQuit();
        // The weekly side is saved straight through its service, while the daily manager handles
        // quitting in its own method.
        if (_weekly) _weekly->Service().Save();
    }

private:
    TasksManager* _daily = nullptr;
    WeeklyTasksController* _weekly = nullptr;
};

} // namespace

// Sets up one shared instance of each task service. The factories take their dependencies from the
// container by reference, so those objects must live as long as the services built on them.
void QuestsInstaller::Install(Engine::ContainerBuilder& builder) {
    // clang-format off
    builder.Register<TaskFeeds>(Lifetime::Single, [](Engine::Container& c) {
        // A build without the store's adverts has no videos to count.
        return std::make_unique<TaskFeeds>(c.Resolve<UpgradesManager>(), c.Resolve<Customization::SkinsDatabase>(),
                                           c.Resolve<Engine::Time>(), c.TryResolve<Store::RewardedVideosManager>());
    }).AsSelf().As<ITaskFeeds>().As<Engine::ITickable>();
    // The kinds are registered before the factory is handed out, so no task can be created from an
    // empty one. The daily manager and the weekly service share this factory.
    builder.Register<TaskFactory>(Lifetime::Single, [](Engine::Container& c) {
        auto factory = std::make_unique<TaskFactory>(c.Resolve<ITaskFeeds>());
        RegisterTaskKinds(*factory);
        return factory;
    }).AsSelf();
    builder.Register<TaskCurrencyGrant>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<TaskCurrencyGrant>(&c.Resolve<RewardProcessingScreen>());
    }).As<ITaskCurrencyGrant>().Needs<RewardProcessingScreen>();
    builder.Register<StageTaskChest>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<StageTaskChest>(c.Resolve<Chests::ChestOpeningService>(), c.Resolve<Chests::IChestCatalog>());
    }).As<ITaskChestOpening>().Needs<Chests::ChestOpeningService, Chests::IChestCatalog>();
    // The config gets functions and not documents, so the database is looked up when the config
    // asks and not while services are being registered.
    builder.Register<DailyTasksConfig>(Lifetime::Single, [](Engine::Container&) {
        return std::make_unique<DailyTasksConfig>([] { return BuiltDocument(DailyDataSetId); },
                                                  [] { return ShippedDocument(DailyDataSetId); });
    }).AsSelf();
    builder.Register<TasksManager>(Lifetime::Single, [](Engine::Container& c) {
        // Resolves the concrete class because AllSkinsOwned is a method of TaskFeeds and not one
        // of its overrides of ITaskFeeds.
        auto& feeds = c.Resolve<TaskFeeds>();
        auto& diamonds = c.Resolve<IDiamondSpending>();
        auto& events = c.Resolve<Levels::ITimeLimitedEventLevelsManager>();
        auto& analytics = c.Resolve<Analytics::IGameAnalytics>();
        // The hooks ask the live services at each call, so the manager sees the current analytics,
        // event, skin and diamond state and not a copy from startup.
        TasksManagerHooks hooks{[&analytics] { return analytics.IsReady(); },
                                [&events] { return events.IsEventActive(); },
                                [&feeds] { return feeds.AllSkinsOwned(); }, [&diamonds] { return diamonds.CanSpendDiamonds(); }};
        return std::make_unique<TasksManager>(c.Resolve<ILevelsProgressionTracker>(), c.Resolve<IDailyResetClock>(),
                                              c.Resolve<DailyTasksConfig>(), c.Resolve<Currencies>(),
                                              c.Resolve<TaskFactory>(), c.Resolve<ITaskCurrencyGrant>(),
                                              c.Resolve<ITaskChestOpening>(), &c.Resolve<Engine::Time>(), std::move(hooks));
    }).AsSelf().As<Engine::IInitializable>().As<Engine::ITickable>().As<Engine::IDisposable>();

    // Registered under the plain Currency type, so resolving Currency here means the weekly
    // points. The game's other currencies are reached through Currencies.
    builder.Register<Currency>(Lifetime::Single, [](Engine::Container&) {
        // The weekly claims pay star points: their rows and flights show the star, not a coin.
        auto points = std::make_unique<Currency>(WeeklyCurrencyId, "WeeklyPoints");
        points->SetIcon("star");
        return points;
    }).AsSelf();
    // Resolves the same weekly points object as above, so tasks that pay in it and code that reads
    // it share one balance.
    builder.Register<WeeklyTasksConfig>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<WeeklyTasksConfig>(&c.Resolve<Currency>(), [] { return BuiltDocument(WeeklyDataSetId); },
                                                   [] { return ShippedDocument(WeeklyDataSetId); });
    }).AsSelf();
    builder.Register<WeeklyTasksBinaryStorage>(Lifetime::Single).As<IWeeklyTasksStorage>();
    builder.Register<MilestoneQueue>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<MilestoneQueue>(c.Resolve<Rewards::RewardGranterController>());
    }).As<IMilestoneRewardQueue>();
    // The service takes the storage through its interface, and shares the task factory and the
    // currency grant with the daily manager.
    builder.Register<WeeklyTasksService>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<WeeklyTasksService>(c.Resolve<WeeklyTasksConfig>(), c.Resolve<IWeeklyTasksStorage>(),
                                                    c.Resolve<ILevelsProgressionTracker>(), c.Resolve<ITimeProvider>(),
                                                    c.Resolve<TaskFactory>(), c.Resolve<ITaskCurrencyGrant>());
    }).AsSelf();
    builder.Register<WeeklyTasksController>(Lifetime::Single, [](Engine::Container& c) {
        // Captured by reference in the last argument, so the controller reads the game state as it
        // is at the moment it asks.
        auto& state = c.Resolve<Core::Services::IGameStateTracker>();
        // The week reset screen is the one the tasks' screens built into the interface.
        return std::make_unique<WeeklyTasksController>(c.Resolve<WeeklyTasksConfig>(), c.Resolve<WeeklyTasksService>(),
                                                       c.Resolve<IMilestoneRewardQueue>(),
                                                       &c.Resolve<IWeeklyTasksResetScreen>(),
                                                       c.Resolve<ILevelsProgressionTracker>(), c.Resolve<ITimeProvider>(),
                                                       [&state] { return state.GetGameState(); });
    }).AsSelf().As<Engine::IInitializable>().As<Engine::IStartable>().As<Engine::IDisposable>().Needs<IWeeklyTasksResetScreen>();
    // clang-format on
}

// Runs while the scene is being built. Everything up to the autoplay check applies to normal play
// as well.
void TasksFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext&) {
    auto& root = builder.CreateRoot("Tasks");
    // Gives the task services a place in the scene, since only a component receives the focus and
    // quit callbacks.
    root.AddComponent<TasksApplicationEvents>();
    root.AddComponent<UI::TasksScreensRoot>();
    builder.SetInstaller(std::make_unique<QuestsInstaller>());
    // The TasksManager factory resolves IDiamondSpending as a required service, so a default is
    // registered for games that bring none of their own.
    builder.Scope().AddDefault(
        [](Engine::ContainerBuilder& c) { c.Register<NoDiamondSpending>(Lifetime::Single).As<IDiamondSpending>(); });
    // Zero or below means no autoplay: the device clock keeps its own source and no menu step is
    // added.
    if (_autoplayDayEvery <= 0) return;
    // A simulated week: a fixed Monday morning plus the game's own time and the days passed, so
    // the same seed plays the same week.
    const Engine::Time& time = builder.Scene().GetRuntime().GetTime();
    // Shared by the clock source and the menu step's callback, which both outlive this function; a
    // plain local would be gone by the time they run.
    auto days = std::make_shared<int>(0);
    // Moving on from a stored mark goes in whole weeks, so the start stays a Monday morning and
    // always lies after the mark. A mark 9 days on gives 9 / 7 + 1 = 2 weeks, or 14 days; a mark
    // equal to the start gives 1 week.
    DateTime start = DateTime::FromParts(2026, 1, 5, 10, 0, 0, 0, DateTimeKind::Utc);
    // A folder played before holds the clock's mark: its week goes on after the last one played.
    if (auto mark = TrustedTime::StoredUtcMark(); mark && *mark >= start)
        start = start.AddDays(((*mark - start).ticks / TimeSpan::TicksPerDay / 7 + 1) * 7);
    // The start is captured by value, so this must come after it has been adjusted. The simulated
    // time is the start plus the days passed plus the game's seconds, so after 2 days and 90
    // seconds of play it reads 10:01:30 on Wednesday. Game time is captured by reference and must
    // outlive the clock source.
    DeviceClock::SetSource([&time, days, start] { return start.AddDays(*days).AddSeconds(time.GameSeconds()); });
    // Copied to a local so the lambdas below hold the number and not a pointer to this feature.
    const int every = _autoplayDayEvery;
    builder.Scope().AddSceneComponent([every, days](Engine::ContainerBuilder& c) {
        // clang-format off
        c.Register<IAutoplayMenuStep>(Lifetime::Single, [every, days](Engine::Container& r) {
            // The callback only raises the shared counter, and the clock source picks that up at
            // its next reading. The step calls it before refreshing the tasks, so they already see
            // the new day.
            return MakeTasksAutoplay(r.Resolve<TasksManager>(), r.Resolve<WeeklyTasksController>(), r.Resolve<IMilestoneRewardQueue>(),
                                     every, [days] { ++*days; });
        }).AsSelf();
        // clang-format on
    });
}

} // namespace Frostmere::Runtime::Features::Quests
