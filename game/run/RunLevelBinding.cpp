/*
 * Connects the run's own interfaces to the levels, progress, attempts, currency and analytics
 * services of the game. Small adapters translate each run interface into calls on one service and
 * keep almost no state beyond a reference to it. When the container injects the binder, it looks
 * up each service, builds the adapter, stores it and then points the matching switchable object at
 * it. A service that is not registered leaves its switchable object on the target it had. Set has
 * to come before Inject, because Inject skips every switchable object whose pointer is still null.
 * A separate function registers the source that answers analytics questions about the current run.
 */
#include "game/run/RunLevelBinding.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "game/analytics/AnalyticsSources.h"
#include "game/analytics/GameAnalyticsService.h"
#include "game/analytics/LevelAnalytics.h"
#include "game/run/GameManager.h"
#include "game/run/RunRecords.h"
#include "game/levels/ILevelsManager.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelProgressService.h"
#include "game/run/RunDefaults.h"
#include "game/run/RunScene.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"

#include <exception>

namespace Frostmere {

namespace Levels = Runtime::Features::Levels;

namespace {

// Asks the manager for the loaded controller on each call instead of caching it, so a level change
// cannot leave a stale pointer here. While no controller is loaded the slingshot is at the origin,
// the finish at 0 and the minimission index is 1, so callers that need real positions check
// HasLoadedLevel first.
class LevelsManagerRunLevel final : public IRunLevel {
public:
    explicit LevelsManagerRunLevel(Levels::ILevelsManager& manager) : _manager(manager) {}
    int OverallLevelIndex() const override { return _manager.OverallLevelIndex(); }
    int LevelIndex() const override { return _manager.LevelIndex(); }
    LevelInfo CurrentLevelInfo() const override { return _manager.CurrentLevelInfo(); }
    bool HasLoadedLevel() const override { return _manager.CurrentLoadedLevelController() != nullptr; }
    Engine::Vector3 SlingshotPosition() const override {
        auto* c = _manager.CurrentLoadedLevelController();
        return c ? c->SlingshotPosition() : Engine::Vector3(0);
    }
    float FinishPosition() const override {
        auto* c = _manager.CurrentLoadedLevelController();
        return c ? c->FinishPosition() : 0.0f;
    }
    int GetMinimissionIndex(float distance) const override {
        auto* c = _manager.CurrentLoadedLevelController();
        return c ? c->GetMinimissionIndex(distance) : 1;
    }
    void Restart() override { _manager.Restart(); }
    void Finish(const Engine::Vector3& position) override { _manager.Finish(position); }
    void SetNextLevel() override { _manager.SetNextLevel(); }
    void SetPreviousLevel() override { _manager.SetPreviousLevel(); }
    void LoadLevel() override { _manager.LoadLevel(); }
    // A static query, independent of the manager this adapter wraps. EventActiveRunNumber is not
    // overridden, so through this adapter it stays at the interface's 0.
    bool IsEventActive() const override { return Levels::ITimeLimitedEventLevelsManager::IsEventActive(); }

private:
    Levels::ILevelsManager& _manager;
};

// The progress service measures the distance itself from the rider's position.
class LevelProgressRunProgress final : public IRunProgress {
public:
    explicit LevelProgressRunProgress(Levels::LevelProgressService& service) : _service(service) {}
    float BestDistance() const override { return _service.BestDistance(); }
    void GameOver(float) override { _service.GameOver(); }
    void Finish(float) override { _service.Finish(); }

private:
    Levels::LevelProgressService& _service;
};

class TrackerRunAttempts final : public IRunAttempts {
public:
    explicit TrackerRunAttempts(IAttemptTracker& tracker) : _tracker(tracker) {}
    int TotalAttempts() const override { return _tracker.TotalAttempts(); }

private:
    IAttemptTracker& _tracker;
};

class CurrencyRunCurrency final : public IRunCurrency {
public:
    explicit CurrencyRunCurrency(Currency& currency) : _currency(currency) {}
    const std::string& ID() const override { return _currency.ID(); }
    int Value() const override { return _currency.Value(); }
    void AddValue(int amount, bool silent) override { _currency.AddValue(amount, silent); }
    // The run's interface has no flag for a spend, so the second argument is fixed at false, while
    // AddValue passes on the caller's choice.
    void SubValue(int amount) override { _currency.SubValue(amount, false); }
    bool HasFountain() const override { return _currency.HasFountain(); }
    void EmitAsync(const Engine::Vector3& position, int amount, const Engine::Vector3& up,
                   std::function<void()> done) override {
        _currency.EmitAsync(position, amount, up, std::move(done));
    }
    // Lets the wallet put the underlying currency into a transaction event, which the run's
    // interface does not expose.
    Currency& Get() const { return _currency; }

private:
    Currency& _currency;
};

// Holds its three currency adapters by value, so the references it hands out stay valid exactly as
// long as the wallet does.
class CurrenciesRunWallet final : public IRunWallet {
public:
    explicit CurrenciesRunWallet(Currencies& currencies)
        : _coins(currencies.Coins()), _gems(currencies.Gems()), _tickets(currencies.Tickets()) {}
    IRunCurrency& Coins() override { return _coins; }
    IRunCurrency& Gems() override { return _gems; }
    IRunCurrency& Tickets() override { return _tickets; }
    IRunCurrency* IncomeCurrency() override { return nullptr; }
    void ReportSpend(IRunCurrency& currency, int amount, const RunTransaction& t) override {
        // Only currencies wrapped by this file's adapter can be traced back to a Currency. Another
        // implementation of the interface makes the cast give null, and the event is still raised,
        // with a null currency.
        auto* c = dynamic_cast<CurrencyRunCurrency*>(&currency);
        EventBus<CurrencyTransactionEvent>::Raise(CurrencyTransactionEvent(c ? &c->Get() : nullptr, TransactionType::spend,
                                                                           amount, t.reason, t.buttonId, t.buttonName,
                                                                           t.location, t.batched));
    }

private:
    CurrencyRunCurrency _coins, _gems, _tickets;
};

class FacadeRunAnalytics final : public IRunAnalytics {
public:
    // The lambda may capture by reference because Send runs it before returning.
    void LevelStart(const RunInfo& info) override { Send([&] { Analytics::GameAnalyticsService::Level().LevelStart(info); }); }
    void LevelCompleted(const RunInfo& info) override {
        Send([&] { Analytics::GameAnalyticsService::Level().LevelCompleted(info); });
    }
    void LevelFail(const RunInfo& info) override { Send([&] { Analytics::GameAnalyticsService::Level().LevelFail(info); }); }

private:
    // Analytics never stop a run.
    template <typename F>
    static void Send(F&& f) {
        // An event sent before the service is ready is dropped, not queued. The check is repeated
        // on every send, so events pass as soon as the service becomes ready.
        if (!Analytics::GameAnalyticsService::IsReady()) return;
        try {
            f();
        } catch (const std::exception& e) {
            // All three events share this one key.
            Engine::Log::WarningOnce("run.analytics", "[Run] Run analytics failed: {}", e.what());
        }
    }
};

// Keeps references only, so the game manager and the level must outlive it.
class GameManagerRunAnalyticsSource final : public Analytics::IRunAnalyticsSource {
public:
    GameManagerRunAnalyticsSource(GameManager& manager, const IRunLevel& level) : _manager(manager), _level(level) {}
    RunInfo GetRunInfo(float distance) override { return _manager.GetRunInfo(distance); }
    // Decided from the level at the time of the call, not from the RunInfo passed in; MissionType
    // works the same way. Asking after the level has moved on describes the new level.
    bool IsEventRun(const RunInfo&) const override { return RunRecords::IsEventRun(_level); }
    std::int32_t MissionID(const RunInfo& info) const override { return RunRecords::MissionID(info, _level); }
    std::string MissionType(const RunInfo&) const override { return RunRecords::MissionType(_level); }
    std::string MissionName(const RunInfo& info) const override { return RunRecords::MissionName(info, _level); }
    std::string CurrentRunId() const override { return RunRecords::CurrentRunId(); }
    std::int32_t CurrentRunNumber() const override { return RunRecords::CurrentRunNumber(); }
    void SaveMiniLevel(std::int32_t id) override { RunRecords::SaveMiniLevel(id); }

private:
    GameManager& _manager;
    const IRunLevel& _level;
};

} // namespace

// The builder takes ownership of the source, but the manager and level stay with the caller.
void RegisterRunAnalyticsSource(Engine::ContainerBuilder& builder, GameManager& manager, const IRunLevel& level) {
    builder.RegisterInstance(std::make_unique<GameManagerRunAnalyticsSource>(manager, level))
        .As<Analytics::IRunAnalyticsSource>();
}

// Owns the adapters the switchable objects point to, so those targets live no longer than the
// binder. The members have interface types because the concrete classes are private to this file.
struct RunLevelBinder::Adapters {
    std::unique_ptr<IRunLevel> level;
    std::unique_ptr<IRunProgress> progress;
    std::unique_ptr<IRunAttempts> attempts;
    std::unique_ptr<IRunWallet> wallet;
    std::unique_ptr<IRunAnalytics> analytics;
};

RunLevelBinder::RunLevelBinder() : _adapters(std::make_unique<Adapters>()) {}
// Defined here, where Adapters is a complete type, since deleting it needs the full definition.
RunLevelBinder::~RunLevelBinder() = default;

void RunLevelBinder::Set(SwitchableRunLevel* level, SwitchableRunProgress* progress, SwitchableRunAttempts* attempts,
                         RunLevelHost* host, StoredRunAttempts* fallbackAttempts) {
    _fallbackAttempts = fallbackAttempts;
    _level = level;
    _progress = progress;
    _attempts = attempts;
    _host = host;
}

// Moves listeners to a new source of upgrades. The relay is released before the target changes and
// Follow runs after it, so the order matters. Then each listed type is announced with the new
// target's level and the immediate flag set: a Sled level of 3 arrives as (Sled, 3, true). An
// upgrade type missing from the list would not be announced on a switch.
void SwitchableRunUpgrades::SetTarget(IRunUpgrades& target) {
    _relay.Release();
    _target = &target;
    Follow();
    for (UpgradeType type : {UpgradeType::Slingshot, UpgradeType::Sled, UpgradeType::Income, UpgradeType::Booster})
        _updated(type, _target->Level(type), true);
}

void RunLevelBinder::Inject(Engine::Container& container) {
    // The economy is not in every build of the run (its own tests, tools).
    if (auto* upgrades = container.TryResolve<IRunUpgrades>(); upgrades && _upgrades) _upgrades->SetTarget(*upgrades);
    // The multiplier and the tickets feature already implement the run's interfaces, so they
    // become targets directly, without an adapter.
    if (auto* multiplier = container.TryResolve<ITicketMultiplier>(); multiplier && _multiplier)
        _multiplier->SetTarget(*multiplier);
    if (auto* tickets = container.TryResolve<ITicketsFeature>(); tickets && _tickets) _tickets->SetTarget(*tickets);
    if (auto* manager = container.TryResolve<Levels::ILevelsManager>(); manager && _level) {
        _adapters->level = std::make_unique<LevelsManagerRunLevel>(*manager);
        _level->SetTarget(*_adapters->level);
        // The host is disabled only once a levels manager has taken over; without one it is left
        // as it was.
        if (_host) _host->SetEnabled(false);
        // Reflects the level alone; the other services do not affect it.
        _bound = true;
    }
    if (auto* progress = container.TryResolve<Levels::LevelProgressService>(); progress && _progress) {
        _adapters->progress = std::make_unique<LevelProgressRunProgress>(*progress);
        _progress->SetTarget(*_adapters->progress);
    }
    if (auto* tracker = container.TryResolve<IAttemptTracker>(); tracker && _attempts) {
        _adapters->attempts = std::make_unique<TrackerRunAttempts>(*tracker);
        _attempts->SetTarget(*_adapters->attempts);
        // The tracker now supplies the count, so the fallback stops its own counting.
        if (_fallbackAttempts) _fallbackAttempts->SetCounting(false);
    }
    // The resolved service only serves as a sign that analytics exist; the adapter reaches them
    // through the static facade.
    if (container.TryResolve<Analytics::GameAnalyticsService>() && _analytics) {
        _adapters->analytics = std::make_unique<FacadeRunAnalytics>();
        _analytics->SetTarget(*_adapters->analytics);
    }
    if (auto* currencies = container.TryResolve<Currencies>(); currencies && _wallet) {
        try {
            // If a currency lookup throws here, neither the stored adapter nor the wallet's target
            // has changed yet, so the run carries on with its present wallet.
            _adapters->wallet = std::make_unique<CurrenciesRunWallet>(*currencies);
            _wallet->SetTarget(*_adapters->wallet);
        } catch (const std::exception& e) {
            Engine::Log::Warning("[Run] The currencies lack one of coins, gems or tickets ({}); keeping the run's own", e.what());
        }
    }
}

} // namespace Frostmere
