/*
 * Turns bus events and feed callbacks into progress on task records, with a task class for each
 * way of counting. The table in Kinds() pairs a kind id with a creator; RegisterTaskKinds copies
 * the pairs into a TaskFactory, which later builds a task for a definition's type. Start
 * subscribes the task or schedules its check-in, and the handlers then write through
 * TaskProgress::SetValue, which decides on completion. Distance and air time keep fractions in the
 * task and save whole numbers. Dispose ends the subscriptions; the login kind has none, so its
 * delayed check-in lasts as long as the object.
 */
#include "game/tasks/TaskKinds.h"

#include "game/economy/chests/ChestConfig.h"
#include "game/economy/customization/Catalogues.h"
#include "game/run/collectables/CollectableEvents.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/MetaEvents.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/PrefsInt.h"

#include <cmath>
#include <memory>

namespace Frostmere::Runtime::Features::Quests {

namespace {

// SetValue ignores a record that is no longer Uncompleted, so events after completion add nothing.
// A growing value also stamps the last-progress time, which the login kind relies on.
void Add(TaskProgress& progress, float amount) { progress.SetValue(progress.Value() + amount); }

// +1 (or the event's amount) for each event of type E that passes the kind's rule.
template <typename E, float (*Rule)(const E&, const TaskProgress&)>
class BusTask final : public Task {
public:
    using Task::Task;
    void Start() override { _connection = EventBus<E>::Register(this, &BusTask::On); }
    void Dispose() override { _connection.Release(); }

private:
    void On(const E& e) {
        const float amount = Rule(e, progress);
        if (amount != 0) Add(progress, amount);
    }
    Engine::Connection _connection;
};

template <typename E>
float One(const E&, const TaskProgress&) {
    return 1;
}

float AdsDiamonds(const CurrencyTransactionEvent& e, const TaskProgress&) {
    return e.currency && e.currency->Name() == "Diamonds" && e.transactionType == TransactionType::earn &&
                   e.transactionReason == "rv_watched" && e.location == "iaps_shop"
               ? 1.0f
               : 0.0f;
}
// Counts the amount spent, not the number of purchases: one spend of 250 moves the progress by
// 250. An event without a currency counts 0.
template <const char* Name>
float Spend(const CurrencyTransactionEvent& e, const TaskProgress&) {
    if (!e.currency || e.currency->Name() != Name || e.transactionType != TransactionType::spend) return 0;
    return static_cast<float>(e.transactionAmount);
}
// A string literal cannot be a template argument, so the names given to Spend are arrays with
// static storage.
constexpr char CoinsName[] = "Coins";
constexpr char DiamondsName[] = "Diamonds";
float CoinPickup(const CurrencyCollectableCollectedEvent& e, const TaskProgress&) {
    return e.currency && e.currency->ID() == "_coins" ? 1.0f : 0.0f;
}
float RocketActive(const BoosterStateChangedEvent& e, const TaskProgress&) {
    return e.state == BoosterState::Active ? 1.0f : 0.0f;
}
float SuccessfulLaunch(const SlingshotLaunchedEvent& e, const TaskProgress&) { return e.isSuccess ? 1.0f : 0.0f; }

// The highest speed reached, not rounded.
class SpeedTask final : public Task {
public:
    using Task::Task;
    void Start() override { _connection = EventBus<SpeedChangedEvent>::Register(this, &SpeedTask::On); }
    void Dispose() override { _connection.Release(); }

private:
    void On(const SpeedChangedEvent& e) {
        // Lower speeds are dropped, so the progress never falls here: at 40, a report of 38
        // changes nothing and 42.5 is stored.
        if (e.speed >= progress.Value()) progress.SetValue(e.speed);
    }
    Engine::Connection _connection;
};

// Whole seconds of air time; only growth within one airborne phase counts.
class AirTimeTask final : public Task {
public:
    using Task::Task;
    void Start() override {
        // The running total resumes from the saved whole seconds; a fraction gathered by an
        // earlier task object is not restored.
        _total = progress.Value();
        _connection = EventBus<AirTimeUpdatedEvent>::Register(this, &AirTimeTask::On);
    }
    void Dispose() override { _connection.Release(); }

private:
    void On(const AirTimeUpdatedEvent& e) {
        if (e.duration > 0) {
            // The event carries the length of the current flight, so only the difference from the
            // last report is added. Reports of 0.5, 1.25, 0 and 0.5 bring the total to 0.5, 1.25,
            // 1.25 and 1.75, and the progress to 0, 1, 1 and 1.
            _total += e.duration - _currentDuration;
            progress.SetValue(std::floor(_total));
        }
        // Set outside the test, so a report of 0 moves the reference back to 0 and the next flight
        // counts from its beginning.
        _currentDuration = e.duration;
    }
    float _currentDuration = 0, _total = 0;
    Engine::Connection _connection;
};

// Whole distance gained; a new run's low score resets the reference. With `whileCrashed` only
// what is gained while the rider is down counts.
template <bool WhileCrashed>
class DistanceTask final : public Task {
public:
    using Task::Task;
    void Start() override {
        _total = progress.Value();
        _score = EventBus<ScoreChangedEvent>::Register(this, &DistanceTask::OnScore);
        if (WhileCrashed) _crash = EventBus<CrashStateChangedEvent>::Register(this, &DistanceTask::OnCrash);
    }
    void Dispose() override {
        _score.Release();
        _crash.Release();
    }

private:
    void OnCrash(const CrashStateChangedEvent& e) { _isCrashed = e.crashed; }
    void OnScore(const ScoreChangedEvent& e) {
        if (e.score > _last && (!WhileCrashed || _isCrashed)) {
            _total += e.score - _last;
            progress.SetValue(std::floor(_total));
        }
        // The reference follows every score, counted or not. In the crash variant, 100 while
        // riding and 112 after the crash add 12, not 112. A new run's 3 is below 112, so it adds
        // nothing and the next gain counts from 3.
        _last = e.score;
    }
    bool _isCrashed = false;
    float _last = 0, _total = 0;
    Engine::Connection _score, _crash;
};

// +1 per increase of one or all of the active upgrade levels, remembered at start: the active set
// changes while an event level runs, and the listener must come off the level it went on.
class UpgradeTask final : public Task {
public:
    UpgradeTask(const TaskDefinition& d, TaskProgress& p, ITaskFeeds& feeds, std::vector<TaskUpgradeType> types)
        : Task(d, p), _feeds(feeds), _types(std::move(types)) {}
    // Appends one listener per type and skips a type the active set lacks. Each callback adds 1
    // whatever its arguments are. A second Start without Dispose in between would count every
    // increase twice.
    void Start() override {
        for (auto type : _types)
            if (PrefsInt* level = _feeds.ActiveUpgrade(type))
                _targets.push_back(level->OnIncreased.Add([this](std::int32_t, bool) { Add(progress, 1); }));
    }
    // Drops the connections made at Start without asking the feeds again, since ActiveUpgrade may
    // by now return other levels.
    void Dispose() override { _targets.clear(); }

private:
    ITaskFeeds& _feeds;
    std::vector<TaskUpgradeType> _types;
    std::vector<Engine::Connection> _targets;
};

// +1 per rewarded video that ended with success.
class WatchRewardedAdsTask final : public Task {
public:
    WatchRewardedAdsTask(const TaskDefinition& d, TaskProgress& p, ITaskFeeds& feeds) : Task(d, p), _feeds(feeds) {}
    void Start() override {
        _connection = _feeds.RewardedVideoCompleted().Add([this](bool success) {
            if (success) Add(progress, 1);
        });
    }
    void Dispose() override { _connection.Release(); }

private:
    ITaskFeeds& _feeds;
    Engine::Connection _connection;
};

class CharacterPurchaseTask final : public Task {
public:
    CharacterPurchaseTask(const TaskDefinition& d, TaskProgress& p, ITaskFeeds& feeds) : Task(d, p), _feeds(feeds) {}
    // The whole target has to be within reach: with 2 skins left to buy, a target of 3 is not
    // applicable. Progress already made is not subtracted.
    bool IsApplicable() const override { return _feeds.PurchasableSkinsCount() >= definition.satisfyValue; }
    void Start() override {
        _connection = EventBus<Customization::SkinPurchasedEvent>::Register(this, &CharacterPurchaseTask::On);
    }
    void Dispose() override { _connection.Release(); }

private:
    void On(const Customization::SkinPurchasedEvent&) { Add(progress, 1); }
    ITaskFeeds& _feeds;
    Engine::Connection _connection;
};

// Checks in 3 s of game time after it starts. The pending check-in goes with the task object:
// its replacement checks in itself, and a record dropped meanwhile is never touched.
class LoginTask final : public Task {
public:
    LoginTask(const TaskDefinition& d, TaskProgress& p, ITaskFeeds& feeds) : Task(d, p), _feeds(feeds) {}
    void Start() override {
        // Lets the callback find out that the task is gone before it uses `this`. A weak pointer
        // does not prolong the flag's life, and the flag's value is never read; only its existence
        // counts.
        std::weak_ptr<bool> alive = _alive;
        _feeds.AfterGameSeconds(3.0f, [this, alive] {
            if (alive.lock()) CheckIn();
        });
    }
    void CheckInLogin() override { CheckIn(); }
    // No Dispose: a replaced task's pending check-in still runs (a check-in counts once a local
    // day, so it and the replacement's add 1 between them). Only a destroyed task drops it.
    void CheckIn() {
        // Calendar days are compared, not elapsed time: check-ins at 23:50 and 00:10 add 2. Add
        // stamps the last-progress time, which makes a second call on the same day add nothing.
        // Zero ticks mean no progress yet.
        const DateTime last = progress.LastProgressTime();
        const DateTime today = TaskProgress::LocalNow();
        if (last.Ticks() == 0 || last.Date() != today.Date()) Add(progress, 1);
    }

private:
    ITaskFeeds& _feeds;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

template <typename T>
TaskFactory::Creator Plain() {
    return [](const TaskDefinition& d, TaskProgress& p, ITaskFeeds&) { return std::make_unique<T>(d, p); };
}
template <typename T>
TaskFactory::Creator WithFeeds() {
    return [](const TaskDefinition& d, TaskProgress& p, ITaskFeeds& f) { return std::make_unique<T>(d, p, f); };
}
// The creator keeps its own copy of the list and gives each task another, so it can build any
// number of tasks.
TaskFactory::Creator Upgrades(std::vector<TaskUpgradeType> types) {
    return [types](const TaskDefinition& d, TaskProgress& p, ITaskFeeds& f) {
        return std::make_unique<UpgradeTask>(d, p, f, types);
    };
}

// Both the id list and the registration read this table, so their order agrees. An id may appear
// only once, since TaskFactory::Register throws on a repeat, and it is what Create matches against
// TaskDefinition::type.
const std::vector<std::pair<std::string, TaskFactory::Creator>>& Kinds() {
    using U = TaskUpgradeType;
    static const std::vector<std::pair<std::string, TaskFactory::Creator>> kinds = {
        {"ads_diamonds", Plain<BusTask<CurrencyTransactionEvent, AdsDiamonds>>()},
        {"airtime", Plain<AirTimeTask>()},
        {"air_tricks", Plain<BusTask<AirTrickPerformedEvent, One<AirTrickPerformedEvent>>>()},
        {"any_upgrade", Upgrades({U::Slingshot, U::Sled, U::Income, U::Booster})},
        {"char_purchase", WithFeeds<CharacterPurchaseTask>()},
        {"collect_coins", Plain<BusTask<CurrencyCollectableCollectedEvent, CoinPickup>>()},
        {"complete_levels", Plain<BusTask<LevelCompletedEvent, One<LevelCompletedEvent>>>()},
        {"crash_distance", Plain<DistanceTask<true>>()},
        {"income_upgrade", Upgrades({U::Income})},
        {"login", WithFeeds<LoginTask>()},
        {"ramp_jumps", Plain<BusTask<RampJumpedEvent, One<RampJumpedEvent>>>()},
        {"open_chest", Plain<BusTask<Gameplay::ChestCollectedEvent, One<Gameplay::ChestCollectedEvent>>>()},
        {"rocket_upgrade", Upgrades({U::Booster})},
        {"rocket_use", Plain<BusTask<BoosterStateChangedEvent, RocketActive>>()},
        {"sled_distance", Plain<DistanceTask<false>>()},
        {"sled_upgrade", Upgrades({U::Sled})},
        {"slingshot_upgrade", Upgrades({U::Slingshot})},
        {"sling_shot", Plain<BusTask<SlingshotLaunchedEvent, SuccessfulLaunch>>()},
        {"speed", Plain<SpeedTask>()},
        {"spend_coins", Plain<BusTask<CurrencyTransactionEvent, Spend<CoinsName>>>()},
        {"spend_diamonds", Plain<BusTask<CurrencyTransactionEvent, Spend<DiamondsName>>>()},
        {"touch_flag", Plain<BusTask<TouchTheFlagEvent, One<TouchTheFlagEvent>>>()},
        {"triple_it", Plain<BusTask<TripleItCollectedEvent, One<TripleItCollectedEvent>>>()},
        {"rv_watched", WithFeeds<WatchRewardedAdsTask>()},
    };
    return kinds;
}

} // namespace

const std::vector<std::string>& TaskKindIds() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        for (const auto& [id, creator] : Kinds()) out.push_back(id);
        return out;
    }();
    return ids;
}

// Once per factory: a second call throws std::invalid_argument at the first id.
void RegisterTaskKinds(TaskFactory& factory) {
    for (const auto& [id, creator] : Kinds()) factory.Register(id, creator);
}

void CheckInLogin(Task& task) { task.CheckInLogin(); }

} // namespace Frostmere::Runtime::Features::Quests
